/*
 * Checks decodeArguments, which turns the raw bytes of a command line into text or into an error.
 * Valid UTF-8 must pass unchanged; for undecodable bytes the error has to name the option or the
 * position of the argument without repeating its content. The fixture fixes the locale codec,
 * since the result depends on it.
 */
#include "argumentdecoding.h"
#include "rowname.h"

#include <QTextCodec>

#include <gtest/gtest.h>

using poshost::decodeArguments;
using poshost::DecodedArguments;

namespace {

// The till's locale: UTF-8, whatever the test runs under.
class ArgumentDecoding : public ::testing::Test {
protected:
    void SetUp() override {
        // The codec is global to the process, so the earlier one is kept for TearDown; otherwise
        // this choice would leak into later tests.
        previous = QTextCodec::codecForLocale();
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    }
    void TearDown() override { QTextCodec::setCodecForLocale(previous); }

    QTextCodec *previous = nullptr;
};

TEST_F(ArgumentDecoding, TextArgumentsPassUnchanged) {
    const DecodedArguments decoded =
        decodeArguments({"--root", "/tmp/till ё", "pay", "--token", "tok-1"});

    EXPECT_TRUE(decoded.error.isEmpty()) << decoded.error.toStdString();
    EXPECT_EQ(decoded.arguments, QStringList({"--root", "/tmp/till ё", "pay", "--token", "tok-1"}));
}

struct UndecodableCase {
    const char *name;
    QList<QByteArray> arguments;
    const char *errorPart;
};

void PrintTo(const UndecodableCase &testCase, std::ostream *os) {
    *os << testCase.name;
}

// Joining the fixture with WithParamInterface gives the parameterized test the same UTF-8 codec
// setup as the plain one.
class UndecodableArgument : public ArgumentDecoding,
                            public ::testing::WithParamInterface<UndecodableCase> {};

// Qt would have turned the byte into U+FFFD: a folder that exists was then
// reported as "not a directory".
TEST_P(UndecodableArgument, IsAnErrorThatNamesItsOption) {
    const DecodedArguments decoded = decodeArguments(GetParam().arguments);

    EXPECT_TRUE(decoded.error.contains(GetParam().errorPart)) << decoded.error.toStdString();
    // U+FFFD in the message would mean that the bad bytes were decoded with replacement and then
    // quoted.
    EXPECT_FALSE(decoded.error.contains(QChar(0xFFFD)));
    EXPECT_FALSE(decoded.error.contains("SECRET"));
}

// The byte ff never occurs in UTF-8, and c3 opens a two-byte sequence that "(" cannot continue.
// Where the bad byte belongs to no known option, the error gives a position counted from 1: in
// {"info", "SECRET\xfe"} it is argument 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, UndecodableArgument,
    ::testing::Values(
        UndecodableCase{"rootValue",
                        {"--root", "/tmp/SECRET\xffx", "config"},
                        "the value of --root is not valid UTF-8 text"},
        UndecodableCase{"rootValueAfterEquals",
                        {"--root=/tmp/SECRET\xffx", "config"},
                        "the value of --root is not valid UTF-8 text"},
        UndecodableCase{"singleDashOption", {"-root", "\xc3(", "info"}, "the value of --root"},
        UndecodableCase{"tokenValue", {"pay", "--token", "SECRET\xff"}, "the value of --token"},
        UndecodableCase{"strayArgument",
                        {"info", "SECRET\xfe"},
                        "argument 2 is not valid UTF-8 text, the locale's encoding (not repeated"},
        UndecodableCase{"unknownOptionName", {"--SECRET\xff", "info"}, "argument 1 is not valid"}),
    RowName());

} // namespace
