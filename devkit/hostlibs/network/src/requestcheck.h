#pragma once

#include <QHash>
#include <QString>

namespace network {

// A name or value with a line break (or NUL) would let the caller forge
// further headers or a second request, and any other control character
// (ESC, DEL, NEL, U+2028, even TAB) goes out raw to whatever logs or shows
// the header: the whole request is refused.
bool areSendableHeaders(const QHash<QString, QString> &headers);

} // namespace network
