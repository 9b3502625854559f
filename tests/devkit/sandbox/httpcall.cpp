/*
 * Carries out one HTTP exchange with a fresh libcurl handle and returns the transfer result,
 * status and body together, with helpers that read the body as JSON.
 */
#include "httpcall.h"

#include <QJsonDocument>

namespace {

// libcurl may call this several times for one body, so it appends. Returning a different size than
// was given would abort the transfer.
size_t collect(char *data, size_t size, size_t count, void *target) {
    static_cast<std::string *>(target)->append(data, size * count);
    return size * count;
}

} // namespace

QJsonObject HttpOutcome::json() const {
    return QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
}

int errorCodeOf(const HttpOutcome &reply) {
    // The fallback is not 0, so a missing or non-numeric code cannot pass for success.
    return reply.json().value("error_code").toInt(12345);
}

HttpOutcome perform(const HttpCall &call) {
    HttpOutcome outcome;
    CURL *curl = curl_easy_init();
    curl_slist *headers = nullptr;
    for (const auto &header : call.headers)
        headers = curl_slist_append(headers, header.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, call.url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, call.method.c_str());
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    // Keeps libcurl from using signals for timeouts, which matters when perform() runs on a second
    // thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, call.timeoutMs);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (call.body) {
        // libcurl keeps this pointer without copying, so the body must outlive the transfer. The
        // explicit size lets it contain zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, call.body->data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(call.body->size()));
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &outcome.body);
    outcome.code = curl_easy_perform(curl);
    // With no response the status stays 0, so check the code first.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &outcome.status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return outcome;
}
