#include "clickpassinterface.h"

#include "hostcall.h"
#include "paymentjournal.h"
#include "replyreading.h"

#include "log4qt/logger.h"

namespace clickpass {

// A cashier's cancel of a payment the journal holds is that payment's one
// reversal in this call; its settled answer settles the record too.
Interface::RequestResult Interface::cancel(const PaymentProcessingRequest &request) const {
    const HostCall call(*this, request.rrn);
    const RequestResult result = reversePayment(request.rrn);
    if (!journal->holds(request.rrn) || (!result.success && isOutcomeUnknown(result)))
        return result;
    for (const JournalRecord &record : journal->settle(request.rrn)) {
        if (result.success)
            logger->error(
                QStringLiteral("Платёж %1 отменён по отмене кассира").arg(describeRecord(record)));
        else
            logger->error(QStringLiteral("Платёж %1: сервер отказал в отмене кассира: %2. "
                                         "Проверьте платёж")
                              .arg(describeRecord(record), result.message.ru()));
    }
    return result;
}

} // namespace clickpass
