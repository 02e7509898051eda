#pragma once
// The one HTTPS client of the program (libcurl), for the cloud EFTPOS
// service: the terminal pairing of the settings form and the SmartConnect
// exchanges.
//
//   HttpsClient client;
//   client.caFile = config.caFile;              // optional extra CA
//   HttpsReply r = client.send({"PUT", url, body, "application/x-www-form-urlencoded; charset=utf-8"});
//   if (!r.ok) show(r.errorKind + " " + r.errorText);
//
// The server's certificate is always verified, against the system's
// certificate store and, when caFile names one, that extra CA file too; the
// host name must match.  Only https addresses are followed.
//
// Time limits: connecting may take connectTimeoutMs (30 s unless set) and
// the whole exchange timeoutMs (180 s unless set, the cloud service's own
// wait); the call blocks until the reply or the failure.  A client run on
// a worker thread (HttpsExchange.h) is stopped within 50 ms by setting
// *cancel, which ends the call with errorKind "Cancelled".
#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>

namespace brindle::payment {

struct HttpsRequest {
    QString method = QStringLiteral("GET");
    QString url;
    QByteArray body;
    QString contentType;   // sent when not empty
};

struct HttpsReply {
    bool ok = false;       // a reply with a 2xx status came back
    int status = 0;        // the HTTP status, 0 when there was no reply
    QByteArray body;       // the reply body (also for an error status)
    QString errorKind;     // when not ok: "Connection", "Timeout", "TLS", "HTTP" or "Network"
    QString errorText;     // the failure in words
};

class HttpsClient {
public:
    QString caFile;
    int connectTimeoutMs = 30000;
    int timeoutMs = 180000;
    std::shared_ptr<std::atomic<bool>> cancel;

    HttpsReply send(const HttpsRequest& request) const;
};

} // namespace brindle::payment
