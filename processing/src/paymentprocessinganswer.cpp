/*
 * Carries the outcome of a payment operation as plain values: a status with its code and message,
 * amounts, and details of the card and the terminal. Setters store what they are given without
 * checking it, and getters return copies, so a changed list or map has no effect until it is
 * handed back through its setter. The fields do not influence one another. Only the status has two
 * views, the enum itself and a bool through setSuccess and isSuccess.
 */
#include "paymentprocessinganswer.h"

// A fresh answer reads as a failure until setSuccess(true) or setStatus(Success) is called,
// although its code is already 0; the code alone therefore never proves success. Numbers and enums
// get their start values here because they have no default constructor to supply one, while the
// strings, lists and the map start out empty.
PaymentProcessingAnswer::PaymentProcessingAnswer()
    : code(0)
    , status(Failure)
    , terminalNumber(0)
    , sum(0.0)
    , balance(0.0)
    , cardMark(CardMarkNone)
    , paymentMethod(PaymentMethodUndefined) {}

PaymentProcessingAnswer::PaymentProcessingAnswer(const PaymentProcessingAnswer &other) = default;

// Replaces every field, including those that operator== ignores, so assigning an answer that
// already compares equal can still change this one.
PaymentProcessingAnswer &
PaymentProcessingAnswer::operator=(const PaymentProcessingAnswer &other) = default;

// tr::Tr has no move operations of its own, so the defaulted move copies the
// message and moves every other field.
PaymentProcessingAnswer &
PaymentProcessingAnswer::operator=(PaymentProcessingAnswer &&other) = default;

PaymentProcessingAnswer::~PaymentProcessingAnswer() = default;

// qrCode and terminalId are deliberately left out: the host treats answers
// that differ only there as the same outcome.
bool PaymentProcessingAnswer::operator==(const PaymentProcessingAnswer &other) const {
    // The chain stops at the first difference. Both amounts are compared exactly, so a sum
    // computed as 0.1 + 0.2 does not equal 0.3, and a NaN makes an answer unequal even to itself.
    // A new field takes part only once it is added here by hand.
    return code == other.code && message == other.message && status == other.status &&
           printImages == other.printImages && terminalNumber == other.terminalNumber &&
           cardType == other.cardType && cardNumber == other.cardNumber &&
           authorizationCode == other.authorizationCode && rrn == other.rrn && sum == other.sum &&
           posName == other.posName && balance == other.balance &&
           discCardNumber == other.discCardNumber && loyaltyCards == other.loyaltyCards &&
           hashedCardNumber == other.hashedCardNumber && cardMark == other.cardMark &&
           paymentMethod == other.paymentMethod && additionalInfo == other.additionalInfo &&
           additionalData == other.additionalData;
}

int PaymentProcessingAnswer::getCode() const {
    return code;
}
void PaymentProcessingAnswer::setCode(int value) {
    code = value;
}

tr::Tr PaymentProcessingAnswer::getMessage() const {
    return message;
}
void PaymentProcessingAnswer::setMessage(const tr::Tr &value) {
    message = value;
}

PaymentProcessingAnswer::Status PaymentProcessingAnswer::getStatus() const {
    return status;
}
void PaymentProcessingAnswer::setStatus(Status value) {
    status = value;
}

bool PaymentProcessingAnswer::isSuccess() const {
    return status == Success;
}
// Writes the same field as setStatus, so the later of the two calls wins. Code and message stay as
// they were and have to be set separately.
void PaymentProcessingAnswer::setSuccess(bool ok) {
    status = ok ? Success : Failure;
}

QStringList PaymentProcessingAnswer::getPrintImages() const {
    return printImages;
}
void PaymentProcessingAnswer::setPrintImages(const QStringList &value) {
    printImages = value;
}

int PaymentProcessingAnswer::getTerminalNumber() const {
    return terminalNumber;
}
void PaymentProcessingAnswer::setTerminalNumber(int value) {
    terminalNumber = value;
}

QString PaymentProcessingAnswer::getCardType() const {
    return cardType;
}
void PaymentProcessingAnswer::setCardType(const QString &value) {
    cardType = value;
}

QString PaymentProcessingAnswer::getCardNumber() const {
    return cardNumber;
}
void PaymentProcessingAnswer::setCardNumber(const QString &value) {
    cardNumber = value;
}

QString PaymentProcessingAnswer::getAuthorizationCode() const {
    return authorizationCode;
}
void PaymentProcessingAnswer::setAuthorizationCode(const QString &value) {
    authorizationCode = value;
}

QString PaymentProcessingAnswer::getRRN() const {
    return rrn;
}
void PaymentProcessingAnswer::setRRN(const QString &value) {
    rrn = value;
}

double PaymentProcessingAnswer::getSum() const {
    return sum;
}
void PaymentProcessingAnswer::setSum(double value) {
    sum = value;
}

QString PaymentProcessingAnswer::getPosName() const {
    return posName;
}
void PaymentProcessingAnswer::setPosName(const QString &value) {
    posName = value;
}

double PaymentProcessingAnswer::getBalance() const {
    return balance;
}
void PaymentProcessingAnswer::setBalance(double value) {
    balance = value;
}

QString PaymentProcessingAnswer::getDiscCardNumber() const {
    return discCardNumber;
}
void PaymentProcessingAnswer::setDiscCardNumber(const QString &value) {
    discCardNumber = value;
}

QStringList PaymentProcessingAnswer::getLoyaltyCards() const {
    return loyaltyCards;
}
void PaymentProcessingAnswer::setLoyaltyCards(const QStringList &value) {
    loyaltyCards = value;
}

QString PaymentProcessingAnswer::getHashedCardNumber() const {
    return hashedCardNumber;
}
void PaymentProcessingAnswer::setHashedCardNumber(const QString &value) {
    hashedCardNumber = value;
}

CardMark PaymentProcessingAnswer::getCardMark() const {
    return cardMark;
}
void PaymentProcessingAnswer::setCardMark(const CardMark &value) {
    cardMark = value;
}

QString PaymentProcessingAnswer::getQrCode() const {
    return qrCode;
}
// A change made here is invisible to operator==, so comparing two answers will not reveal a new
// value.
void PaymentProcessingAnswer::setQrCode(const QString &value) {
    qrCode = value;
}

EPaymentMethod PaymentProcessingAnswer::getPaymentMethod() const {
    return paymentMethod;
}
void PaymentProcessingAnswer::setPaymentMethod(EPaymentMethod value) {
    paymentMethod = value;
}

QMap<QString, QVariant> PaymentProcessingAnswer::getAdditionalInfo() const {
    return additionalInfo;
}
// Replaces the whole map instead of merging. To add one key, take the map from getAdditionalInfo,
// insert the key and pass the result back.
void PaymentProcessingAnswer::setAdditionalInfo(const QMap<QString, QVariant> &value) {
    additionalInfo = value;
}

QString PaymentProcessingAnswer::getTerminalId() const {
    return terminalId;
}
void PaymentProcessingAnswer::setTerminalId(const QString &value) {
    terminalId = value;
}

QString PaymentProcessingAnswer::getAdditionalData() const {
    return additionalData;
}
void PaymentProcessingAnswer::setAdditionalData(const QString &value) {
    additionalData = value;
}
