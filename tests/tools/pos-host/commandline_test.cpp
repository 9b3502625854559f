/*
 * Checks parseCommandLine through its two results, the parsed fields and the error text. A table
 * pairs bad command lines with a part of the error each must give. The separate tests cover values
 * kept out of errors, the --name=value form, defaults, number bounds and help.
 */
#include "commandline.h"

#include <gtest/gtest.h>

#include <limits>

using poshost::parseCommandLine;

namespace {

// Skipping empty parts turns "" into an empty list, the case of no arguments at all. It also means
// that a separate empty argument cannot be written this way, so tests that need one pass a list.
QStringList split(const char *text) {
    return QString(text).split(' ', Qt::SkipEmptyParts);
}

// errorPart is only a fragment, so a case pins the reason for the error and leaves the rest of its
// wording free.
struct UsageErrorCase {
    const char *arguments;
    const char *errorPart;
};

// GoogleTest finds this by argument-dependent lookup and shows the command line for a failing case
// instead of the raw bytes of the struct.
void PrintTo(const UsageErrorCase &testCase, std::ostream *os) {
    *os << testCase.arguments;
}

class UsageError : public ::testing::TestWithParam<UsageErrorCase> {};

TEST_P(UsageError, IsReportedWithAReason) {
    const auto parsed = parseCommandLine(split(GetParam().arguments));
    EXPECT_TRUE(parsed.error.contains(GetParam().errorPart))
        << "error: " << parsed.error.toStdString();
}

// In "--root /tmp" the path is taken as the option's value, which leaves no command. 2147483648 is
// one above the largest qint32. The two dialog cases with a single field show that --sum and
// --cashbox must come together.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsageError,
    ::testing::Values(UsageErrorCase{"", "no command"}, UsageErrorCase{"--root /tmp", "no command"},
                      UsageErrorCase{"refund", "unknown command"},
                      UsageErrorCase{"info --bogus", "unknown option --bogus"},
                      UsageErrorCase{"info --sum 5", "does not apply to info"},
                      UsageErrorCase{"--sum 5 pay", "must follow the command"},
                      UsageErrorCase{"pay --token t --cashbox c", "pay needs --sum"},
                      UsageErrorCase{"pay --sum 5 --cashbox c", "pay needs --token"},
                      UsageErrorCase{"pay --sum 5 --token t", "pay needs --cashbox"},
                      UsageErrorCase{"pay --sum 1.5 --token t --cashbox c", "--sum needs a whole"},
                      UsageErrorCase{"pay --sum 2147483648 --token t --cashbox c", "--sum"},
                      UsageErrorCase{"pay --sum 5 --token t --cashbox c --valut x", "--valut"},
                      UsageErrorCase{"pay --sum 5 --sum 6 --token t --cashbox c", "given twice"},
                      UsageErrorCase{"pay --sum 5 --token t --cashbox", "--cashbox needs a value"},
                      UsageErrorCase{"cancel", "cancel needs --rrn"},
                      UsageErrorCase{"cancel --rrn 1 --token t", "does not apply to cancel"},
                      UsageErrorCase{"send-ofd --rrn 1", "send-ofd needs --qr"},
                      UsageErrorCase{"send-ofd --qr q", "send-ofd needs --rrn"},
                      UsageErrorCase{"dialog --sum 100", "dialog needs --cashbox"},
                      UsageErrorCase{"dialog --cashbox c", "dialog needs --sum"},
                      UsageErrorCase{"dialog --screenshot=", "--screenshot needs a file"},
                      UsageErrorCase{"--log-level verbose info", "--log-level"},
                      UsageErrorCase{"--root= info", "--root needs a directory"},
                      UsageErrorCase{"--plugin= info", "--plugin needs a file"},
                      UsageErrorCase{"info session", "unexpected argument"}));

TEST(CommandLine, ErrorsNeverRepeatAMisplacedValue) {
    // The token is placed in turn as a stray argument after the command, where the command should
    // be, in a repeated option, and in an option that belongs to another command. Each takes a
    // different error branch of the parser.
    for (const char *arguments :
         {"pay --sum 5 --cashbox c tok-SECRET-4242", "tok-SECRET-4242",
          "pay --sum 5 --token=tok-SECRET-4242 --token=tok-SECRET-4242 --cashbox c",
          "cancel --rrn 1 --token=tok-SECRET-4242"}) {
        const auto parsed = parseCommandLine(split(arguments));
        // Without this check an empty error would pass the next one, as it contains no token
        // either.
        ASSERT_FALSE(parsed.error.isEmpty()) << arguments;
        EXPECT_FALSE(parsed.error.contains("SECRET")) << parsed.error.toStdString();
    }
}

TEST(CommandLine, OptionValueEqualsFormIsNotSplitFurther) {
    // Only the first equals sign separates name from value, so "token=a=b" gives the name token
    // and the value "a=b".
    const auto parsed = parseCommandLine({"pay", "--sum=5", "--token=a=b", "--cashbox", "c"});
    ASSERT_TRUE(parsed.error.isEmpty()) << parsed.error.toStdString();
    EXPECT_EQ(parsed.commandLine.fields.token, QString("a=b"));
}

TEST(CommandLine, PayTakesAllFieldsAndGlobalsOnEitherSide) {
    // The value "-500" starts with a dash and the token is empty; both must be taken as values,
    // because the argument after an option name is used whatever it looks like. The empty token
    // counts as given, or pay would report --token as missing.
    const auto parsed = parseCommandLine({"--plugin", "/p/lib.so", "pay", "--sum", "-500",
                                          "--token", "", "--cashbox", "K1", "--valut", "860",
                                          "--type", "3", "--root", "/r", "--log-level", "debug"});
    ASSERT_TRUE(parsed.error.isEmpty()) << parsed.error.toStdString();
    const auto &line = parsed.commandLine;
    EXPECT_EQ(line.command, "pay");
    EXPECT_EQ(line.pluginPath, "/p/lib.so");
    EXPECT_EQ(line.rootDirectory, "/r");
    EXPECT_EQ(line.logLevel, "debug");
    EXPECT_EQ(line.fields.sum, -500);
    EXPECT_EQ(line.fields.token, QString(""));
    EXPECT_EQ(line.fields.cashbox, QString("K1"));
    EXPECT_EQ(line.fields.valut, 860);
    EXPECT_EQ(line.fields.type, 3);
}

TEST(CommandLine, DefaultsWhenOnlyTheCommandIsGiven) {
    // A session needs no fields, so the defaults pass the final checks untouched.
    const auto parsed = parseCommandLine({"session"});
    ASSERT_TRUE(parsed.error.isEmpty());
    EXPECT_EQ(parsed.commandLine.rootDirectory, "/");
    EXPECT_EQ(parsed.commandLine.logLevel, "info");
    EXPECT_TRUE(parsed.commandLine.pluginPath.isEmpty());
    EXPECT_EQ(parsed.commandLine.fields.type, 1);
    EXPECT_EQ(parsed.commandLine.fields.valut, 0);
}

TEST(CommandLine, Int32BoundsAreAccepted) {
    // Both ends of the qint32 range are valid. The cancel command requires only --rrn, which keeps
    // the lines short.
    const auto low = parseCommandLine(split("cancel --rrn 1 --sum -2147483648"));
    const auto high = parseCommandLine(split("cancel --rrn 1 --sum 2147483647"));
    ASSERT_TRUE(low.error.isEmpty());
    ASSERT_TRUE(high.error.isEmpty());
    EXPECT_EQ(low.commandLine.fields.sum, std::numeric_limits<qint32>::min());
    EXPECT_EQ(high.commandLine.fields.sum, std::numeric_limits<qint32>::max());
}

TEST(CommandLine, HelpWinsOverMissingFields) {
    // On its own, "pay" would fail for its missing fields; --help turns that check off.
    const auto parsed = parseCommandLine(split("pay --help"));
    EXPECT_TRUE(parsed.commandLine.help);
    EXPECT_TRUE(parsed.error.isEmpty());
}

} // namespace
