/*
 * Checks the JSON value that variantToJson gives for single QVariants and for nested containers.
 * Table rows pair an input with the expected QJsonValue and share one test body, so another kind
 * of value needs only another row. A separate test puts undefined JSON values inside a map, a list
 * and a hash, where both the null and the surviving key or position matter.
 */
#include "rowname.h"
#include "variantjson.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QVariantHash>

#include <gtest/gtest.h>

using poshost::variantToJson;

namespace {

struct VariantCase {
    const char *name;
    QVariant value;
    QJsonValue expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the struct's namespace.
// Failures then show the row's name in place of a byte dump.
void PrintTo(const VariantCase &testCase, std::ostream *os) {
    *os << testCase.name;
}

class VariantToJson : public ::testing::TestWithParam<VariantCase> {};

TEST_P(VariantToJson, GivesTheJsonValue) {
    EXPECT_EQ(variantToJson(GetParam().value), GetParam().expected);
}

// Null and undefined are different QJsonValue types and compare unequal, so a row expecting this
// fails if an undefined value comes through unchanged.
const QJsonValue kNull(QJsonValue::Null);

INSTANTIATE_TEST_SUITE_P(
    Kinds, VariantToJson,
    ::testing::Values(
        VariantCase{"invalid", QVariant(), kNull},
        VariantCase{"undefinedJson", QVariant::fromValue(QJsonValue(QJsonValue::Undefined)), kNull},
        VariantCase{"nullJson", QVariant::fromValue(QJsonValue(QJsonValue::Null)), kNull},
        VariantCase{"jsonNumberStaysNumber", QVariant::fromValue(QJsonValue(998901234567.0)),
                    QJsonValue(998901234567.0)},
        VariantCase{"jsonText", QVariant::fromValue(QJsonValue("+998 90")), QJsonValue("+998 90")},
        VariantCase{"jsonBool", QVariant::fromValue(QJsonValue(false)), QJsonValue(false)},
        VariantCase{"jsonObject", QVariant::fromValue(QJsonObject{{"a", 1}}),
                    QJsonObject{{"a", 1}}},
        VariantCase{"jsonArray", QVariant::fromValue(QJsonArray{1, "x"}), QJsonArray{1, "x"}},
        VariantCase{"jsonDocument", QVariant::fromValue(QJsonDocument(QJsonObject{{"k", "v"}})),
                    QJsonObject{{"k", "v"}}},
        VariantCase{"int", QVariant(860), QJsonValue(860)},
        VariantCase{"negativeInt", QVariant(-5), QJsonValue(-5)},
        VariantCase{"bool", QVariant(true), QJsonValue(true)},
        VariantCase{"double", QVariant(1.25), QJsonValue(1.25)},
        VariantCase{"text", QVariant(QString("Оплата")), QJsonValue("Оплата")},
        VariantCase{"emptyText", QVariant(QString()), QJsonValue("")},
        VariantCase{"stringList", QVariant(QStringList{"a", "b"}), QJsonArray{"a", "b"}},
        VariantCase{"date", QVariant(QDate(2024, 3, 5)), QJsonValue("2024-03-05")}),
    RowName());

TEST(VariantToJsonNesting, UndefinedInsideMapsAndListsBecomesNullAndKeepsItsKey) {
    const QVariant undefined = QVariant::fromValue(QJsonValue(QJsonValue::Undefined));
    const QVariantMap map{{"phone", undefined},
                          {"list", QVariantList{undefined, 1}},
                          {"hash", QVariantHash{{"inner", undefined}}}};

    const QJsonObject object = variantToJson(map).toObject();

    // Inserting an undefined value into a QJsonObject removes the key, so the key itself is asked
    // for before its value.
    ASSERT_TRUE(object.contains("phone"));
    EXPECT_TRUE(object.value("phone").isNull());
    // The undefined element has to hold its place as null, which keeps 1 at index 1.
    EXPECT_EQ(object.value("list"), QJsonArray({QJsonValue(QJsonValue::Null), 1}));
    const QJsonObject hash = object.value("hash").toObject();
    ASSERT_TRUE(hash.contains("inner"));
    EXPECT_TRUE(hash.value("inner").isNull());
}

} // namespace
