#pragma once

#include <QHash>
#include <QString>
#include <QUrl>

namespace network {

// Only absolute http and https addresses with a host are sent anywhere.
bool isSendableUrl(const QUrl &url);

// A name or value with a line break (or NUL) would let the caller forge
// further headers or a second request, and any other control character
// (ESC, DEL, NEL, U+2028, even TAB) goes out raw to whatever logs or shows
// the header: the whole request is refused.
bool areSendableHeaders(const QHash<QString, QString> &headers);

} // namespace network
