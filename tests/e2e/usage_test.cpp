/*
 * Runs the pos-host program with faulty command lines and checks that it refuses them with exit
 * code 2, an empty standard output and a message on standard error. A table of rows drives one
 * parameterised test, which swaps placeholders for real paths just before it starts the process.
 * Two plain tests cover a token given in the wrong place and the help text.
 */
#include "e2e.h"
#include "rowname.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace e2e;

namespace {

struct UsageCase {
    const char *name;
    QStringList arguments;
    const char *expectedInError; // part of the message on standard error
};

void PrintTo(const UsageCase &value, std::ostream *out) {
    *out << value.name;
}

class UsageTest : public ::testing::TestWithParam<UsageCase> {
protected:
    // GoogleTest builds a new fixture object for each row, so no row sees files left by another.
    TillRoot root;
};

TEST_P(UsageTest, ExitsWithTwoAndSaysWhy) {
    QStringList arguments = GetParam().arguments;
    // The table is built before any till root exists, so it can hold only placeholders. They are
    // replaced inside longer arguments too: "@ROOT/none" becomes a path below this row's root.
    arguments.replaceInStrings("@ROOT", root.path());
    arguments.replaceInStrings("@PLUGIN", pluginLibrary());
    arguments.replaceInStrings("@OTHERFILE", sandboxExecutable());
    const PosHostRun run = runPosHost(arguments);
    // If the process did not finish, its exit code and output mean nothing, so the test stops
    // here.
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.standardOutput.isEmpty()) << run.standardOutput.constData();
    EXPECT_TRUE(run.standardError.startsWith("pos-host: ")) << run.standardError.constData();
    EXPECT_TRUE(run.standardError.contains(GetParam().expectedInError))
        << run.standardError.constData();
}

// The pay rows spoil or drop one option and fill in the others, so that the message can only be
// about that one.
const UsageCase usageCases[] = {
    {"NoCommand", {"--root", "@ROOT"}, "command"},
    {"UnknownCommand", {"--root", "@ROOT", "refund"}, "unknown command"},
    {"PayWithoutSum", {"--root", "@ROOT", "pay", "--token", "t", "--cashbox", "c"}, "--sum"},
    {"PayWithoutToken", {"--root", "@ROOT", "pay", "--sum", "1", "--cashbox", "c"}, "--token"},
    {"SumNotANumber",
     {"--root", "@ROOT", "pay", "--sum", "ten", "--token", "t", "--cashbox", "c"},
     "--sum"},
    {"CancelWithoutRrn", {"--root", "@ROOT", "cancel"}, "--rrn"},
    {"SendOfdWithoutQr", {"--root", "@ROOT", "send-ofd", "--rrn", "1"}, "--qr"},
    {"UnknownOption", {"--root", "@ROOT", "info", "--colour"}, "unknown option for info"},
    {"BadLogLevel", {"--root", "@ROOT", "--log-level", "loud", "info"}, "--log-level"},
    {"RootNotADirectory", {"--plugin", "@PLUGIN", "--root", "@ROOT/none", "info"}, "--root"},
    {"PluginMissing", {"--plugin", "@ROOT/libnone.so", "--root", "@ROOT", "info"}, "libnone.so"},
    {"NotAPlugin", {"--plugin", "@OTHERFILE", "--root", "@ROOT", "info"}, "clickpass-sandbox"},
};

INSTANTIATE_TEST_SUITE_P(Errors, UsageTest, ::testing::ValuesIn(usageCases), RowName());

TEST(Usage, TokenGivenInTheWrongPlaceIsNotRepeated) {
    const QString token = freshToken();
    // The token appears twice, as the value of --token and again after an unknown option, so both
    // ways of quoting an argument in the message are covered.
    const PosHostRun run = runPosHost({"cancel", "--rrn", "1", "--token", token, "--bogus", token});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_FALSE(run.standardError.contains(token.toUtf8())) << run.standardError.constData();
}

TEST(Usage, HelpNamesEveryCommand) {
    const PosHostRun run = runPosHost({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    for (const char *command : {"info", "dialog", "pay", "cancel", "send-ofd", "session"})
        EXPECT_TRUE(run.standardOutput.contains(command)) << command;
}

} // namespace
