#include "sandboxfixture.h"

#include "requestsignature.h"

#include <QJsonValue>

using namespace sandbox;

void SandboxFixture::start(const ServiceSettings &wanted, const HttpLimits &limits,
                           const ServerCapacity &capacity) {
    server.reset();
    settings = wanted;
    service = std::make_unique<SandboxService>(settings, [this] { return nowMs.load(); });
    server = std::make_unique<HttpServer>(
        [this](const HttpRequest &request) { return service->handle(request); }, limits, capacity);
    server->setRejectObserver(
        [this](const std::string &method, const std::string &target, int status) {
            service->noteRejected(method, target, status);
        });
    server->setOverloadObserver([this](std::size_t open, std::uint64_t refused) {
        std::lock_guard<std::mutex> lock(turnedAwayMutex);
        turnedAwaySoFar.push_back({open, refused});
    });
    {
        std::lock_guard<std::mutex> lock(turnedAwayMutex);
        turnedAwaySoFar.clear();
    }
    std::string error;
    ASSERT_TRUE(server->listen("127.0.0.1", 0, error)) << error;
    server->start();
}

std::vector<SandboxFixture::TurnedAway> SandboxFixture::turnedAway() {
    std::lock_guard<std::mutex> lock(turnedAwayMutex);
    return turnedAwaySoFar;
}

HttpLimits SandboxFixture::testLimits() {
    HttpLimits limits;
    limits.readTimeout = std::chrono::milliseconds(3000);
    limits.hangLimit = std::chrono::milliseconds(5000);
    return limits;
}

std::string SandboxFixture::rootUrl() const {
    return "http://127.0.0.1:" + std::to_string(server->boundPort());
}

std::string SandboxFixture::serviceUrl(const std::string &path) const {
    return rootUrl() + settings.basePath + path;
}

std::string makeAuth(std::int64_t timestamp, const std::string &user, const std::string &key) {
    return signedAuthValue(QString::fromStdString(user), QByteArray::fromStdString(key), timestamp)
        .toStdString();
}

HttpOutcome SandboxFixture::call(const std::string &method, const std::string &path,
                                 const std::optional<std::string> &body, long timeoutMs) {
    HttpCall request;
    request.method = method;
    request.url = serviceUrl(path);
    request.headers = {"Accept: application/json", "Content-Type: application/json",
                       "Auth: " + authNow()};
    request.body = body;
    request.timeoutMs = timeoutMs;
    return perform(request);
}

HttpOutcome SandboxFixture::pay(const std::string &amount, const std::string &token,
                                const std::string &cashbox) {
    // The body is joined as plain text without escaping, so a quote or backslash in an argument
    // changes the JSON itself.
    return call("POST", "click_pass/payment",
                R"({"service_id":"77","otp_data":")" + token + R"(","amount":")" + amount +
                    R"(","cashbox_code":")" + cashbox + R"("})");
}

HttpOutcome SandboxFixture::confirm(const std::string &paymentId) {
    return call("POST", "click_pass/confirm",
                R"({"service_id":"77","payment_id":")" + paymentId + R"("})");
}

HttpOutcome SandboxFixture::setConfirmation(bool on) {
    return on ? call("PUT", "click_pass/confirmation/77", std::string("{}"))
              : call("DELETE", "click_pass/confirmation/77");
}

HttpOutcome SandboxFixture::reverse(const std::string &paymentId) {
    return call("DELETE", "payment/reversal/77/" + paymentId);
}

HttpOutcome SandboxFixture::submitQr(std::int64_t paymentId, const std::string &qr) {
    return call("POST", "payment/ofd_data/submit_qrcode",
                R"({"service_id":77,"payment_id":)" + std::to_string(paymentId) + R"(,"qrcode":")" +
                    qr + R"("})");
}

HttpOutcome SandboxFixture::control(const std::string &method, const std::string &name,
                                    const std::string &body) {
    HttpCall request;
    request.method = method;
    request.url = rootUrl() + "/_sandbox/" + name;
    // For other methods the body argument is dropped.
    if (method == "POST")
        request.body = body;
    return perform(request);
}

QJsonObject SandboxFixture::ledger() {
    return control("GET", "ledger").json();
}

QJsonObject SandboxFixture::ledgerEntry(const QString &id) {
    for (const QJsonValue &payment : ledger().value("payments").toArray()) {
        if (payment.toObject().value("id").toString() == id)
            return payment.toObject();
    }
    return {};
}

QJsonArray SandboxFixture::requests() {
    return control("GET", "requests").json().value("requests").toArray();
}

QString SandboxFixture::idOf(const HttpOutcome &reply) {
    const QJsonValue id = reply.json().value("payment_id");
    if (id.isString())
        return id.toString();
    // QJsonValue keeps numbers as doubles. The integer cast keeps all digits: 4710103925 stays
    // "4710103925", where formatting the double directly would give "4.7101e+09".
    if (id.isDouble())
        return QString::number(static_cast<qint64>(id.toDouble()));
    return {};
}
