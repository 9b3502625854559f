/*
 * Carries out the merchant service's requests against the shared SandboxState. serveClickPass
 * checks the JSON headers and the Auth value, except for a token request, and then hands a Context
 * to the handler of the route's kind. A handler checks its input first and touches the ledger or
 * the token store only after that. Each result pairs the HTTP reply with a short outcome text for
 * the log.
 */
#include "clickpassrequests.h"

#include "amount.h"
#include "authcheck.h"
#include "jsonheaders.h"
#include "jsonreply.h"
#include "paymentreply.h"
#include "requestbody.h"

namespace sandbox {

namespace {

// Holds references only, so it must not outlive the serveClickPass call that builds it.
struct Context {
    const Route &route;
    const HttpRequest &request;
    const ServiceSettings &settings;
    SandboxState &state;
    std::int64_t nowMs;
};

// Reply and log outcome come from the same Refusal, so the two cannot name different errors.
Handled refused(Refusal refusal, const QString &detail = QString()) {
    return {refusalResponse(refusal, detail), refusalOutcome(refusal)};
}

Handled refused(const BodyRefusal &wrong) {
    return refused(wrong.refusal, wrong.detail);
}

std::string paymentOutcome(const char *what, const Payment &payment) {
    return std::string("ok ") + what + " " + std::to_string(payment.id) + " " +
           paymentStateName(payment.state);
}

// The reply shape shared by reversal and ofd; paymentIdValue gets stringIds to choose how the id
// is written.
QJsonObject idReply(const Payment &payment, const QString &note, bool stringIds) {
    return {{QStringLiteral("error_code"), 0},
            {QStringLiteral("error_note"), note},
            {QStringLiteral("payment_id"), paymentIdValue(payment.id, stringIds)}};
}

Handled payment(const Context &context) {
    QString serviceId, token, amountText, cashbox;
    if (const auto wrong = readBody(context.request.body, {{"service_id", &serviceId},
                                                           {"otp_data", &token},
                                                           {"amount", &amountText},
                                                           {"cashbox_code", &cashbox}}))
        return refused(*wrong);
    if (serviceId != context.settings.serviceId)
        return refused(Refusal::UnknownService);
    // The amount travels on in two forms: "123.45" gives 12345 minor units, while the text itself
    // is kept for the ledger as the client wrote it. "0.00" and "5.5" are refused here.
    const auto amount = parseAmount(amountText);
    if (!amount)
        return refused(Refusal::InvalidAmount);
    if (token.isEmpty())
        return refused(Refusal::EmptyToken);
    // Comes after the other checks, so a request refused for its service, amount or empty token
    // has not spent the token and can be corrected and sent again with it.
    if (!context.state.tokens.use(token))
        return refused(Refusal::TokenUsed);
    const Payment made =
        context.state.ledger.addPayment(*amount, amountText, cashbox, context.nowMs);
    return {jsonResponse(newPaymentReply(made, context.settings.stringIds)),
            paymentOutcome("payment", made)};
}

Handled confirm(const Context &context) {
    QString serviceId, paymentId;
    if (const auto wrong = readBody(context.request.body,
                                    {{"service_id", &serviceId}, {"payment_id", &paymentId}}))
        return refused(*wrong);
    if (serviceId != context.settings.serviceId)
        return refused(Refusal::UnknownService);
    const LedgerResult result = context.state.ledger.confirm(paymentId, context.nowMs);
    if (result.refusal)
        return refused(*result.refusal);
    return {jsonResponse(paymentReply(result.payment, QStringLiteral("Платёж подтверждён"),
                                      context.settings.stringIds)),
            paymentOutcome("confirm", result.payment)};
}

Handled confirmation(const Context &context) {
    if (context.route.parameters.value(0) != context.settings.serviceId)
        return refused(Refusal::UnknownService);
    // Whatever is not PUT switches the mode off, so this relies on the router to send just PUT and
    // DELETE here.
    const bool on = context.request.method == "PUT";
    if (on) {
        // No fields are wanted, but a PUT body still has to pass readBody; the body of a DELETE is
        // not looked at.
        if (const auto wrong = readBody(context.request.body, {}))
            return refused(*wrong);
    }
    context.state.ledger.setConfirmationMode(on);
    const QString note = on ? QStringLiteral("Режим подтверждения включен")
                            : QStringLiteral("Режим подтверждения выключен");
    return {jsonResponse({{QStringLiteral("error_code"), 0}, {QStringLiteral("error_note"), note}}),
            on ? "ok confirmation mode on" : "ok confirmation mode off"};
}

Handled reversal(const Context &context) {
    if (context.route.parameters.value(0) != context.settings.serviceId)
        return refused(Refusal::UnknownService);
    const LedgerResult result =
        context.state.ledger.reverse(context.route.parameters.value(1), context.nowMs);
    if (result.refusal)
        return refused(*result.refusal);
    return {jsonResponse(idReply(result.payment, QStringLiteral("Платёж отменён"),
                                 context.settings.stringIds)),
            paymentOutcome("reversal", result.payment)};
}

// Unlike payment and confirm, this request carries its ids as JSON integers, hence the integer
// targets given to readBody.
Handled ofd(const Context &context) {
    std::int64_t serviceId = 0;
    std::int64_t paymentId = 0;
    QString qr;
    if (const auto wrong =
            readBody(context.request.body,
                     {{"service_id", &serviceId}, {"payment_id", &paymentId}, {"qrcode", &qr}}))
        return refused(*wrong);
    // The configured id is text, so it is converted before the comparison: "077" matches 77 here,
    // though the text comparisons of the other handlers would tell them apart. If it is not a
    // number, the request is refused.
    bool numericService = false;
    const qint64 ourServiceId = context.settings.serviceId.toLongLong(&numericService);
    if (!numericService || serviceId != ourServiceId)
        return refused(Refusal::UnknownService);
    // Must precede the cast to unsigned below, where -1 would turn into 18446744073709551615.
    if (paymentId <= 0)
        return refused(Refusal::UnknownPayment);
    const LedgerResult result =
        context.state.ledger.attachQr(static_cast<std::uint64_t>(paymentId), qr, context.nowMs);
    if (result.refusal)
        return refused(*result.refusal);
    return {jsonResponse(idReply(result.payment, QStringLiteral("Фискальные данные приняты"),
                                 context.settings.stringIds)),
            paymentOutcome("ofd", result.payment)};
}

Handled token(const Context &context) {
    const QString otp = context.state.tokens.issue();
    return {jsonResponse({{QStringLiteral("otp"), otp}}), "ok token issued"};
}

} // namespace

std::string refusalOutcome(Refusal refusal) {
    const RefusalInfo &info = refusalInfo(refusal);
    return "refused " + std::to_string(info.errorCode) + " (" + info.meaning + ")";
}

Handled serveClickPass(const Route &route, const HttpRequest &request,
                       const ServiceSettings &settings, SandboxState &state, std::int64_t nowMs) {
    const Context context{route, request, settings, state, nowMs};
    // A token request needs neither JSON headers nor Auth. For the other kinds both checks run
    // before the body is read, so a badly signed request gets an Auth refusal whatever its body
    // holds.
    if (route.kind != RequestKind::Token) {
        if (!hasJsonHeaders(request))
            return refused(Refusal::MissingJsonHeaders);
        const AuthSettings auth{settings.merchantUserId, settings.secretKey, 300};
        // Auth timestamps are in seconds while the sandbox clock is in milliseconds: 1700000000500
        // becomes 1700000000.
        if (const auto refusal = checkAuth(request.header("Auth"), auth, nowMs / 1000))
            return refused(*refusal);
    }
    // There is no default label, so a compiler that checks enum switches can point out a new
    // RequestKind without a handler.
    switch (route.kind) {
    case RequestKind::Payment:
        return payment(context);
    case RequestKind::PaymentConfirm:
        return confirm(context);
    case RequestKind::ConfirmMode:
        return confirmation(context);
    case RequestKind::Reversal:
        return reversal(context);
    case RequestKind::Ofd:
        return ofd(context);
    case RequestKind::Token:
        return token(context);
    }
    return refused(Refusal::UnknownRoute);
}

} // namespace sandbox
