#pragma once

#include "httpcall.h"
#include "httpserver.h"
#include "sandboxservice.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// "Auth" as a well-behaved client makes it, for a moment given in seconds.
std::string makeAuth(std::int64_t timestamp, const std::string &user = "1001",
                     const std::string &key = "sandbox-secret");

// A sandbox served on a free loopback port, with a clock the test moves.
class SandboxFixture : public ::testing::Test {
protected:
    static constexpr std::int64_t startMs = 1700000000000;

    void SetUp() override { start(sandbox::ServiceSettings()); }
    void TearDown() override { server.reset(); }

    void start(const sandbox::ServiceSettings &settings,
               const sandbox::HttpLimits &limits = testLimits(),
               const sandbox::ServerCapacity &capacity = testCapacity());
    static sandbox::HttpLimits testLimits();
    static sandbox::ServerCapacity testCapacity() { return {8, 4096}; }

    struct TurnedAway {
        std::size_t open;
        std::uint64_t refused;
    };
    // What the server told about each connection turned away, in order.
    std::vector<TurnedAway> turnedAway();

    // Rounded, not truncated: with x87's wider intermediates 0.999 * 1000 is just below 999.
    void advanceSeconds(double seconds) { nowMs += std::llround(seconds * 1000); }

    std::string rootUrl() const;
    // A path under the base path.
    std::string serviceUrl(const std::string &path) const;

    std::string authNow() const { return makeAuth(nowMs / 1000); }

    // A signed service request with the JSON headers; the timeout ends a held connection.
    HttpOutcome call(const std::string &method, const std::string &path,
                     const std::optional<std::string> &body = std::nullopt,
                     long timeoutMs = HttpCall().timeoutMs);
    HttpOutcome pay(const std::string &amount, const std::string &token,
                    const std::string &cashbox = "K1");
    HttpOutcome confirm(const std::string &paymentId);
    HttpOutcome setConfirmation(bool on);
    HttpOutcome reverse(const std::string &paymentId);
    HttpOutcome submitQr(std::int64_t paymentId, const std::string &qr);

    HttpOutcome control(const std::string &method, const std::string &name,
                        const std::string &body = std::string());
    QJsonObject ledger();
    // The ledger entry of one payment; empty when there is none.
    QJsonObject ledgerEntry(const QString &id);
    QJsonArray requests();

    // A payment id from a reply, whichever JSON form it has.
    static QString idOf(const HttpOutcome &reply);

    std::atomic<std::int64_t> nowMs{startMs};
    sandbox::ServiceSettings settings;
    std::unique_ptr<sandbox::SandboxService> service;
    std::unique_ptr<sandbox::HttpServer> server;

private:
    std::mutex turnedAwayMutex;
    std::vector<TurnedAway> turnedAwaySoFar;
};
