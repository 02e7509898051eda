// The HTTPS client and the cloud terminal pairing exchange against a local
// HTTPS server with its own test certificate authority.
#include "payment/EftposProvider.h"
#include "payment/HttpsClient.h"

#include "https_test_server.h"
#include "platform/Paths.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::payment;
using brindle::testing::HttpsTestServer;

namespace {

const QString kForm = QStringLiteral("application/x-www-form-urlencoded; charset=utf-8");

// The time limit, where it is not what a test is about, is one a busy
// machine never reaches (the handshake and the system's trust store can
// take seconds there).
HttpsReply put(const HttpsTestServer& server, const QString& caFile, int timeoutMs = 120000)
{
    HttpsClient client;
    client.caFile = caFile;
    client.timeoutMs = timeoutMs;
    return client.send({QStringLiteral("PUT"), server.url("/POS/Pairing/123"), "a=1&b=2", kForm});
}

// A lane whose brindle.ini names the test CA, for the provider's pairing.
struct Lane {
    explicit Lane(const QString& caFile)
    {
        QDir().mkpath(dir.filePath("program"));
        QFile ini(dir.filePath("program/brindle.ini"));
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[SmartConnect]\r\nCAFile=" + caFile.toUtf8() + "\r\n");
        ini.close();
        paths = std::make_unique<platform::Paths>(dir.filePath("program"), dir.filePath("data"));
        platform::setPaths(paths.get());
    }
    ~Lane() { platform::setPaths(nullptr); }
    QTemporaryDir dir;
    std::unique_ptr<platform::Paths> paths;
};

} // namespace

TEST(HttpsClient, SendsTheRequestAndReadsTheReply)
{
    HttpsTestServer server({{200, R"({"result":"success"})"}});
    const HttpsReply r = put(server, server.caFile());
    EXPECT_TRUE(r.ok) << r.errorKind.toStdString() << " " << r.errorText.toStdString();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, R"({"result":"success"})");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "PUT");
    EXPECT_EQ(requests[0].path, "/POS/Pairing/123");
    EXPECT_EQ(requests[0].body, "a=1&b=2");
    EXPECT_TRUE(requests[0].headers.toLower().contains("content-type: application/x-www-form-urlencoded; charset=utf-8"));
}

TEST(HttpsClient, ErrorStatusIsAFailureOfKindHttp)
{
    HttpsTestServer server({{404, "not here"}});
    const HttpsReply r = put(server, server.caFile());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.errorKind, "HTTP");
    EXPECT_EQ(r.errorText, "the service answered with status 404");
}

// The certificate is checked: a server the lane's CAs do not vouch for is refused.
TEST(HttpsClient, UntrustedServerIsRefused)
{
    HttpsTestServer server({{200, "{}"}});
    const HttpsReply r = put(server, QString());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorKind, "TLS");
}

TEST(HttpsClient, NoConnection)
{
    HttpsClient client;
    const HttpsReply r = client.send({QStringLiteral("PUT"), HttpsTestServer::closedUrl() + "Pairing/1", "x", kForm});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorKind, "Connection");
    EXPECT_FALSE(r.errorText.isEmpty());
}

TEST(HttpsClient, SlowServerRunsIntoTheTimeLimit)
{
    HttpsTestServer server({{200, "{}", 5000}});
    const HttpsReply r = put(server, server.caFile(), 300);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorKind, "Timeout");
}

TEST(HttpsClient, PlainHttpIsNotFollowed)
{
    HttpsClient client;
    const HttpsReply r = client.send({QStringLiteral("PUT"), QStringLiteral("http://localhost:1/"), "x", kForm});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 0);
}

struct PairingCase {
    const char* name;
    HttpsTestServer::Answer answer;
    bool exchanged;
    QByteArray body;
    QString errorKind;
};

class CloudPairing : public ::testing::TestWithParam<PairingCase> {};

TEST_P(CloudPairing, ProviderPairsThroughTheHttpsClient)
{
    const PairingCase& c = GetParam();
    HttpsTestServer server({c.answer});
    Lane lane(server.caFile());
    UnavailableEftposProvider provider;
    const PairingReply r = provider.PairTerminal(server.url("/POS/Pairing/AB12"), "POSRegisterId=1");
    EXPECT_EQ(r.exchanged, c.exchanged) << r.errorText.toStdString();
    EXPECT_EQ(r.body, c.body);
    EXPECT_EQ(r.errorKind, c.errorKind);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].method, "PUT");
    EXPECT_EQ(server.requests()[0].path, "/POS/Pairing/AB12");
}

INSTANTIATE_TEST_SUITE_P(
    Replies, CloudPairing,
    ::testing::Values(PairingCase{"Success", {200, R"({"result":"success"})"}, true, R"({"result":"success"})", ""},
                      PairingCase{"Failed", {200, R"({"result":"failed"})"}, true, R"({"result":"failed"})", ""},
                      PairingCase{"NotJson", {200, "<html>oops</html>"}, true, "<html>oops</html>", ""},
                      PairingCase{"Empty", {200, ""}, true, "", ""},
                      PairingCase{"HttpError", {500, "boom"}, false, "boom", "HTTP"}),
    [](const auto& info) { return std::string(info.param.name); });
