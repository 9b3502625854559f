/*
 * Checks how the text after "key=" turns into a string, an int or a bool. Each table row is
 * written to a one-line settings file by OneValue, loaded through Config::addFile and read back
 * with one getter. Numbers and words that cannot be read give the caller's default, so the tables
 * pair the raw text with a default that would expose a wrong reading.
 */
#include "config.h"
#include "rowname.h"
#include "tillroot.h"

#include "qtprinters.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// Loads one line "key=<raw>" in [Main] under the name "ClickPass".
class OneValue {
public:
    explicit OneValue(const QByteArray &raw) {
        // The raw text goes in as it is, so a line break inside it would start a second line of
        // the file.
        const QString path =
            dir.writeFile(QStringLiteral("one.conf"), QByteArray("[Main]\nkey=") + raw + "\n");
        config.addFile(path, QStringLiteral("ClickPass"));
    }
    Config config;

private:
    // Declared after config and so constructed after it, but the constructor body, which uses
    // both, runs only when both exist.
    TillRoot dir;
};

// Has to match the name, section and key that OneValue writes.
const QString key = QStringLiteral("ClickPass.Main:key");

struct VerbatimCase {
    const char *name;
    const char *raw;
    const char *expected;
};

class ConfigVerbatim : public ::testing::TestWithParam<VerbatimCase> {};

TEST_P(ConfigVerbatim, SecretComesBackExactly) {
    OneValue file(GetParam().raw);
    // The default is a visible word, so the "empty" row can tell an empty value from a missing
    // key.
    EXPECT_EQ(file.config.getString(key, QStringLiteral("default")),
              QString::fromUtf8(GetParam().expected));
}

// Only the white space around a value is dropped, and only the first "=" splits the line:
// "key=x=y==z" gives "x=y==z". A "#" after the "=" belongs to the value and starts no comment.
INSTANTIATE_TEST_SUITE_P(
    Secrets, ConfigVerbatim,
    ::testing::Values(VerbatimCase{"commas", "a,b,c", "a,b,c"},
                      VerbatimCase{"semicolon", "semi;colon", "semi;colon"},
                      VerbatimCase{"equalSigns", "x=y==z", "x=y==z"},
                      VerbatimCase{"at", "user@host", "user@host"},
                      VerbatimCase{"doubleQuotes", "\"quoted\"", "\"quoted\""},
                      VerbatimCase{"singleQuotes", "'single'", "'single'"},
                      VerbatimCase{"backslashes", "back\\slash\\n", "back\\slash\\n"},
                      VerbatimCase{"hashFirst", "#hash;after", "#hash;after"},
                      VerbatimCase{"padded", "  padded value  ", "padded value"},
                      VerbatimCase{"everything", "\tK3y,;=@\"'\\ ", "K3y,;=@\"'\\"},
                      VerbatimCase{"cyrillic", "ключ-секрет", "ключ-секрет"},
                      // present but empty is a value, not an absence
                      VerbatimCase{"empty", "", ""}),
    RowName());

struct IntCase {
    const char *name;
    const char *raw;
    int expected;
};

class ConfigInt : public ::testing::TestWithParam<IntCase> {};

TEST_P(ConfigInt, WholeDecimalsOnly) {
    OneValue file(GetParam().raw);
    // No row holds -99 as its text, so getting it back means that the text was refused.
    EXPECT_EQ(file.config.getInt(key, -99), GetParam().expected);
}

// One past the largest int, 2147483648, gives the default and is neither wrapped nor clamped.
// Digits are read in base ten, so "007" is 7 and "0x10" is refused.
INSTANTIATE_TEST_SUITE_P(
    Values, ConfigInt,
    ::testing::Values(
        IntCase{"plain", "42", 42}, IntCase{"negative", "-7", -7}, IntCase{"plusSign", "+5", 5},
        IntCase{"padded", " 30 ", 30}, IntCase{"leadingZeros", "007", 7},
        IntCase{"largest", "2147483647", INT_MAX}, IntCase{"smallest", "-2147483648", INT_MIN},
        IntCase{"pastLargest", "2147483648", -99}, IntCase{"huge", "99999999999999999999", -99},
        IntCase{"trailingLetters", "12abc", -99}, IntCase{"fraction", "1.5", -99},
        IntCase{"hex", "0x10", -99}, IntCase{"empty", "", -99}, IntCase{"signAlone", "-", -99},
        IntCase{"innerSpace", "1 000", -99}, IntCase{"word", "ten", -99}),
    RowName());

struct BoolCase {
    const char *raw;
    bool defaultValue;
    bool expected;

    // The word, or "empty", and the default it was read with: "2" is read with both.
    std::string name() const {
        // Test names in a suite must be unique and not empty, so the two "2" rows become
        // "2_defaultTrue" and "2_defaultFalse".
        return std::string(*raw ? raw : "empty") +
               (defaultValue ? "_defaultTrue" : "_defaultFalse");
    }
};

class ConfigBool : public ::testing::TestWithParam<BoolCase> {};

TEST_P(ConfigBool, KnownWordsOrDefault) {
    OneValue file(GetParam().raw);
    EXPECT_EQ(file.config.getBool(key, GetParam().defaultValue), GetParam().expected);
}

// Each known word is read with the opposite default, so falling back would fail the row. "y" and
// "truee" show that the whole word has to match.
INSTANTIATE_TEST_SUITE_P(
    Values, ConfigBool,
    ::testing::Values(
        BoolCase{"true", false, true}, BoolCase{"TRUE", false, true}, BoolCase{"1", false, true},
        BoolCase{"Yes", false, true}, BoolCase{"on", false, true}, BoolCase{"false", true, false},
        BoolCase{"False", true, false}, BoolCase{"0", true, false}, BoolCase{"NO", true, false},
        BoolCase{"Off", true, false}, BoolCase{"2", true, true}, BoolCase{"2", false, false},
        BoolCase{"y", false, false}, BoolCase{"", true, true}, BoolCase{"truee", false, false}),
    RowName());

TEST(ConfigValues, AbsentKeysGiveTheDefaults) {
    // The file does load and has a Main section; only the key asked for is missing.
    OneValue file("value");
    const QString absent = QStringLiteral("ClickPass.Main:absent");
    EXPECT_EQ(file.config.getString(absent, QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_EQ(file.config.getInt(absent, 64), 64);
    EXPECT_TRUE(file.config.getBool(absent, true));
    EXPECT_FALSE(file.config.getBool(absent, false));
}

} // namespace
