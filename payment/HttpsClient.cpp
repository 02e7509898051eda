/*
 * Runs one HTTPS request to its end on the calling thread and turns the outcome into a reply
 * record. send() sets up a libcurl handle, drives it in short steps so that the shared cancel flag
 * is seen, then sorts the result: cancelled, failed on the way, or answered with an HTTP status. A
 * callback gathers the body as it arrives, and libcurl's many error codes are reduced to a few
 * kinds for the caller.
 */
#include "payment/HttpsClient.h"

#include <curl/curl.h>

#include <QFile>
#include <QFileInfo>

#include <memory>
#include <mutex>

namespace brindle::payment {

namespace {

// libcurl may call this several times for one reply, so it appends. Returning a different number
// than was offered would make libcurl abort with a write error: for size 1 and count 1500 it must
// return 1500.
size_t appendBody(char* data, size_t size, size_t count, void* target)
{
    static_cast<QByteArray*>(target)->append(data, qsizetype(size * count));
    return size * count;
}

QString kindOf(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("Connection");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("Timeout");
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CIPHER:
        return QStringLiteral("TLS");
    default:
        return QStringLiteral("Network");
    }
}

// The system's hashed certificate folder, used beside an extra CA file
// (which on its own would replace the system's store).
const char* const kSystemCertFolder = "/etc/ssl/certs";

} // namespace

HttpsReply HttpsClient::send(const HttpsRequest& request) const
{
    static std::once_flag init;
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    HttpsReply reply;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        reply.errorKind = QStringLiteral("Network");
        reply.errorText = QStringLiteral("the HTTPS client could not start");
        return reply;
    }
    CURL* c = curl.get();
    const QByteArray url = request.url.toUtf8();
    const QByteArray method = request.method.toUtf8();
    const QByteArray ca = caFile.isEmpty() ? QByteArray() : QFile::encodeName(caFile);
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.constData());
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
        if (QFileInfo(QString::fromLatin1(kSystemCertFolder)).isDir())
            curl_easy_setopt(c, CURLOPT_CAPATH, kSystemCertFolder);
    }
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(connectTimeoutMs));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(timeoutMs));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &appendBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &reply.body);
    // A PUT with an empty body takes this path too and so sends an explicit length of 0. libcurl
    // does not copy POSTFIELDS, so request.body must stay unchanged until the transfer ends.
    if (!request.body.isEmpty() || request.method != QLatin1String("GET")) {
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.constData());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    }
    curl_slist* headers = nullptr;
    if (!request.contentType.isEmpty())
        headers = curl_slist_append(headers, ("Content-Type: " + request.contentType.toUtf8()).constData());
    // A header without a value is removed: libcurl would otherwise ask for a go-ahead before a
    // larger body and wait for it.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);

    // Driven through a multi handle so that a cancel is seen between waits.
    CURLcode code = CURLE_OK;
    CURLM* multi = curl_multi_init();
    curl_multi_add_handle(multi, c);
    int running = 1;
    bool cancelled = false;
    while (running) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        // Tested before the cancel flag, so a transfer that has already finished keeps its result.
        if (!running)
            break;
        if (cancel && cancel->load()) {
            cancelled = true;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, 50, nullptr);
    }
    // The transfer's own result comes through the message queue and must be read before the handle
    // is removed, which discards its messages.
    if (!running) {
        int queued = 0;
        while (CURLMsg* m = curl_multi_info_read(multi, &queued))
            if (m->msg == CURLMSG_DONE)
                code = m->data.result;
    }
    curl_multi_remove_handle(multi, c);
    curl_multi_cleanup(multi);
    curl_slist_free_all(headers);
    if (cancelled) {
        reply.body.clear();
        reply.errorKind = QStringLiteral("Cancelled");
        reply.errorText = QStringLiteral("the exchange was given up");
        return reply;
    }
    if (code != CURLE_OK) {
        reply.body.clear();
        reply.errorKind = kindOf(code);
        // The buffer starts zeroed, so an empty one means libcurl left no detail and the general
        // text for the code is used.
        reply.errorText = QString::fromUtf8(error[0] ? error : curl_easy_strerror(code));
        return reply;
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    reply.status = int(status);
    // Redirects are not followed, so a 302 ends as kind HTTP with status 302 and its body kept.
    reply.ok = status >= 200 && status < 300;
    if (!reply.ok) {
        reply.errorKind = QStringLiteral("HTTP");
        reply.errorText = QStringLiteral("the service answered with status %1").arg(status);
    }
    return reply;
}

} // namespace brindle::payment
