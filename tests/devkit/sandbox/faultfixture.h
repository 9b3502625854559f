#pragma once

#include "sandboxfixture.h"

#include <string>

// The sandbox with helpers to order faults and read what they did.
class FaultFixture : public SandboxFixture {
public:
    using SandboxFixture::call;
    using SandboxFixture::confirm;
    using SandboxFixture::ledger;
    using SandboxFixture::ledgerEntry;
    using SandboxFixture::pay;
    using SandboxFixture::reverse;
    using SandboxFixture::serviceUrl;
    using SandboxFixture::setConfirmation;

    void addFault(const std::string &order);

    // The outcome logged for the latest request to exactly this path.
    std::string lastOutcome(const std::string &path);

    std::string stateOf(const std::string &id);

    std::string madePayment(bool confirmation);

    int paymentCount() { return ledger().value("payments").toArray().size(); }
};
