#pragma once
// A local HTTPS server for the HTTPS client tests, with its own test
// certificate authority made at start: the server's certificate (for
// "localhost" and 127.0.0.1) is signed by that CA, whose certificate is
// written to caFile() for the client to trust.
//
// It serves one scripted answer per connection, on a thread of its own, and
// records each request it read.
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace brindle::testing {

class HttpsTestServer {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        int delayMs = 0;          // wait this long before answering
        bool hangUp = false;      // close the connection without answering
    };
    struct Request {
        QByteArray method;
        QByteArray path;
        QByteArray headers;       // the header lines as received
        QByteArray body;
    };

    explicit HttpsTestServer(std::deque<Answer> answers) : answers_(std::move(answers)) { start(); }
    // Every request answered by respond, on the server's thread.
    explicit HttpsTestServer(std::function<Answer(const Request&)> respond) : respond_(std::move(respond)) { start(); }

    ~HttpsTestServer()
    {
        stop_ = true;
        thread_.join();
        ::close(listen_);
        SSL_CTX_free(ctx_);
    }

    QString url(const QString& path) const { return QStringLiteral("https://localhost:%1%2").arg(port_).arg(path); }
    QString caFile() const { return dir_.filePath(QStringLiteral("ca.pem")); }
    std::vector<Request> requests() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    void start()
    {
        // A client that gave up closes its end; writing to it must not end
        // the test program.
        std::signal(SIGPIPE, SIG_IGN);
        makeCertificates();
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listen_, 4);
        socklen_t len = sizeof addr;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { serve(); });
    }

public:
    // An address on which nothing listens.
    static QString closedUrl()
    {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
        ::close(s);
        return QStringLiteral("https://localhost:%1/POS/").arg(ntohs(addr.sin_port));
    }

private:
    static void extension(X509* cert, X509* issuer, int nid, const char* value)
    {
        X509V3_CTX ctx;
        X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }

    static X509* certificate(EVP_PKEY* key, const char* cn, long serial, X509* issuer, EVP_PKEY* issuerKey)
    {
        X509* cert = X509_new();
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn), -1, -1, 0);
        X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
        X509* signer = issuer ? issuer : cert;
        if (!issuer) {
            extension(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
            extension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        } else {
            extension(cert, signer, NID_basic_constraints, "CA:FALSE");
            extension(cert, signer, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
            extension(cert, signer, NID_ext_key_usage, "serverAuth");
        }
        extension(cert, signer, NID_subject_key_identifier, "hash");
        X509_sign(cert, issuerKey ? issuerKey : key, EVP_sha256());
        return cert;
    }

    void makeCertificates()
    {
        EVP_PKEY* caKey = EVP_EC_gen("P-256");
        X509* ca = certificate(caKey, "Brindle Test CA", 1, nullptr, nullptr);
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* cert = certificate(key, "localhost", 2, ca, caKey);
        FILE* f = std::fopen(QFile::encodeName(caFile()).constData(), "w");
        PEM_write_X509(f, ca);
        std::fclose(f);
        ctx_ = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(ctx_, cert);
        SSL_CTX_use_PrivateKey(ctx_, key);
        X509_free(cert);
        X509_free(ca);
        EVP_PKEY_free(key);
        EVP_PKEY_free(caKey);
    }

    void serve()
    {
        while (!stop_) {
            pollfd p{listen_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int client = ::accept(listen_, nullptr, nullptr);
            if (client < 0)
                continue;
            SSL* ssl = SSL_new(ctx_);
            SSL_set_fd(ssl, client);
            if (SSL_accept(ssl) == 1)
                answer(ssl);
            SSL_shutdown(ssl);
            SSL_free(ssl);
            ::close(client);
        }
    }

    void answer(SSL* ssl)
    {
        QByteArray in;
        char buf[4096];
        qsizetype headerEnd = -1;
        qsizetype length = 0;
        while (true) {
            if (headerEnd < 0 && (headerEnd = in.indexOf("\r\n\r\n")) >= 0) {
                const QByteArray head = in.left(headerEnd).toLower();
                const qsizetype at = head.indexOf("content-length:");
                if (at >= 0)
                    length = head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
            }
            if (headerEnd >= 0 && in.size() >= headerEnd + 4 + length)
                break;
            const int n = SSL_read(ssl, buf, sizeof buf);
            if (n <= 0)
                return;
            in.append(buf, n);
        }
        Request r;
        const QByteArray firstLine = in.left(in.indexOf("\r\n"));
        const QList<QByteArray> parts = firstLine.split(' ');
        r.method = parts.value(0);
        r.path = parts.value(1);
        r.headers = in.left(headerEnd);
        r.body = in.mid(headerEnd + 4, length);
        Answer a;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(r);
            if (!answers_.empty()) {
                a = answers_.front();
                answers_.pop_front();
            }
        }
        if (respond_)
            a = respond_(r);
        if (a.hangUp)
            return;
        if (a.delayMs > 0) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(a.delayMs);
            while (!stop_ && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) + " Status\r\nContent-Type: application/json\r\n"
                               "Content-Length: " + QByteArray::number(a.body.size()) +
                               "\r\nConnection: close\r\n\r\n" + a.body;
        SSL_write(ssl, out.constData(), int(out.size()));
    }

    QTemporaryDir dir_;
    SSL_CTX* ctx_ = nullptr;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::deque<Answer> answers_;
    std::function<Answer(const Request&)> respond_;
    std::vector<Request> requests_;
};

} // namespace brindle::testing
