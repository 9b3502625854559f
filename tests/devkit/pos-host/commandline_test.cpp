/*
 * Checks parseCommandLine, which turns an argument list into a command, its options and either an
 * empty error or a text that says what is wrong. Tables cover the usage errors and the precedence
 * of help and version; single tests cover accepted values, defaults and number limits. One rule
 * runs through the error tests: a message may name a known option but must not repeat a misplaced
 * value, because that value may be a payment token.
 */
#include "commandline.h"
#include "rowname.h"

#include <gtest/gtest.h>

#include <cctype>
#include <limits>
#include <string>

using poshost::parseCommandLine;

namespace {

// Empty parts are dropped, so an empty argument or one with a space cannot be written this way;
// tests that need one pass a list. An empty option value still works in the form "--root=".
QStringList split(const char *text) {
    return QString(text).split(' ', Qt::SkipEmptyParts);
}

struct UsageErrorCase {
    const char *arguments;
    const char *errorPart;

    // The arguments themselves, their words joined by underscores.
    std::string name() const {
        // Runs of other characters become one underscore, and leading ones vanish: "info --sum 5"
        // gives info_sum_5. Rows that differ only in punctuation would get the same name, which
        // GoogleTest does not allow within a suite.
        std::string joined;
        for (const char *c = arguments; *c; ++c) {
            // The cast is needed because isalnum is undefined for negative values, which a signed
            // char can hold.
            if (std::isalnum(static_cast<unsigned char>(*c)))
                joined += *c;
            else if (!joined.empty() && joined.back() != '_')
                joined += '_';
        }
        while (!joined.empty() && joined.back() == '_')
            joined.pop_back();
        // The row without arguments would otherwise have an empty name, which GoogleTest rejects.
        return joined.empty() ? std::string("noArguments") : joined;
    }
};

void PrintTo(const UsageErrorCase &testCase, std::ostream *os) {
    *os << testCase.arguments;
}

class UsageError : public ::testing::TestWithParam<UsageErrorCase> {};

TEST_P(UsageError, IsReportedWithAReason) {
    // Only a part of the message is compared, so its wording can grow around that part without
    // touching the table.
    const auto parsed = parseCommandLine(split(GetParam().arguments));
    EXPECT_TRUE(parsed.error.contains(GetParam().errorPart))
        << "error: " << parsed.error.toStdString();
}

// The --sum rows separate two mistakes: text that is no whole number, such as 1.5 or 12a, and a
// whole number outside 32 bits. 2147483648 is one above the maximum, and 99999999999999999999 does
// not fit 64 bits either, yet both must get the range message. "--root /a info --root /b" shows
// that repeats are counted across the command, not separately on each side.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsageError,
    ::testing::Values(
        UsageErrorCase{"", "no command"}, UsageErrorCase{"--root /tmp", "no command"},
        UsageErrorCase{"refund", "unknown command"},
        UsageErrorCase{"info --bogus", "unknown option for info"},
        UsageErrorCase{"--bogus info", "unknown option"},
        UsageErrorCase{"info --sum 5", "does not apply to info"},
        UsageErrorCase{"--sum 5 pay", "must follow the command"},
        UsageErrorCase{"pay --token t --cashbox c", "pay needs --sum"},
        UsageErrorCase{"pay --sum 5 --cashbox c", "pay needs --token"},
        UsageErrorCase{"pay --sum 5 --token t", "pay needs --cashbox"},
        UsageErrorCase{"pay --sum 1.5 --token t --cashbox c", "--sum needs a whole"},
        UsageErrorCase{"pay --sum 2147483648 --token t --cashbox c",
                       "--sum takes a whole number from -2147483648 to 2147483647"},
        UsageErrorCase{"pay --sum 99999999999999999999 --token t --cashbox c",
                       "--sum takes a whole number from -2147483648 to 2147483647"},
        UsageErrorCase{"cancel --rrn 1 --sum -2147483649",
                       "--sum takes a whole number from -2147483648 to 2147483647"},
        UsageErrorCase{"pay --sum 12a --token t --cashbox c", "--sum needs a whole number"},
        UsageErrorCase{"pay --sum 5 --token t --cashbox c --valut x", "--valut"},
        UsageErrorCase{"pay --sum 5 --sum 6 --token t --cashbox c", "given twice"},
        UsageErrorCase{"pay --sum 5 --token t --cashbox", "Missing value after '--cashbox'"},
        UsageErrorCase{"config --json=yes", "Unexpected value after '--json'"},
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
        UsageErrorCase{"info session", "unexpected argument after the command info"},
        UsageErrorCase{"--root /a info --root /b", "--root given twice"},
        UsageErrorCase{"config --json --json", "--json given twice"},
        UsageErrorCase{"info --json", "does not apply to info"},
        UsageErrorCase{"pay --sum 5 --token t --cashbox c --rrn 1 --rrn 2", "--rrn given twice"}),
    RowName());

TEST(CommandLine, ErrorsNeverRepeatAMisplacedValue) {
    // The token turns up wherever a slip can put it: as a stray word, in place of the command, in
    // a repeated option, as an option name with one or two dashes, after "--", and as a value for
    // an option that takes none or does not apply.
    for (const char *arguments :
         {"pay --sum 5 --cashbox c tok-SECRET-4242", "tok-SECRET-4242",
          "pay --sum 5 --token=tok-SECRET-4242 --token=tok-SECRET-4242 --cashbox c",
          "cancel --rrn 1 --token=tok-SECRET-4242", "pay --sum 5 --cashbox c --tok-SECRET-4242",
          "pay --sum 5 --cashbox c -tok-SECRET-4242", "--tok-SECRET-4242=x info",
          "-tok-SECRET-4242 pay", "pay --sum tok-SECRET-4242 --token t --cashbox c",
          "pay --sum 5 --token t --cashbox c -- tok-SECRET-4242", "config --json=tok-SECRET-4242",
          "info --rrn tok-SECRET-4242"}) {
        const auto parsed = parseCommandLine(split(arguments));
        // Without this check a line that parsed without error would pass the next one for nothing,
        // since an empty text contains no secret.
        ASSERT_FALSE(parsed.error.isEmpty()) << arguments;
        EXPECT_FALSE(parsed.error.contains("SECRET")) << parsed.error.toStdString();
    }
}

TEST(CommandLine, OptionValueEqualsFormIsNotSplitFurther) {
    // Only the first "=" separates name and value: "--token=a=b" gives the token "a=b".
    const auto parsed = parseCommandLine({"pay", "--sum=5", "--token=a=b", "--cashbox", "c"});
    ASSERT_TRUE(parsed.error.isEmpty()) << parsed.error.toStdString();
    EXPECT_EQ(parsed.commandLine.fields.token, QString("a=b"));
}

TEST(CommandLine, PayTakesAllFieldsAndGlobalsOnEitherSide) {
    // --plugin stands before the command, --root and --log-level after it; options of the command
    // itself are accepted only after it. The sum -500 starts with a dash and must still be read as
    // a value, not as an option.
    const auto parsed = parseCommandLine(
        {"--plugin", "/p/lib.so", "pay", "--sum", "-500", "--token", "", "--cashbox", "K1",
         "--valut", "860", "--type", "3", "--rrn", "4710", "--root", "/r", "--log-level", "debug"});
    ASSERT_TRUE(parsed.error.isEmpty()) << parsed.error.toStdString();
    const auto &line = parsed.commandLine;
    EXPECT_EQ(line.command, "pay");
    EXPECT_EQ(line.pluginPath, "/p/lib.so");
    EXPECT_EQ(line.rootDirectory, "/r");
    EXPECT_EQ(line.logLevel, "debug");
    EXPECT_EQ(line.fields.sum, -500);
    // An empty token counts as given: the error "pay needs --token" is about a missing option, not
    // an empty value.
    EXPECT_EQ(line.fields.token, QString(""));
    EXPECT_EQ(line.fields.cashbox, QString("K1"));
    EXPECT_EQ(line.fields.valut, 860);
    EXPECT_EQ(line.fields.type, 3);
    EXPECT_EQ(line.fields.rrn, QString("4710"));
}

TEST(CommandLine, SingleDashOptionsAreLongOptions) {
    // Read as a cluster of short options, "-root" would fall apart into r, o, o and t; it has to
    // mean the same as "--root".
    const auto parsed = parseCommandLine(split("-root /r cancel -rrn 7 -sum 5"));
    ASSERT_TRUE(parsed.error.isEmpty()) << parsed.error.toStdString();
    EXPECT_EQ(parsed.commandLine.rootDirectory, "/r");
    EXPECT_EQ(parsed.commandLine.fields.rrn, QString("7"));
    EXPECT_EQ(parsed.commandLine.fields.sum, 5);
}

TEST(CommandLine, ConfigTakesJsonAndTheRoot) {
    const auto parsed = parseCommandLine(split("config --json --root /r"));
    ASSERT_TRUE(parsed.error.isEmpty()) << parsed.error.toStdString();
    EXPECT_EQ(parsed.commandLine.command, "config");
    EXPECT_TRUE(parsed.commandLine.json);
    EXPECT_EQ(parsed.commandLine.rootDirectory, "/r");
    // The flag must be false when it is not given, or the check above would prove nothing.
    EXPECT_FALSE(parseCommandLine(split("config")).commandLine.json);
}

TEST(CommandLine, DefaultsWhenOnlyTheCommandIsGiven) {
    // A session needs no options of its own, so whatever the result holds here comes from the
    // defaults.
    const auto parsed = parseCommandLine({"session"});
    ASSERT_TRUE(parsed.error.isEmpty());
    EXPECT_EQ(parsed.commandLine.rootDirectory, "/");
    EXPECT_EQ(parsed.commandLine.logLevel, "info");
    EXPECT_TRUE(parsed.commandLine.pluginPath.isEmpty());
    EXPECT_EQ(parsed.commandLine.fields.type, 1);
    EXPECT_EQ(parsed.commandLine.fields.valut, 0);
}

TEST(CommandLine, Int32BoundsAreAccepted) {
    // Both ends of the range belong to it; the error table has the neighbours -2147483649 and
    // 2147483648, which are refused.
    const auto low = parseCommandLine(split("cancel --rrn 1 --sum -2147483648"));
    const auto high = parseCommandLine(split("cancel --rrn 1 --sum 2147483647"));
    ASSERT_TRUE(low.error.isEmpty());
    ASSERT_TRUE(high.error.isEmpty());
    EXPECT_EQ(low.commandLine.fields.sum, std::numeric_limits<qint32>::min());
    EXPECT_EQ(high.commandLine.fields.sum, std::numeric_limits<qint32>::max());
}

struct HelpCase {
    const char *name;
    const char *arguments;
    // Empty when the arguments name no command; a command that is named must be reported even
    // beside --help or --version.
    const char *command;
    bool help;
    bool version;
};

void PrintTo(const HelpCase &testCase, std::ostream *os) {
    *os << testCase.name;
}

class HelpAndVersion : public ::testing::TestWithParam<HelpCase> {};

// Asking for help or the version is never a usage error, whatever else is wrong.
TEST_P(HelpAndVersion, WinOverMistakes) {
    const auto parsed = parseCommandLine(split(GetParam().arguments));
    EXPECT_TRUE(parsed.error.isEmpty()) << parsed.error.toStdString();
    EXPECT_EQ(parsed.commandLine.command, GetParam().command);
    EXPECT_EQ(parsed.commandLine.help, GetParam().help);
    EXPECT_EQ(parsed.commandLine.version, GetParam().version);
}

// Each mistake here is an error without the help or version option: "pay --bogus" has an unknown
// option, "pay" lacks its required fields, and a bare "--help" names no command. The order does
// not matter, since "--help cancel" still finds the command and "pay --bogus -h" still finds the
// help. Asking twice is no "given twice" error either.
INSTANTIATE_TEST_SUITE_P(
    Cases, HelpAndVersion,
    ::testing::Values(HelpCase{"help", "--help", "", true, false},
                      HelpCase{"shortHelp", "-h", "", true, false},
                      HelpCase{"helpOfACommand", "pay --help", "pay", true, false},
                      HelpCase{"helpBeforeTheCommand", "--help cancel", "cancel", true, false},
                      HelpCase{"helpOverAnUnknownOption", "pay --bogus -h", "pay", true, false},
                      HelpCase{"helpTwice", "-h --help", "", true, false},
                      HelpCase{"version", "--version", "", false, true},
                      HelpCase{"versionAfterACommand", "info --version", "info", false, true},
                      HelpCase{"versionOverMissingFields", "pay --version", "pay", false, true}),
    RowName());

} // namespace
