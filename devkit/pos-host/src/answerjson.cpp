/*
 * Flattens a payment answer into one JSON object whose keys are what scripts read, so renaming a
 * key breaks them. Texts go through trToJson, and free-form additional information through
 * variantToJson.
 */
#include "answerjson.h"

#include "variantjson.h"

#include <QJsonArray>

namespace poshost {

// Carries the identifier and the Russian wording only; the translation a Tr may hold has no getter
// and is left out.
QJsonObject trToJson(const tr::Tr &text) {
    return QJsonObject{{"id", text.id()}, {"ru", text.ru()}};
}

// Enumerations go out as their integer values, so renumbering one changes the output. Keys are
// written even when their value is empty, and QJsonObject sorts them, so the order of entries here
// has no effect.
QJsonObject answerToJson(const PaymentProcessingAnswer &answer) {
    return QJsonObject{
        {"success", answer.isSuccess()},
        {"status", static_cast<int>(answer.getStatus())},
        {"code", answer.getCode()},
        {"message", trToJson(answer.getMessage())},
        {"rrn", answer.getRRN()},
        {"cardType", answer.getCardType()},
        {"cardNumber", answer.getCardNumber()},
        {"terminalId", answer.getTerminalId()},
        {"paymentMethod", static_cast<int>(answer.getPaymentMethod())},
        {"additionalInfo", variantToJson(answer.getAdditionalInfo())},
        {"printImages", QJsonArray::fromStringList(answer.getPrintImages())},
        {"terminalNumber", answer.getTerminalNumber()},
        {"authorizationCode", answer.getAuthorizationCode()},
        {"sum", answer.getSum()},
        {"posName", answer.getPosName()},
        {"balance", answer.getBalance()},
        {"discCardNumber", answer.getDiscCardNumber()},
        {"loyaltyCards", QJsonArray::fromStringList(answer.getLoyaltyCards())},
        {"hashedCardNumber", answer.getHashedCardNumber()},
        {"cardMark", static_cast<int>(answer.getCardMark())},
        {"qrCode", answer.getQrCode()},
        {"additionalData", answer.getAdditionalData()},
    };
}

} // namespace poshost
