/*
 * Orders faults through the sandbox's control interface and reads their effects back from its
 * request log and ledger.
 */
#include "faultfixture.h"

void FaultFixture::addFault(const std::string &order) {
    const HttpOutcome reply = control("POST", "fault", order);
    ASSERT_EQ(reply.status, 200) << reply.body;
}

std::string FaultFixture::lastOutcome(const std::string &path) {
    std::string outcome;
    // Runs through the whole log so that a later match replaces an earlier one; the result is
    // empty when nothing matches.
    for (const QJsonValue &entry : requests()) {
        if (entry.toObject().value("path").toString().toStdString() == path)
            outcome = entry.toObject().value("outcome").toString().toStdString();
    }
    return outcome;
}

std::string FaultFixture::stateOf(const std::string &id) {
    return ledgerEntry(QString::fromStdString(id)).value("state").toString().toStdString();
}

std::string FaultFixture::madePayment(bool confirmation) {
    // The mode stays as set here after the payment is made.
    setConfirmation(confirmation);
    return idOf(pay("4.20", "prepared-token")).toStdString();
}
