#pragma once

#include <QString>

namespace poshost {

// The project's version, set in one place by the build.
QString posHostVersion();

} // namespace poshost
