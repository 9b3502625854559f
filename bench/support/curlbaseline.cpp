/*
 * Makes a click_pass payment with plain libcurl calls, as a yardstick for the plugin. Each public
 * call builds a compact JSON body and hands it to exchange, which signs it, sends it and returns
 * the reply as an object. A failed exchange comes back as an empty object, and succeeded turns
 * that into false. Paths are appended to the service URL as they are, so that URL has to end in a
 * slash.
 */
#include "curlbaseline.h"

#include "expectedamount.h"
#include "requestsignature.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonValue>
#include <QVariant>

#include <curl/curl.h>

namespace bench {

namespace {

constexpr long timeoutMs = 5000;

size_t appendReply(char *data, size_t size, size_t count, void *userdata) {
    static_cast<QByteArray *>(userdata)->append(data, static_cast<int>(size * count));
    // libcurl takes any count other than the one it passed in as a write error and aborts the
    // transfer.
    return size * count;
}

QString paymentIdOf(const QJsonObject &reply) {
    const QJsonValue id = reply.value(QStringLiteral("payment_id"));
    if (id.isString())
        return id.toString();
    // A numeric id goes through a 64-bit integer to keep its plain digits: 4710103925 is too large
    // for a 32-bit int.
    return id.isDouble() ? QString::number(id.toVariant().toLongLong()) : QString();
}

bool succeeded(const QJsonObject &reply) {
    // An empty object means the exchange failed, so it must be ruled out first: a missing
    // error_code reads as 0.
    return !reply.isEmpty() && reply.value(QStringLiteral("error_code")).toInt(0) == 0;
}

} // namespace

CurlBaseline::CurlBaseline(const e2e::SandboxProcess &sandbox)
    : serviceUrl(sandbox.url())
    , credentials(sandbox.options()) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

CurlBaseline::~CurlBaseline() {
    curl_global_cleanup();
}

bool CurlBaseline::switchConfirmationOn() {
    const QByteArray body = QJsonDocument(QJsonObject()).toJson(QJsonDocument::Compact);
    return succeeded(exchange("PUT", "click_pass/confirmation/" + credentials.serviceId, &body));
}

bool CurlBaseline::pay(const QString &token, qint32 sum, const QString &cashboxCode) {
    const QJsonObject payment{
        {QStringLiteral("service_id"), credentials.serviceId},
        {QStringLiteral("otp_data"), token},
        {QStringLiteral("amount"), expectedAmountText(sum)},
        {QStringLiteral("cashbox_code"), cashboxCode},
    };
    const QByteArray paymentBody = QJsonDocument(payment).toJson(QJsonDocument::Compact);
    const QJsonObject paid = exchange("POST", QStringLiteral("click_pass/payment"), &paymentBody);
    const QString paymentId = paymentIdOf(paid);
    // The confirmation needs the id from this reply, so a payment without one ends here as failed.
    if (!succeeded(paid) || paymentId.isEmpty())
        return false;

    const QJsonObject confirmation{
        {QStringLiteral("service_id"), credentials.serviceId},
        {QStringLiteral("payment_id"), paymentId},
    };
    const QByteArray confirmBody = QJsonDocument(confirmation).toJson(QJsonDocument::Compact);
    return succeeded(exchange("POST", QStringLiteral("click_pass/confirm"), &confirmBody));
}

QJsonObject CurlBaseline::exchange(const char *verb, const QString &path,
                                   const QByteArray *body) const {
    CURL *handle = curl_easy_init();
    if (!handle)
        return QJsonObject();
    const QByteArray url = (serviceUrl + path).toUtf8();
    // Signed anew for each request, because the value depends on the current second.
    const QByteArray auth = "Auth: " + authHeader().toLatin1();
    curl_slist *headers = curl_slist_append(nullptr, "Accept: application/json");
    headers = curl_slist_append(headers, "Content-Type: application/json");
    headers = curl_slist_append(headers, auth.constData());

    QByteArray reply;
    curl_easy_setopt(handle, CURLOPT_URL, url.constData());
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    // CURLOPT_POSTFIELDS below already makes the request a POST; another verb, such as PUT, only
    // replaces the method name and still sends the body.
    if (qstrcmp(verb, "POST") != 0)
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, verb);
    if (body) {
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(body->size()));
        // libcurl keeps this pointer without copying the bytes, so the caller's body must outlive
        // curl_easy_perform.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body->constData());
    }
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, appendReply);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &reply);
    const CURLcode code = curl_easy_perform(handle);
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    // The handle refers to this list during the transfer, so it can be freed only after
    // curl_easy_perform.
    curl_slist_free_all(headers);
    curl_easy_cleanup(handle);
    // Without a response status stays 0, which falls outside 200 to 299 as well.
    if (code != CURLE_OK || status < 200 || status > 299)
        return QJsonObject();
    return QJsonDocument::fromJson(reply).object();
}

QString CurlBaseline::authHeader() const {
    return signedAuthValue(credentials.merchantUserId, credentials.secretKey,
                           QDateTime::currentSecsSinceEpoch());
}

} // namespace bench
