// CPU cost of the client for one request, the network left out: a scripted
// REST client stands in, so what is left is signing, building the body,
// serialising it and turning the reply into a result.
#include "clickpassinterface.h"
#include "paymentprocessingrequest.h"
#include "scriptedrestclient.h"
#include "tokenpayment.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A new payment id every time: the client takes no id twice. Written out,
// not built from a QJsonObject: it is made inside the measured loop.
QByteArray paymentReply() {
    static qint64 nextId = 4710103925;
    return R"({"error_code":0,"error_note":"Платёж ожидает подтверждения","payment_id":")" +
           QByteArray::number(nextId++) +
           R"(","card_type":"private","card_number":"860006******1234","phone_number":"998901234567"})";
}

// Serialises what it is sent, as a transport would, and answers with the same
// typical reply every time but for its id.
tests::doubles::ScriptedReply typicalReply(const tests::doubles::SentRequest &request) {
    QByteArray wire = request.url.toEncoded();
    if (request.bodyGiven)
        wire += request.body.toJson(QJsonDocument::Compact);
    benchmark::DoNotOptimize(wire);
    benchmark::DoNotOptimize(request.headers.size());
    tests::doubles::ScriptedReply reply;
    reply.body = paymentReply();
    return reply;
}

// The client with the settings a till would read, without a settings file,
// able to forget that its mode is set, so that each switch sends.
class ConfiguredClient : public clickpass::Interface {
public:
    ConfiguredClient()
        : Interface(tests::doubles::scriptedClientSettings(
              ConfirmModeOn, QStringLiteral("http://127.0.0.1:8080/v2/merchant/"))) {}
    void forgetAppliedMode() { appliedConfirmMode = ConfirmModeNotSet; }
};

class ClientCpu : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State &) override {
        service = std::make_unique<tests::doubles::ScriptedRestClient>();
        service->keepNoExchanges();
        service->answerWith(typicalReply);
        // Made here, not with the fixture: fixtures are built before main().
        client = std::make_unique<ConfiguredClient>();
        client->switchConfirmMode();
        request = tokenPayment(12345, QStringLiteral("9f8e7d6c5b4a39281706f5e4d3c2b1a0"),
                               QStringLiteral("K1"));
        request.rrn = QStringLiteral("4710103925");
    }
    void TearDown(const benchmark::State &) override {
        client.reset();
        service.reset();
    }

protected:
    std::unique_ptr<tests::doubles::ScriptedRestClient> service;
    std::unique_ptr<ConfiguredClient> client;
    PaymentProcessingRequest request;
};

BENCHMARK_F(ClientCpu, AuthHeader)(benchmark::State &state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(client->getAuthHeader());
}

// Everything of one request but the network: URL, headers, Auth, the REST
// client from the factory, and the reply read into a result.
BENCHMARK_F(ClientCpu, SendRequest)(benchmark::State &state) {
    const QJsonObject body{{QStringLiteral("service_id"), QStringLiteral("77")}};
    for (auto _ : state)
        benchmark::DoNotOptimize(client->sendRequest(clickpass::Interface::Confirm,
                                                     QStringLiteral("click_pass/confirm"), body));
}

// Payment and its confirmation: two requests.
BENCHMARK_F(ClientCpu, PaymentWithConfirmation)(benchmark::State &state) {
    for (auto _ : state) {
        const clickpass::Interface::RequestResult result = client->payment(request);
        if (!result.success) {
            state.SkipWithError("the payment failed against the canned reply");
            break;
        }
    }
}

BENCHMARK_F(ClientCpu, Confirm)(benchmark::State &state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(client->confirm(QStringLiteral("4710103925")));
}

BENCHMARK_F(ClientCpu, SwitchConfirmMode)(benchmark::State &state) {
    for (auto _ : state) {
        client->forgetAppliedMode();
        benchmark::DoNotOptimize(client->switchConfirmMode());
    }
}

BENCHMARK_F(ClientCpu, Cancel)(benchmark::State &state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(client->cancel(request));
}

BENCHMARK_F(ClientCpu, SendOfdData)(benchmark::State &state) {
    const QString qr = QStringLiteral("t=20240101T1200&s=123.45&fn=9999078900001234&i=42&fp=1&n=1");
    for (auto _ : state)
        benchmark::DoNotOptimize(client->sendOfdData(QStringLiteral("4710103925"), qr));
}

} // namespace
