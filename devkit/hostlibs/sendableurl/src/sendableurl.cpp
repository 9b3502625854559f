/*
 * Accepts a URL only if it is valid, names a host and uses http or https.
 */
#include "sendableurl.h"

namespace sendableurl {

bool isSendable(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

} // namespace sendableurl
