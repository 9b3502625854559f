#include "log4qt/logmanager.h"
#include "rowname.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Log4Qt::Level;

struct EnvCase {
    const char *value; // nullptr: variable not set
    Level::Value expected;

    std::string name() const { return value ? value : "unset"; }
};

// A child reports the level it found as its index here.
const Level::Value known[] = {Level::ALL_INT,  Level::DEBUG_INT, Level::INFO_INT,
                              Level::WARN_INT, Level::ERROR_INT, Level::OFF_INT};
constexpr int knownCount = sizeof(known) / sizeof(known[0]);

// The threshold is read once per process, so each case runs in a child
// process that has not touched the log manager yet.
Level::Value thresholdInFreshProcess(const char *value) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (value)
            ::setenv("CLICKPASS_LOG_LEVEL", value, 1);
        else
            ::unsetenv("CLICKPASS_LOG_LEVEL");
        const Level::Value found = Log4Qt::LogManager::threshold().toInt();
        for (int i = 0; i < knownCount; ++i) {
            if (known[i] == found)
                ::_exit(i);
        }
        ::_exit(100);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) >= knownCount)
        return static_cast<Level::Value>(-1);
    return known[WEXITSTATUS(status)];
}

class Log4QtEnvironment : public ::testing::TestWithParam<EnvCase> {};

TEST_P(Log4QtEnvironment, SetsTheInitialThreshold) {
    EXPECT_EQ(thresholdInFreshProcess(GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, Log4QtEnvironment,
    ::testing::Values(EnvCase{nullptr, Level::ALL_INT}, EnvCase{"debug", Level::DEBUG_INT},
                      EnvCase{"info", Level::INFO_INT}, EnvCase{"WARN", Level::WARN_INT},
                      EnvCase{"error", Level::ERROR_INT}, EnvCase{"off", Level::OFF_INT},
                      EnvCase{"loud", Level::ALL_INT}),
    RowName());

} // namespace
