#include "replyreading.h"

#include "paymentidform.h"
#include "restclient.h"

#include "log4qt/logger.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace clickpass {

namespace {

// 2^52, the first double whose neighbours are whole numbers.
constexpr double numberIdLimit = 4503599627370496.0;

// An optional minus and digits without a leading zero: what a service writes
// for a number, and nothing that merely converts to one.
bool isPlainNonZeroInteger(const QString &text) {
    const int start = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (text.size() == start || text.at(start) == QLatin1Char('0'))
        return false;
    for (int i = start; i < text.size(); ++i) {
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return false;
    }
    return true;
}

Interface::RequestResult refusal(const QJsonObject &reply, int code, Log4Qt::Logger *logger) {
    Interface::RequestResult result;
    const QString note = readString(reply.value(QStringLiteral("error_note")));
    logger->error(QStringLiteral("Сервер вернул сообщение об ошибке: %1"), note);
    result.success = false;
    result.code = code;
    result.message = tr::Tr(QStringLiteral("undefined"), note);
    return result;
}

void takeReplyMembers(Interface::RequestResult &result, const QJsonObject &reply) {
    result.data = reply;
    result.paymentId = readPaymentId(reply.value(QStringLiteral("payment_id")));
    result.cardType = readString(reply.value(QStringLiteral("card_type")));
}

} // namespace

Interface::RequestResult readRequestResult(const RestClient &client, Log4Qt::Logger *logger) {
    Interface::RequestResult result;
    if (client.getErrorStatus() != 0) {
        // A service may send its refusal under an HTTP error status; nothing
        // else of a failed exchange is the service's word.
        const QJsonObject reply = client.getReply().object();
        const int code = readErrorCode(reply.value(QStringLiteral("error_code")));
        if (code != 0) {
            result = refusal(reply, code, logger);
            takeReplyMembers(result, reply);
        } else {
            result.success = false;
            result.message = client.getErrorText();
        }
        result.exchangeFailed = true;
        return result;
    }

    const QJsonObject reply = client.getReply().object();
    if (reply.isEmpty()) {
        result = incorrectAnswer(result, QStringLiteral("нет данных"), logger);
    } else if (const int code = readErrorCode(reply.value(QStringLiteral("error_code")));
               code != 0) {
        result = refusal(reply, code, logger);
    }
    takeReplyMembers(result, reply);
    return result;
}

bool isOutcomeUnknown(const Interface::RequestResult &result) {
    if (result.success)
        return false;
    return result.code == 0 || result.code == unreadableErrorCode || result.exchangeFailed;
}

int readErrorCode(const QJsonValue &value) {
    if (value.isUndefined() || value.isNull())
        return 0;
    if (value.isString()) {
        const QString text = value.toString();
        if (text == QLatin1String("0"))
            return 0;
        bool fits = false;
        const int code = text.toInt(&fits, 10);
        return fits && isPlainNonZeroInteger(text) ? code : unreadableErrorCode;
    }
    if (!value.isDouble())
        return unreadableErrorCode;
    const double number = value.toDouble();
    if (number == 0.0)
        return 0;
    if (std::trunc(number) != number || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max())
        return unreadableErrorCode;
    return static_cast<int>(number);
}

QString readPaymentId(const QJsonValue &value) {
    if (value.isString()) {
        const QString text = value.toString();
        return isCarriedPaymentId(text) ? text : QString();
    }
    if (!value.isDouble())
        return QString();
    // The reply arrives parsed: a fraction is known only from the double it
    // became. Below 2^52 a double holds every half, so a written .5 is never
    // rounded into a whole id; from there on it may be.
    const double number = value.toDouble();
    if (!(number >= 0.0 && number < numberIdLimit) || std::trunc(number) != number)
        return QString();
    return QString::number(static_cast<qint64>(number));
}

QString readString(const QJsonValue &value) {
    return value.isString() ? value.toString() : QString();
}

Interface::RequestResult incorrectAnswer(Interface::RequestResult result, const QString &detail,
                                         Log4Qt::Logger *logger) {
    result.success = false;
    if (result.message.isEmpty())
        result.message = tr::Tr(QStringLiteral("requestIncorrectAnswer"),
                                QStringLiteral("Некорректный ответ от сервера"));
    if (detail.isEmpty())
        logger->error(result.message.ru());
    else
        logger->error(QStringLiteral("%1 (%2)").arg(result.message.ru(), detail));
    return result;
}

} // namespace clickpass
