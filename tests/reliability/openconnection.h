#pragma once

#include <QtGlobal>

namespace reliability {

// Whether the process holds an open TCP connection to this loopback port, from
// /proc/PID/fd and /proc/net/tcp. A client that closes its connection once the
// reply is read (the sandbox answers with "Connection: close") has read it.
bool hasConnectionTo(qint64 pid, quint16 port);

} // namespace reliability
