#pragma once

#include "log4qt/loggingevent.h"

namespace Log4Qt {

// Receives every event that passes the threshold. Appenders are not owned by
// the log manager: whoever adds one removes it before destroying it.
class Appender {
public:
    virtual ~Appender() = default;
    virtual void append(const LoggingEvent &event) = 0;
};

} // namespace Log4Qt
