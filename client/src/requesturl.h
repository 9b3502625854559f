#pragma once

#include <QString>
#include <QUrl>

namespace clickpass {

// The base URL with the already percent-encoded relative path appended under
// its path, exactly one "/" between the two. An empty path leaves the base
// URL as it is; scheme, host, port, query and fragment always stay.
QUrl joinRequestUrl(const QUrl &base, const QString &encodedPath);

} // namespace clickpass
