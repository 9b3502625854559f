#include "clickpassinterface.h"

#include "chargedservice.h"
#include "paymentjournal.h"
#include "replyreading.h"

#include "log4qt/logger.h"

#include <algorithm>

namespace clickpass {

namespace {

// How the shop's log names a held record: a payment whose host never heard of
// it, or one whose host was told its state is unknown.
QString heldPayment(const JournalRecord &record) {
    return record.stateUnknownTold
               ? QStringLiteral("Платёж %1, о котором касса получила ответ «состояние "
                                "неизвестно»,")
                     .arg(describeRecord(record))
               : QStringLiteral("Платёж %1 остался без ответа кассе,").arg(describeRecord(record));
}

QString minutesSince(qint64 sinceMs, qint64 nowMs) {
    return QString::number(std::max<qint64>(0, nowMs - sinceMs) / 60000);
}

} // namespace

void Interface::openJournal(const QString &folder) {
    journal->open(folder, issuedPaymentIds, {serviceId, settings::chargedServiceUrl(url)});
}

void Interface::setJournalClock(std::function<qint64()> wallClockMs) {
    journal->setClock(std::move(wallClockMs));
}

// Only a payment whose host call never returned, or whose host was told its
// state is unknown, is in the journal, so no sale that the host holds as paid
// is reversed here. One reversal per call, and after one without a settled
// answer none until its backoff is over, keeps a till whose service is
// unreachable from paying a timeout on every call.
void Interface::reverseLeftPayment(const QString &cancelledByThisCall) const {
    const int index = journal->nextLeftPayment(cancelledByThisCall);
    if (index < 0)
        return;
    const JournalRecord left = journal->records().at(static_cast<std::size_t>(index));
    const QString payment = heldPayment(left);
    logger->warn(QStringLiteral("%1 отменяется").arg(payment));
    const RequestResult reversed = reversePayment(left.paymentId);
    if (reversed.success) {
        journal->reversalSettled();
        journal->settle(left.paymentId);
        logger->error(QStringLiteral("%1 отменён").arg(payment));
    } else if (!isOutcomeUnknown(reversed)) {
        journal->reversalSettled();
        journal->settle(left.paymentId);
        logger->error(QStringLiteral("%1 сервер отказал в отмене: %2. Проверьте платёж")
                          .arg(payment, reversed.message.ru()));
    } else {
        const qint64 waitMs = journal->reversalUnsettled(static_cast<std::size_t>(index));
        logger->error(QStringLiteral("%1 отмена не выполнена: платёж ждёт отмены %2 мин, "
                                     "следующая попытка не раньше чем через %3 с")
                          .arg(payment, minutesSince(left.timeMs, journal->now()),
                               QString::number(waitMs / 1000)));
    }
}

} // namespace clickpass
