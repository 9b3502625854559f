/*
 * Pins down which characters controltext rewrites as visible escapes and which it leaves alone.
 * One table lists invisible format characters, the other visible ones, and every row sets its
 * character between "a" and "b" before passing it to the checks. Two escape styles are compared:
 * one for people to read and one that a JSON parser must turn back into the original text. The
 * closing tests cover broken surrogate pairs and several format characters in one line.
 */
#include "controltext.h"
#include "rowname.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

namespace {

struct FormatCase {
    const char *name;
    char32_t character;
    const char *shown;   // by escapeControls
    const char *escaped; // by escapeControlsAsUnicode
};

// Not QString::fromUcs4, which drops a leading U+FEFF as a byte order mark.
QString textOf(char32_t c) {
    // A QChar holds one UTF-16 unit, so a character above U+FFFF takes two, high surrogate first.
    if (QChar::requiresSurrogates(c)) {
        const QChar pair[] = {QChar(QChar::highSurrogate(c)), QChar(QChar::lowSurrogate(c))};
        return QString(pair, 2);
    }
    // The cast loses nothing, since every value that gets here fits in 16 bits.
    return QString(QChar(char16_t(c)));
}

class InvisibleFormatCharacter : public ::testing::TestWithParam<FormatCase> {};

// A right-to-left override in a note turns "... 0001" into "1000 ..." on the
// screen; a tag character carries text the reader never sees. Each is
// written as its escape, the JSON form reads back as the same text, and
// neither is a header breaker.
TEST_P(InvisibleFormatCharacter, IsWrittenAsItsEscape) {
    const FormatCase &c = GetParam();
    const QString raw = QStringLiteral("a") + textOf(c.character) + QStringLiteral("b");

    EXPECT_TRUE(controltext::isFormatControl(c.character));
    EXPECT_TRUE(controltext::needsEscaping(raw));
    // containsControl is narrower than needsEscaping: a format character must be escaped but does
    // not count as a control.
    EXPECT_FALSE(controltext::containsControl(raw));
    EXPECT_EQ(controltext::escapeControls(raw),
              QStringLiteral("a") + QString::fromLatin1(c.shown) + QStringLiteral("b"));
    const QString escaped = controltext::escapeControlsAsUnicode(raw);
    EXPECT_EQ(escaped, QStringLiteral("a") + QString::fromLatin1(c.escaped) + QStringLiteral("b"));

    // The escaped text goes between the quotes with no further quoting, as it must already be
    // valid inside a JSON string. The parser joins an escaped surrogate pair back into one
    // character.
    const QByteArray json = QStringLiteral("{\"v\":\"%1\"}").arg(escaped).toUtf8();
    EXPECT_EQ(QJsonDocument::fromJson(json).object().value("v").toString(), raw) << json.data();
}

INSTANTIATE_TEST_SUITE_P(
    Characters, InvisibleFormatCharacter,
    ::testing::Values(FormatCase{"softHyphen", 0xAD, "\\u00ad", "\\u00ad"},
                      FormatCase{"arabicLetterMark", 0x61C, "\\u061c", "\\u061c"},
                      FormatCase{"mongolianVowelSeparator", 0x180E, "\\u180e", "\\u180e"},
                      FormatCase{"zeroWidthSpace", 0x200B, "\\u200b", "\\u200b"},
                      FormatCase{"zeroWidthJoiner", 0x200D, "\\u200d", "\\u200d"},
                      FormatCase{"leftToRightMark", 0x200E, "\\u200e", "\\u200e"},
                      FormatCase{"rightToLeftMark", 0x200F, "\\u200f", "\\u200f"},
                      FormatCase{"leftToRightEmbedding", 0x202A, "\\u202a", "\\u202a"},
                      FormatCase{"rightToLeftEmbedding", 0x202B, "\\u202b", "\\u202b"},
                      FormatCase{"popDirectionalFormatting", 0x202C, "\\u202c", "\\u202c"},
                      FormatCase{"leftToRightOverride", 0x202D, "\\u202d", "\\u202d"},
                      FormatCase{"rightToLeftOverride", 0x202E, "\\u202e", "\\u202e"},
                      FormatCase{"wordJoiner", 0x2060, "\\u2060", "\\u2060"},
                      FormatCase{"invisibleTimes", 0x2062, "\\u2062", "\\u2062"},
                      FormatCase{"leftToRightIsolate", 0x2066, "\\u2066", "\\u2066"},
                      FormatCase{"rightToLeftIsolate", 0x2067, "\\u2067", "\\u2067"},
                      FormatCase{"firstStrongIsolate", 0x2068, "\\u2068", "\\u2068"},
                      FormatCase{"popDirectionalIsolate", 0x2069, "\\u2069", "\\u2069"},
                      FormatCase{"nominalDigitShapes", 0x206F, "\\u206f", "\\u206f"},
                      FormatCase{"byteOrderMark", 0xFEFF, "\\ufeff", "\\ufeff"},
                      FormatCase{"interlinearAnnotationAnchor", 0xFFF9, "\\ufff9", "\\ufff9"},
                      FormatCase{"musicalSymbolBeginBeam", 0x1D173, "\\U0001d173",
                                 "\\ud834\\udd73"},
                      FormatCase{"languageTag", 0xE0001, "\\U000e0001", "\\udb40\\udc01"},
                      FormatCase{"tagLatinSmallA", 0xE0061, "\\U000e0061", "\\udb40\\udc61"},
                      FormatCase{"cancelTag", 0xE007F, "\\U000e007f", "\\udb40\\udc7f"}),
    RowName());

struct PlainCase {
    const char *name;
    char32_t character;
};

class VisibleCharacter : public ::testing::TestWithParam<PlainCase> {};

// What a reader sees as it is stays as it is, beyond the BMP too.
TEST_P(VisibleCharacter, StaysAsItIs) {
    const QString raw = QStringLiteral("a") + textOf(GetParam().character) + QStringLiteral("b");

    EXPECT_FALSE(controltext::isFormatControl(GetParam().character));
    EXPECT_FALSE(controltext::needsEscaping(raw));
    // Both styles must return the text unchanged, which for U+1F600 means keeping its surrogate
    // pair together.
    EXPECT_EQ(controltext::escapeControls(raw), raw);
    EXPECT_EQ(controltext::escapeControlsAsUnicode(raw), raw);
}

// Several rows sit right beside escaped characters: U+2010 follows U+200F, U+202F follows the
// override U+202E, and U+E0080 follows the cancel tag U+E007F. A range that runs one too far fails
// here.
INSTANTIATE_TEST_SUITE_P(
    Characters, VisibleCharacter,
    ::testing::Values(PlainCase{"space", 0x20}, PlainCase{"tilde", 0x7E},
                      PlainCase{"noBreakSpace", 0xA0}, PlainCase{"cyrillicYo", 0x451},
                      PlainCase{"hyphen", 0x2010}, PlainCase{"horizontalEllipsis", 0x2026},
                      PlainCase{"narrowNoBreakSpace", 0x202F}, PlainCase{"rubleSign", 0x20BD},
                      PlainCase{"replacementCharacter", 0xFFFD}, PlainCase{"grinningFace", 0x1F600},
                      PlainCase{"lastTagNeighbour", 0xE0080}),
    RowName());

// A surrogate without its partner is no format character: it stays, and the
// character after it is still judged on its own.
TEST(ControlText, LoneSurrogateStaysAndWhatFollowsIsStillEscaped) {
    // Built unit by unit, because a lone surrogate does not survive a conversion from UTF-8.
    // U+D800 is followed by U+202E, which is no low surrogate, so the scan may step over one unit
    // only; taking two would let the override through.
    QString raw = QStringLiteral("a");
    raw += QChar(0xD800);
    raw += QChar(0x202E);
    raw += QChar(0xDC00);

    QString shown = QStringLiteral("a");
    shown += QChar(0xD800);
    shown += QStringLiteral("\\u202e");
    shown += QChar(0xDC00);
    EXPECT_EQ(controltext::escapeControls(raw), shown);
}

TEST(ControlText, EveryOverrideOfALineIsEscaped) {
    const QString raw = QString::fromUtf8("сумма \u202e0001\u202c, \u2066isolated\u2069");
    EXPECT_EQ(controltext::escapeControls(raw),
              QString::fromUtf8("сумма \\u202e0001\\u202c, \\u2066isolated\\u2069"));
}

} // namespace
