#pragma once

#include <QtGlobal>

namespace e2e {

// A loopback port that was free a moment ago and has no listener now.
quint16 closedLoopbackPort();

} // namespace e2e
