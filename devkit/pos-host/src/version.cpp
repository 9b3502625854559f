/*
 * Returns CLICKPASS_VERSION, which the build must define as a string literal.
 */
#include "version.h"

namespace poshost {

QString posHostVersion() {
    return QStringLiteral(CLICKPASS_VERSION);
}

} // namespace poshost
