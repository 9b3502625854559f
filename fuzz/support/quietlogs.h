#pragma once

#include "log4qt/logmanager.h"

// Log lines to standard error would only slow the fuzzer down.
inline void silenceLogs() {
    static const bool silenced = [] {
        Log4Qt::LogManager::setConsoleEnabled(false);
        return true;
    }();
    (void)silenced;
}
