/*
 * Supplies the default behaviour of a payment plugin. Operations go through makeResult(), which
 * wraps a text saying the operation is unavailable, while questions about abilities, options and
 * timings are answered from fields a derived class can fill or from constants. A second part
 * spaces operations out in time: setLastOperationTime() records a moment, microsecondsToWait()
 * works out what is left of the pause, and waitBeforeNextOperation() sleeps it away. The default
 * operations record no time themselves, so a derived class that wants the pause has to do so.
 */
#include "basicpaymentprocessing.h"

#include <unistd.h>

#include <algorithm>

namespace {

// usleep() may refuse a full second or more on some systems.
const qint64 longestSingleSleep = 999999;

} // namespace

// Options and type sets start empty, so a bare object reports payment and cancellation as
// disabled. The zero time marks that no operation has been recorded yet.
BasicPaymentProcessing::BasicPaymentProcessing()
    : lastOperationTime{0, 0}
    , waitPaymentByQRCodeDuration(0)
    , statusRequestsInterval(1)
    , paySystemsDirectory(QStringLiteral("/tillstore/cash/paysystems/")) {}

BasicPaymentProcessing::~BasicPaymentProcessing() = default;

void BasicPaymentProcessing::init() {}

bool BasicPaymentProcessing::isPaymentEnable(PaymentProcessingRequest::Type type) const {
    return paymentTypes.count(type) != 0;
}

// Refuses without looking at the document, a null pointer included; paymentTypes has no say here.
bool BasicPaymentProcessing::isPaymentEnable(const QSharedPointer<AbstractDocument> &) const {
    return false;
}

bool BasicPaymentProcessing::isCancelEnable(PaymentProcessingRequest::Type type) const {
    return cancelTypes.count(type) != 0;
}

bool BasicPaymentProcessing::isCheckTotalsEnable() const {
    return false;
}

bool BasicPaymentProcessing::isUsePaymentAsDiscount() const {
    return false;
}

// Reached also from ClickPass::payment() when that object has no client.
PaymentProcessingAnswer BasicPaymentProcessing::payment(const PaymentProcessingRequest &) {
    return makeResult(tr::Tr("basicPaymentProcessingPayment", "Операция оплаты недоступна"));
}

PaymentProcessingAnswer BasicPaymentProcessing::change(const PaymentProcessingRequest &) {
    return makeResult(tr::Tr("basicPaymentProcessingChange", "Операция сдачи недоступна"));
}

PaymentProcessingAnswer BasicPaymentProcessing::cancel(const PaymentProcessingRequest &) {
    return makeResult(tr::Tr("basicPaymentProcessingCancel", "Операция отмены недоступна"));
}

PaymentProcessingAnswer BasicPaymentProcessing::checkTotals(int) {
    return makeResult(
        tr::Tr("basicPaymentProcessingCheckTotals", "Операция печати короткого отчета недоступна"));
}

PaymentProcessingAnswer BasicPaymentProcessing::checkTotalsByMerchantId(const QString &) {
    return makeResult(tr::Tr("basicPaymentProcessingCheckTotalsByMerchant",
                             "Операция сверки итогов для юр. лица недоступна"));
}

PaymentProcessingAnswer BasicPaymentProcessing::printCopy(int) {
    return makeResult(
        tr::Tr("basicPaymentProcessingPrintCopy", "Операция печати копии недоступна"));
}

PaymentProcessingAnswer BasicPaymentProcessing::printReport() {
    return makeResult(
        tr::Tr("basicPaymentProcessingPrintReport", "Операция печати полного отчета недоступна"));
}

PaymentProcessingAnswer BasicPaymentProcessing::printReportByMerchantId(const QString &) {
    return makeResult(tr::Tr("basicPaymentProcessingPrintReportByMerchant",
                             "Операция печати полного отчета для юр. лица недоступна"));
}

PaymentProcessingAnswer BasicPaymentProcessing::printShortReport() {
    return makeResult(tr::Tr("basicPaymentProcessingPrintShortReport",
                             "Операция печати короткого отчета недоступна"));
}

PaymentProcessingAnswer BasicPaymentProcessing::balance(const QString &) {
    return makeResult(
        tr::Tr("basicPaymentProcessingBalance", "Операция запроса баланса недоступна"));
}

PaymentProcessingAnswer BasicPaymentProcessing::discountCard() {
    return makeResult(tr::Tr("basicPaymentProcessingDiscountCard",
                             "Операция получения скидочной карты недоступна"));
}

PaymentProcessingAnswer BasicPaymentProcessing::loyaltyCards(const QString &) {
    return makeResult(tr::Tr("basicPaymentProcessingLoyaltyCards",
                             "Операция получения списка карт лояльности недоступна"));
}

// testFlag() needs each bit of the argument to be set: with options at 0x4000, asking for 0x4010
// gives false. NoOption matches just when no bit is set.
bool BasicPaymentProcessing::checkOption(EPaymentProcessingOption::Option option) const {
    return options.testFlag(option);
}

bool BasicPaymentProcessing::checkOption(processing::Option option) const {
    return processingOptions.count(option) != 0;
}

// Works on each bit of the argument: from 0x0, enabling 0x4010 sets both 0x10 and 0x4000, and
// disabling 0x10 afterwards leaves 0x4000.
void BasicPaymentProcessing::setOption(EPaymentProcessingOption::Option option, bool enable) {
    options.setFlag(option, enable);
}

void BasicPaymentProcessing::setOption(processing::Option option, bool enable) {
    if (enable)
        processingOptions.insert(option);
    else
        processingOptions.erase(option);
}

void BasicPaymentProcessing::cancelCardRequest() {}

QMap<EPaymentProcessingInfo::MessageType, tr::Tr> BasicPaymentProcessing::getMessageInfo() const {
    return {};
}

// Read as a regular expression, this lets any one-line input through, even an empty one.
QString BasicPaymentProcessing::getDialogScanMask() const {
    return QStringLiteral(".*");
}

QString BasicPaymentProcessing::getDialogImagePath() const {
    return dialogImagePath;
}

PaymentProcessingAnswer BasicPaymentProcessing::testConnection() {
    return makeResult(
        tr::Tr("basicPaymentProcessingTestConnection", "Операция проверки связи недоступна"));
}

PaymentProcessingAnswer BasicPaymentProcessing::demandPinCode() {
    return makeResult(
        tr::Tr("basicPaymentProcessingDemandPinCode", "Операция запроса пин-кода недоступна"));
}

PaymentProcessingAnswer BasicPaymentProcessing::demandQRCode(const PaymentProcessingRequest &) {
    return makeResult(
        tr::Tr("basicPaymentProcessingDemandQrCode", "Операция запроса QR-кода недоступна"));
}

PaymentProcessingAnswer BasicPaymentProcessing::getPaymentByQRCodeStatus(const QString &) {
    return makeResult(tr::Tr("basicPaymentProcessingGetPaymentByQRCodeStatus",
                             "Операция получения статуса оплаты по QR-коду недоступна"));
}

int BasicPaymentProcessing::getWaitPaymentByQRCodeDuration() const {
    return waitPaymentByQRCodeDuration;
}

// Goes through the virtual getter, not the field, so overriding the QR-code duration changes this
// answer too.
int BasicPaymentProcessing::getWaitPaymentStatusDuration() const {
    return getWaitPaymentByQRCodeDuration();
}

int BasicPaymentProcessing::getStatusRequestsInterval() const {
    return statusRequestsInterval;
}

void BasicPaymentProcessing::cancelPaymentByQRCodeInQueue(const PaymentProcessingRequest &) {}

PaymentProcessingAnswer
BasicPaymentProcessing::paymentByQRCodeOnPinPad(const PaymentProcessingRequest &) {
    return makeResult(tr::Tr("basicPaymentProcessingPaymentByQRCodeOnPinPad",
                             "Операция оплаты по QR-коду на PinPad недоступна"));
}

PaymentProcessingAnswer
BasicPaymentProcessing::cancelByQRCodeOnPinPad(const PaymentProcessingRequest &) {
    return makeResult(tr::Tr("basicPaymentProcessingCancelByQRCodeOnPinPad",
                             "Операция отмены оплаты по QR-коду на PinPad недоступна"));
}

PaymentProcessingAnswer
BasicPaymentProcessing::paymentByBiometry(const PaymentProcessingRequest &) {
    return makeResult(tr::Tr("basicPaymentProcessingPaymentByBiometry",
                             "Операция оплаты по биометрии недоступна"));
}

PaymentProcessingAnswer BasicPaymentProcessing::cancelByBiometry(const PaymentProcessingRequest &) {
    return makeResult(tr::Tr("basicPaymentProcessingCancelByBiometry",
                             "Операция отмены оплаты по биометрии недоступна"));
}

PaymentProcessingAnswer
BasicPaymentProcessing::paymentWithCashAdvance(const PaymentProcessingRequest &) {
    return makeResult(tr::Tr("basicPaymentProcessingPaymentWithCashAdvance",
                             "Операция оплаты с выдачей наличных недоступна"));
}

// An empty path is ignored and keeps the earlier directory, so a directory can be replaced but not
// cleared through this call.
void BasicPaymentProcessing::setProcessingDirectory(const QString &directory) {
    if (!directory.isEmpty())
        processingDirectory = directory;
}

bool BasicPaymentProcessing::interruptPayment() {
    return false;
}

int BasicPaymentProcessing::getValutCodeForGetHashedCardNumber() const {
    return -1;
}

PaymentProcessingAnswer BasicPaymentProcessing::getHashedCardNumber() {
    return makeResult(tr::Tr("basicPaymentProcessingGetHashedCardNumber",
                             "Операция получения хэшированного номера карты недоступна"));
}

bool BasicPaymentProcessing::sendEnqueuedMessage(const QMap<QString, QVariant> &) {
    return false;
}

// The option is stated in the negative, so a processing uses a terminal unless it says otherwise.
// The virtual checkOption() is asked, so an override of that counts here as well.
bool BasicPaymentProcessing::useTerminal() const {
    return !checkOption(EPaymentProcessingOption::WithoutTerminal);
}

// Sets the message alone; status, code and the rest are whatever a new answer starts with.
PaymentProcessingAnswer BasicPaymentProcessing::makeResult(const tr::Tr &message) {
    PaymentProcessingAnswer answer;
    answer.setMessage(message);
    return answer;
}

// Computes last + seconds - now. For 2 seconds, last at 10.5 s and now at 11.2 s, the whole
// seconds give 2 + 10 - 11 = 1 and the nanoseconds add (500000000 - 200000000) / 1000 = 300000, so
// 1300000 microseconds remain.
qint64 BasicPaymentProcessing::microsecondsToWait(int seconds, const timespec &last,
                                                  const timespec &now) {
    if (seconds <= 0 || last.tv_sec <= 0)
        return 0;
    const qint64 remainingSeconds = qint64(seconds) + qint64(last.tv_sec) - qint64(now.tv_sec);
    // With no whole second left, the nanoseconds decide: an equal or later now means that the
    // pause is over. Without this test the result could turn negative.
    if (remainingSeconds < 0 || (remainingSeconds == 0 && last.tv_nsec <= now.tv_nsec))
        return 0;
    // The second term may be negative and then takes from the whole seconds: 2 seconds, last at
    // 10.2 s and now at 11.5 s give 1000000 - 300000 = 700000.
    return remainingSeconds * 1000000 + (qint64(last.tv_nsec) - qint64(now.tv_nsec)) / 1000;
}

void BasicPaymentProcessing::waitBeforeNextOperation(int seconds) const {
    // The same test as in microsecondsToWait(), made early to save reading the clock.
    if (seconds <= 0 || lastOperationTime.tv_sec <= 0)
        return;
    timespec now{0, 0};
    // Must be the clock setLastOperationTime() uses. Being monotonic, it does not jump when the
    // system time is set, which could otherwise stretch or cut the pause.
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Counted in 64 bits and slept in pieces, so long intervals are waited in
    // full; a piece cut short by a signal ends the wait early.
    for (qint64 left = microsecondsToWait(seconds, lastOperationTime, now); left > 0;) {
        // 2500000 microseconds are slept as 999999, 999999 and 500002. The clock is read once,
        // before the loop, and the pieces are counted down from that reading.
        const qint64 piece = std::min(left, longestSingleSleep);
        if (usleep(useconds_t(piece)) != 0)
            return;
        left -= piece;
    }
}

void BasicPaymentProcessing::setLastOperationTime() {
    clock_gettime(CLOCK_MONOTONIC, &lastOperationTime);
}
