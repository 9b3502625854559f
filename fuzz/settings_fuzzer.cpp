// The settings file parser and the value conversions the client reads through.
#include "configparser/iniparser.h"
#include "configparser/valueparsing.h"

#include "fuzzrules.h"

#include <QRegularExpression>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <limits>

namespace {

// Holds one parsed entry to the rules for keys and values, then compares parseInt with an
// independent reading of the same text.
void checkEntry(const QString &key, const QString &value) {
    const int colon = key.indexOf(QLatin1Char(':'));
    // "Section:" fails because nothing follows the colon, while ":key" passes with an empty
    // section.
    if (colon < 0 || colon == key.size() - 1)
        violated("every key is Section:key with a key name");
    if (value != value.trimmed())
        violated("values come without surrounding blanks");

    // A number is a sign and decimal digits only, and it must fit an int.
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    bool wideOk = false;
    // Read in a wider type so that the int limits can be tested: "2147483648" converts here, but
    // it is one above the largest int and parseInt must refuse it.
    const qlonglong wide = value.toLongLong(&wideOk, 10);
    const bool isInt = wholeNumber.match(value).hasMatch() && wideOk &&
                       wide >= std::numeric_limits<int>::min() &&
                       wide <= std::numeric_limits<int>::max();
    int number = 0;
    if (config::parseInt(value, &number) != isInt || (isInt && number != wide))
        violated("numbers are whole decimal numbers that fit an int");
    // No result is compared here; the call only has to get through any text.
    bool flag = false;
    config::parseBool(value, &flag);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray content(reinterpret_cast<const char *>(data), int(size));
    const QHash<QString, QString> values = config::parseIni(content);
    for (auto entry = values.constBegin(); entry != values.constEnd(); ++entry)
        checkEntry(entry.key(), entry.value());
    // QHash compares by content, so the order of entries does not matter.
    if (config::parseIni(content) != values)
        violated("parsing is repeatable");
    return 0;
}
