#include "amount.h"

#include <QRegularExpression>

namespace sandbox {

std::optional<std::int64_t> parseAmount(const QString &text) {
    // Fifteen whole digits keep every value far inside 64 bits.
    static const QRegularExpression shape(QStringLiteral("^(0|[1-9][0-9]{0,14})\\.([0-9]{2})$"));
    const auto match = shape.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const std::int64_t minor = match.captured(1).toLongLong() * 100 + match.captured(2).toInt();
    if (minor <= 0)
        return std::nullopt;
    return minor;
}

} // namespace sandbox
