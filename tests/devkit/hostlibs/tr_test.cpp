/*
 * Checks the value type tr::Tr, a pair of an identifier and a Russian wording: when it counts as
 * empty, that it keeps both texts, and that copying and comparison take both into account.
 */
#include "rowname.h"
#include "tr.h"

#include "qtprinters.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Tr, DefaultIsEmpty) {
    const tr::Tr text;
    EXPECT_TRUE(text.isEmpty());
    EXPECT_TRUE(text.id().isEmpty());
    EXPECT_TRUE(text.ru().isEmpty());
}

TEST(Tr, KeepsIdentifierAndWording) {
    const tr::Tr text(QStringLiteral("requestIncorrectAnswer"),
                      QStringLiteral("Некорректный ответ от сервера"));
    EXPECT_FALSE(text.isEmpty());
    EXPECT_EQ(text.id(), QStringLiteral("requestIncorrectAnswer"));
    EXPECT_EQ(text.ru(), QStringLiteral("Некорректный ответ от сервера"));
}

// A text that was set, even with an empty wording, is not "never set".
TEST(Tr, IdentifierAloneIsNotEmpty) {
    // The wording is a null QString here, so isEmpty() may not be decided by the wording alone.
    EXPECT_FALSE(tr::Tr(QStringLiteral("undefined"), QString()).isEmpty());
}

TEST(Tr, CopyAndAssignmentAreEqualToSource) {
    const tr::Tr source(QStringLiteral("a"), QStringLiteral("б"));
    const tr::Tr copy(source);
    // The target starts with two different texts, so an assignment that left either of them in
    // place would show.
    tr::Tr assigned(QStringLiteral("other"), QStringLiteral("другой"));
    assigned = source;
    EXPECT_EQ(copy, source);
    EXPECT_EQ(assigned, source);
    EXPECT_EQ(assigned.id(), QStringLiteral("a"));
    EXPECT_EQ(assigned.ru(), QStringLiteral("б"));
}

struct EqualityCase {
    const char *name;
    const char *id1;
    const char *ru1;
    const char *id2;
    const char *ru2;
    bool equal;
};

class TrEquality : public ::testing::TestWithParam<EqualityCase> {};

TEST_P(TrEquality, ComparesIdentifierAndWording) {
    const auto &c = GetParam();
    const tr::Tr left(QString::fromUtf8(c.id1), QString::fromUtf8(c.ru1));
    const tr::Tr right(QString::fromUtf8(c.id2), QString::fromUtf8(c.ru2));
    EXPECT_EQ(left == right, c.equal);
    // Checking both operators on every row keeps != the exact negation of ==.
    EXPECT_EQ(left != right, !c.equal);
}

// In idAndWordingSwapped the same text sits in opposite fields: comparing the joined texts would
// find them equal, comparing field by field does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrEquality,
    ::testing::Values(EqualityCase{"same", "id", "текст", "id", "текст", true},
                      EqualityCase{"otherId", "id", "текст", "id2", "текст", false},
                      EqualityCase{"otherWording", "id", "текст", "id", "другой", false},
                      EqualityCase{"bothEmpty", "", "", "", "", true},
                      EqualityCase{"idAndWordingSwapped", "id", "", "", "id", false}),
    RowName());

} // namespace
