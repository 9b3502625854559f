#include "clickpassinterface.h"

#include "amounttext.h"
#include "paymentjournal.h"
#include "replyreading.h"

#include "log4qt/logger.h"

namespace clickpass {

void Interface::openJournal(const QString &folder) {
    journal->open(folder, issuedPaymentIds);
}

// Only a payment whose host call never returned is in the journal, so no sale
// that the host holds as paid is reversed here. One reversal per call keeps
// the call's wait within one more timeout.
void Interface::reverseLeftPayment() const {
    if (journal->records().empty())
        return;
    const JournalRecord left = journal->records().front();
    const QString payment = QStringLiteral("%1 на сумму %2 (касса %3)")
                                .arg(left.paymentId, amountText(left.sum), left.cashboxCode);
    logger->warn(QStringLiteral("Платёж %1 остался без ответа кассе, отменяется"), payment);
    const RequestResult reversed = reversePayment(left.paymentId);
    if (reversed.success) {
        logger->error(QStringLiteral("Платёж %1 остался без ответа кассе и отменён"), payment);
    } else if (!isOutcomeUnknown(reversed)) {
        journal->forgetPayment(left.paymentId);
        logger->error(QStringLiteral("Платёж %1 остался без ответа кассе, сервер отказал в "
                                     "отмене: %2. Проверьте платёж")
                          .arg(payment, reversed.message.ru()));
    } else {
        journal->postpone(0);
        logger->error(QStringLiteral("Платёж %1 остался без ответа кассе, отмена не выполнена: "
                                     "повтор при следующей операции"),
                      payment);
    }
}

} // namespace clickpass
