#pragma once

#include "clickpassinterface.h"
#include "tr.h"

#include <QJsonValue>
#include <QString>

class RestClient;

namespace clickpass {

// The code of a refusal whose "error_code" is not a whole number that fits an
// int (a fraction, 2^31, a boolean, text that is no number...).
constexpr int unreadableErrorCode = -2147483647 - 1;

// The whole rule that turns one finished exchange of a REST client into a
// request result:
// - a reply that is a JSON object with a non-zero "error_code" is the
//   service's refusal: its code and "error_note", whatever the HTTP status;
// - any other failed exchange is a transport failure with the client's text;
// - a completed exchange without a usable JSON object is an incorrect answer;
// - otherwise it succeeded.
Interface::RequestResult readRequestResult(const RestClient &client, Log4Qt::Logger *logger);

// A failure that is not the service's settled refusal: no answer, no code, a
// code that cannot be read, or anything under a failed exchange (an HTTP
// error status: a gateway may answer for a service that did the work). The
// service may or may not have carried the request out. The host's REST client
// tells a failed exchange, not its HTTP status, so a refusal under 4xx counts
// here too.
bool isOutcomeUnknown(const Interface::RequestResult &result);

// "error_code": 0 when absent, null, the number 0 or the text "0"; a whole
// number (or its plain decimal text) that fits an int as it is; anything else
// unreadableErrorCode.
int readErrorCode(const QJsonValue &value);

// "payment_id": a JSON string in the service's one spelling of an id that
// later requests carry exactly (isCarriedPaymentId) as it is, or a whole JSON
// number below 2^52 as its decimal text; anything else gives an empty text.
QString readPaymentId(const QJsonValue &value);

// A JSON string as it is; anything else gives an empty text.
QString readString(const QJsonValue &value);

// The one judgement of an answer that cannot be used (an empty reply, a
// payment without its id): the result fails; a failure message it already
// carries (a transport failure, a refusal) stays, else it gets the cashier's
// "requestIncorrectAnswer". One error line tells the message, with `detail`
// in brackets when there is one.
Interface::RequestResult incorrectAnswer(Interface::RequestResult result, const QString &detail,
                                         Log4Qt::Logger *logger);

} // namespace clickpass
