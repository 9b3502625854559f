/*
 * Passes the string literal CLICKPASS_BUILD_VERSION on as a QString.
 */
#include "version.h"

#include "clickpassversion.h"

namespace poshost {

QString posHostVersion() {
    return QStringLiteral(CLICKPASS_BUILD_VERSION);
}

} // namespace poshost
