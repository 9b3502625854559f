#pragma once

#include <QtGlobal>

#include <optional>

namespace reliability {

// VmRSS of a running process in KiB, from /proc/PID/status.
std::optional<qint64> residentKiB(qint64 pid);

} // namespace reliability
