#include "replyreading.h"

#include <QVariant>

#include <cmath>

namespace clickpass {

namespace {
// Beyond this a double no longer holds every whole number exactly.
constexpr qint64 largestExactInteger = Q_INT64_C(9007199254740992);
} // namespace

QString readPaymentId(const QJsonValue &value) {
    if (value.isString())
        return value.toString();
    if (!value.isDouble())
        return QString();
    // Whole numbers may arrive held exactly as 64-bit integers.
    const QVariant number = value.toVariant();
    if (number.type() == QVariant::LongLong) {
        const qint64 whole = number.toLongLong();
        if (whole < 0 || whole > largestExactInteger)
            return QString();
        return QString::number(whole);
    }
    const double real = value.toDouble();
    if (!(real >= 0.0 && real <= static_cast<double>(largestExactInteger)) ||
        std::trunc(real) != real)
        return QString();
    return QString::number(static_cast<qint64>(real));
}

QString readString(const QJsonValue &value) {
    return value.isString() ? value.toString() : QString();
}

tr::Tr incorrectAnswerMessage() {
    return tr::Tr(QStringLiteral("requestIncorrectAnswer"),
                  QStringLiteral("Некорректный ответ от сервера"));
}

} // namespace clickpass
