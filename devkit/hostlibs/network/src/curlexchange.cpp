#include "curlexchange.h"

#include <QFileInfo>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace network {

namespace {

struct HandleDeleter {
    void operator()(CURL *handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListDeleter {
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};
using Handle = std::unique_ptr<CURL, HandleDeleter>;
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

struct ReplySink {
    QByteArray body;
    bool tooLarge = false;
};

// What the reply's head has said so far. Two different lengths leave the
// reply's end to whoever reads it; such a reply cannot be trusted at all.
struct HeadWatch {
    QByteArray contentLength;
    bool conflicting = false;
    qint64 headBytes = 0;
    bool tooLarge = false;
};

size_t watchHeader(char *data, size_t size, size_t count, void *userdata) {
    auto *watch = static_cast<HeadWatch *>(userdata);
    const size_t bytes = size * count;
    watch->headBytes += static_cast<qint64>(bytes);
    if (watch->headBytes > maxReplyHeadBytes) {
        watch->tooLarge = true;
        return 0; // makes libcurl stop reading
    }
    const QByteArray line = QByteArray::fromRawData(data, static_cast<int>(bytes)).trimmed();
    if (line.startsWith("HTTP/")) { // a new reply head, after a 1xx one
        watch->contentLength.clear();
        return bytes;
    }
    const int colon = line.indexOf(':');
    if (colon < 0 || line.left(colon).trimmed().toLower() != "content-length")
        return bytes;
    const QByteArray value = line.mid(colon + 1).trimmed();
    if (!watch->contentLength.isNull() && watch->contentLength != value) {
        watch->conflicting = true;
        return 0; // makes libcurl stop reading
    }
    watch->contentLength = value;
    return bytes;
}

size_t collectReply(char *data, size_t size, size_t count, void *userdata) {
    auto *sink = static_cast<ReplySink *>(userdata);
    const size_t bytes = size * count;
    if (bytes > static_cast<size_t>(maxReplyBytes - sink->body.size())) {
        sink->tooLarge = true;
        return 0; // makes libcurl stop reading
    }
    sink->body.append(data, static_cast<int>(bytes));
    return bytes;
}

void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool appendHeader(HeaderList &list, const QByteArray &line) {
    curl_slist *grown = curl_slist_append(list.get(), line.constData());
    if (!grown)
        return false;
    list.release();
    list.reset(grown);
    return true;
}

bool hasHeader(const QHash<QString, QString> &headers, const QString &name) {
    for (auto it = headers.constBegin(); it != headers.constEnd(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Exactly the given headers go out: libcurl's own Accept, Content-Type and
// Expect (100-continue costs a round trip) are switched off.
bool buildHeaders(const QHash<QString, QString> &headers, HeaderList &list) {
    for (auto it = headers.constBegin(); it != headers.constEnd(); ++it) {
        // "Name;" is how libcurl sends a header with an empty value.
        const QByteArray line = it.value().isEmpty()
                                    ? it.key().toUtf8() + ';'
                                    : it.key().toUtf8() + ": " + it.value().toUtf8();
        if (!appendHeader(list, line))
            return false;
    }
    for (const char *name : {"Accept", "Content-Type"}) {
        if (!hasHeader(headers, QLatin1String(name)) && !appendHeader(list, QByteArray(name) + ':'))
            return false;
    }
    return appendHeader(list, "Expect:");
}

bool isTlsFailure(CURLcode code) {
    switch (code) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_USE_SSL_FAILED:
        return true;
    default:
        return false;
    }
}

// libcurl refuses a header line longer than it holds (100 KiB) before the
// line reaches watchHeader: with "out of memory" up to 8.5 (Debian 12's
// 7.88), with "too large" from 8.6 on (Debian 13's 8.14), which also ends a
// head over 300 KiB of its own accord.
bool isReplyTooLargeForCurl(CURLcode code) {
#if LIBCURL_VERSION_NUM >= 0x080600
    if (code == CURLE_TOO_LARGE)
        return true;
#endif
    return code == CURLE_FILESIZE_EXCEEDED || code == CURLE_OUT_OF_MEMORY;
}

Failure failureOf(CURLcode code, bool replyTooLarge, bool conflictingLength) {
    if (replyTooLarge || isReplyTooLargeForCurl(code))
        return Failure::ReplyTooLarge;
    // Only http and https are sent at all, so an unsupported protocol is the
    // reply's: no HTTP status line came back.
    if (conflictingLength || code == CURLE_UNSUPPORTED_PROTOCOL || code == CURLE_WEIRD_SERVER_REPLY)
        return Failure::IncorrectReply;
    if (code == CURLE_OPERATION_TIMEDOUT)
        return Failure::Timeout;
    if (isTlsFailure(code))
        return Failure::Tls;
    if (code == CURLE_URL_MALFORMAT)
        return Failure::InvalidUrl;
    return Failure::Connection;
}

void setTransportOptions(CURL *handle, long timeoutMs, bool tls) {
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(handle, CURLOPT_TCP_NODELAY, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxReplyBytes));
    // A host may trust its own CA bundle; verification itself stays on.
    // Plain HTTP has nothing to verify, so it skips the lookup of the file.
    if (!tls)
        return;
    const QString caBundle = qEnvironmentVariable("SSL_CERT_FILE");
    if (!caBundle.isEmpty() && QFileInfo(caBundle).isFile())
        curl_easy_setopt(handle, CURLOPT_CAINFO, caBundle.toLocal8Bit().constData());
}

void setVerb(CURL *handle, const ExchangeRequest &request) {
    if (request.body) {
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body->size()));
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body->constData());
    } else {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    }
    if (request.verb != "GET" && request.verb != "POST")
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.verb.constData());
}

} // namespace

ExchangeResult runExchange(const ExchangeRequest &request) {
    ExchangeResult result;
    initialiseCurlOnce();
    Handle handle(curl_easy_init());
    HeaderList headers;
    if (!handle || !buildHeaders(request.headers, headers)) {
        result.failure = Failure::Connection;
        return result;
    }

    ReplySink sink;
    HeadWatch head;
    curl_easy_setopt(handle.get(), CURLOPT_URL, request.url.constData());
    setTransportOptions(handle.get(), request.timeoutMs, request.url.startsWith("https:"));
    setVerb(handle.get(), request);
    curl_easy_setopt(handle.get(), CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, collectReply);
    curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(handle.get(), CURLOPT_HEADERFUNCTION, watchHeader);
    curl_easy_setopt(handle.get(), CURLOPT_HEADERDATA, &head);

    const CURLcode code = curl_easy_perform(handle.get());
    long status = 0;
    curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &status);
    result.httpStatus = static_cast<int>(status);

    if (code != CURLE_OK) {
        result.failure = failureOf(code, sink.tooLarge || head.tooLarge, head.conflicting);
        return result;
    }
    if (status < 200 || status > 299)
        result.failure = Failure::HttpStatus;
    result.body = sink.body;
    return result;
}

} // namespace network
