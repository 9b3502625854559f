// Lines of a pos-host session, as a cashier's script or a test would type them.
#include "sessionline.h"

#include "basicpaymentprocessing.h"
#include "fuzzrules.h"
#include "qtjsonleak.h"
#include "quietlogs.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

#include <sanitizer/lsan_interface.h>

namespace {

// Answers at once, so that only the line reader and the answer writer run.
class InstantProcessing : public BasicPaymentProcessing {
public:
    // Both payments and reversals are offered as payment types, but only a payment can be
    // cancelled.
    InstantProcessing() {
        paymentTypes = {PaymentProcessingRequest::Payment, PaymentProcessingRequest::Reversal};
        cancelTypes = {PaymentProcessingRequest::Payment};
    }

    // The answer is built from request fields, so text taken from the input line travels back out
    // through the answer writer. The sum decides success, which lets the input reach both
    // outcomes.
    PaymentProcessingAnswer payment(const PaymentProcessingRequest &request) override {
        PaymentProcessingAnswer answer;
        answer.setSuccess(request.sum > 0);
        answer.setRRN(request.scanData.left(8));
        answer.setMessage(tr::Tr(QStringLiteral("fuzzPaid"), request.cashboxCode));
        answer.setAdditionalInfo({{QStringLiteral("sum"), request.sum},
                                  {QStringLiteral("valutCode"), request.valutCode}});
        return answer;
    }

    // Succeeds for any rrn that is not empty and echoes it back, so odd characters in it must
    // survive being written as JSON.
    PaymentProcessingAnswer cancel(const PaymentProcessingRequest &request) override {
        PaymentProcessingAnswer answer;
        answer.setSuccess(!request.rrn.isEmpty());
        answer.setAdditionalInfo({{QStringLiteral("rrn"), request.rrn}});
        return answer;
    }

    // A message without a type reads as an empty string and is refused.
    bool sendEnqueuedMessage(const QMap<QString, QVariant> &message) override {
        return message.value(QStringLiteral("messagetype")).toString() ==
               QLatin1String("sendofddata");
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    silenceLogs();
    // Built once and shared by all inputs; its methods change no member, so one input leaves
    // nothing behind in it for the next.
    static InstantProcessing processing;
    const QByteArray line(reinterpret_cast<const char *>(data), int(size));
    QByteArray output;
    // Leak reports are switched off only for lines that may hit the parser's own leak. On every
    // other line a leak is still reported, so the disabler must stay inside this branch.
    if (mayLeakInQtParser(line.trimmed())) {
        __lsan::ScopedDisabler qtParserLeaks;
        output = poshost::handleSessionLine(processing, line);
    } else {
        output = poshost::handleSessionLine(processing, line);
    }

    // Exactly one line out for each line in, and it is a JSON object.
    if (!output.endsWith('\n') || output.indexOf('\n') != output.size() - 1)
        violated("one output line per input line");
    QJsonParseError error;
    // The closing newline is plain whitespace to the JSON parser, so the output needs no trimming.
    const QJsonDocument answer = QJsonDocument::fromJson(output, &error);
    if (error.error != QJsonParseError::NoError || !answer.isObject())
        violated("the output line is a JSON object");
    return 0;
}
