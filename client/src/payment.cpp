#include "clickpassinterface.h"

#include "amounttext.h"

#include "hostcall.h"
#include "pathsegment.h"
#include "paymentjournal.h"
#include "reconciliation.h"
#include "repeatedpaymentid.h"
#include "replyreading.h"

#include "log4qt/logger.h"

namespace clickpass {

namespace {

Interface::RequestResult journalFullResult(const PaymentProcessingRequest &request,
                                           Log4Qt::Logger *logger) {
    logger->error(
        QStringLiteral("Журнал платежей заполнен (ждут отмены: %1), оплата на сумму %2 "
                       "(касса %3) не проводится")
            .arg(QString::number(maxJournalRecords), amountText(request.sum), request.cashboxCode));
    Interface::RequestResult result;
    result.success = false;
    result.message = tr::Tr(
        QStringLiteral("requestJournalFull"),
        QStringLiteral("Оплата не проведена: журнал платежей кассы заполнен (ждут отмены: %1). "
                       "По этой попытке ничего не списано. Проверьте связь с сервером: платежи "
                       "из журнала отменяются при следующих операциях")
            .arg(maxJournalRecords));
    return result;
}

Interface::RequestResult journalNotWrittenResult(const PaymentProcessingRequest &request,
                                                 Log4Qt::Logger *logger) {
    logger->error(QStringLiteral("Оплата на сумму %1 (касса %2) не проводится: журнал платежей "
                                 "не записан")
                      .arg(amountText(request.sum), request.cashboxCode));
    Interface::RequestResult result;
    result.success = false;
    result.message = tr::Tr(QStringLiteral("requestJournalNotWritten"),
                            QStringLiteral("Оплата не проведена: журнал платежей не записан на "
                                           "диск кассы, по этой попытке ничего не списано. "
                                           "Проверьте диск кассы"));
    return result;
}

} // namespace

Interface::RequestResult Interface::payment(const PaymentProcessingRequest &request) {
    const HostCall call(*this);
    const RequestResult switched = switchConfirmMode();
    if (!switched.success) {
        logger->warn(QStringLiteral("Ошибка при переключении режима подтверждения: %1"),
                     switched.message.ru());
        return switched;
    }

    QJsonObject body;
    body.insert(QStringLiteral("service_id"), serviceId);
    body.insert(QStringLiteral("otp_data"), request.scanData);
    body.insert(QStringLiteral("amount"), amountText(request.sum));
    body.insert(QStringLiteral("cashbox_code"), request.cashboxCode);
    // On disk before the request leaves, so that a payment cut off by a power
    // failure is known at the next start; a payment that cannot be guarded
    // is not made.
    switch (journal->beginPayment(request.sum, request.cashboxCode)) {
    case PaymentJournal::Begun::Full:
        return journalFullResult(request, logger);
    case PaymentJournal::Begun::NotWritten:
        return journalNotWrittenResult(request, logger);
    case PaymentJournal::Begun::Recorded:
    case PaymentJournal::Begun::WithoutJournal:
        break;
    }
    const qint64 sentAtMs = journal->now();
    const RequestResult reply = sendRequest(Payment, QStringLiteral("click_pass/payment"), body);
    // Without confirmation a payment is done when the service takes it: a
    // reply that names no payment may hide a charge.
    if (reply.paymentId.isEmpty() && appliedConfirmMode != ConfirmModeOn &&
        (reply.success || isOutcomeUnknown(reply)))
        logUnansweredRequest(logger, request.sum, request.cashboxCode, sentAtMs);
    else if (reply.success && appliedConfirmMode != ConfirmModeOn &&
             issuedPaymentIds.contains(reply.paymentId))
        logRequestUnderAnEarlierId(logger, request.sum, request.cashboxCode, sentAtMs,
                                   reply.paymentId);

    Record record = Record::Clear;
    RequestResult answer = takePaymentReply(reply, record);
    // Cleared before the host hears the answer: a record left at start-up
    // never belongs to a sale the host holds as paid.
    if (record == Record::Keep) {
        journal->keepPayment();
        return answer;
    }
    if (!answer.success) {
        journal->dropPayment();
        return answer;
    }
    if (journal->endPayment())
        return answer;
    // A record that stays on disk would reverse this sale at the next start,
    // so the host is not told success.
    answer = undoPayment(answer.paymentId, Undo::JournalNotWritten, record);
    if (record == Record::Keep)
        journal->keepPayment();
    else
        journal->dropPayment();
    return answer;
}

Interface::RequestResult Interface::takePaymentReply(RequestResult paid, Record &record) {
    if (paid.paymentId.isEmpty())
        return incorrectAnswer(paid, QString(), logger);

    if (!issuedPaymentIds.remember(paid.paymentId))
        return repeatedPaymentIdResult(paid, appliedConfirmMode == ConfirmModeOn, logger);
    // Kept on disk for the guard, a refusal's id too.
    const bool idOnDisk = journal->attachPaymentId(paid.paymentId);
    // A refusal moves no money, whatever id it carries: the host is told so.
    if (!paid.success)
        return paid;

    // The confirmation leaves only with the id on disk that undoes it.
    if (!idOnDisk && appliedConfirmMode == ConfirmModeOn)
        return undoPayment(paid.paymentId, Undo::JournalNotWritten, record);
    const RequestResult confirmed = confirm(paid.paymentId);
    if (!confirmed.success) {
        logger->warn(QStringLiteral("Ошибка при подтверждении операции: %1"),
                     confirmed.message.ru());
        // Never confirmed twice: an unsettled answer is undone instead, and
        // only ever for the payment of this call.
        if (isOutcomeUnknown(confirmed))
            return undoPayment(paid.paymentId, Undo::ConfirmationUnsettled, record);
        return confirmed;
    }
    return paid;
}

Interface::RequestResult Interface::undoPayment(const QString &paymentId, Undo why,
                                                Record &record) const {
    bool reversed = false;
    const RequestResult result = reverseUnconfirmedPayment(paymentId, why, reversed);
    record = reversed ? Record::Clear : Record::Keep;
    return result;
}

Interface::RequestResult Interface::switchConfirmMode() {
    RequestResult result;
    if (appliedConfirmMode != ConfirmModeNotSet)
        return result;

    logger->info(QStringLiteral("Переключение режима подтверждения операции"));
    if (isDotSegment(serviceId))
        return refusedSegmentResult(serviceId, logger);
    const QString path =
        QStringLiteral("click_pass/confirmation/%1").arg(encodePathSegment(serviceId));
    result = sendRequest(confirmMode != ConfirmModeOff ? ConfirmationOn : ConfirmationOff, path,
                         QJsonObject());
    if (result.success) {
        logger->info(QStringLiteral("Результат переключения: %1"),
                     readString(result.data.value(QStringLiteral("error_note"))));
        appliedConfirmMode = confirmMode;
    }
    return result;
}

Interface::RequestResult Interface::confirm(const QString &paymentId) const {
    if (appliedConfirmMode != ConfirmModeOn)
        return RequestResult();

    logger->debug(QStringLiteral("Подтверждение операции: %1"), paymentId);
    QJsonObject body;
    body.insert(QStringLiteral("service_id"), serviceId);
    body.insert(QStringLiteral("payment_id"), paymentId);
    return sendRequest(Confirm, QStringLiteral("click_pass/confirm"), body);
}

QString Interface::getToken() const {
    const RequestResult result = sendRequest(Token, QString(), QJsonObject());
    return readString(result.data.value(QStringLiteral("otp")));
}

} // namespace clickpass
