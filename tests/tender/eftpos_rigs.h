#pragma once
// The simulated terminals and services of the network providers, one rig
// each, over the real transport: DPS XML and NITRO and SmartLink frames on
// loopback TCP, the NZ EFTPOS client as a separate process on an exchange
// folder, SmartConnect through HTTPS with a test CA.  A rig sets the lane's
// settings for its provider, scripts the answer to the card request and
// counts the card requests the terminal received.
//
//   auto rig = makeRig("Nitro");
//   rig->prepare(lane, Answer::Silent);
//   auto s = lane.screen(rig->eftProv(), rig->ocxLoc(), rig->merchId());
#include "eftpos_lane_fixture.h"
#include "payment/nzeftpos/NzEftposLinks.h"
#include "tender/EftposTender.h"

#include "../payment/https_test_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace brindle::testing::eftpos_rigs {

using brindle::payment::EftposTender;
using brindle::payment::kTerminalGiveUpMs;
namespace EftposText = brindle::payment::EftposText;
namespace nzeftpos = brindle::payment::nzeftpos;

enum class Answer { Approve, Decline, Silent, Garbled, Duplicate };

using LinkLane = brindle::testing::EftposLane;

// A simulated terminal of one provider.
struct Rig {
    virtual ~Rig() = default;
    virtual QString eftProv() const = 0;
    virtual int intervalMs() const = 0;
    virtual bool hasReversal() const = 0;
    virtual bool hasLastTransaction() const = 0;
    // Set before the screen is made: settings, and the answer to the
    // card request.
    virtual void prepare(LinkLane& lane, Answer answer) = 0;
    virtual QString ocxLoc() const = 0;
    virtual QString merchId() const { return {}; }
    // Card requests the terminal has received.
    virtual int cardRequests() const = 0;
    // Waits until the terminal holds the request (it has been sent).
    virtual bool waitForRequest(LinkLane& lane) = 0;
    // Waits until the terminal's whole reply to the card request is where
    // the lane reads it, so the lane's next poll takes all of it.
    virtual bool waitForReply(LinkLane& lane) = 0;
    // The terminal answers now (a late answer).
    virtual void answerNow(bool approved) = 0;
    // The link is lost while the terminal holds the request; a
    // last-transaction query is then answered with an approval, of this
    // docket or of the one before.
    virtual void loseLink(LinkLane& lane, bool thisDocket) = 0;
    // The last-transaction answer names the docket it is for (DPS TxnRef).
    virtual bool answerNamesDocket() const { return false; }
    // The terminal's answer to a reversal request.
    virtual void reversalAnswer(bool approved) = 0;
    // The give-up the screen shows, and after how long.
    virtual qint64 giveUpMs() const { return kTerminalGiveUpMs; }
    virtual QString giveUpText() const { return EftposText::ResultUnknown1; }
};

// ---- TCP terminals ----

struct TcpRig : Rig {
    explicit TcpRig(TcpTerminal::Framing f) : terminal(f)
    {
        terminal.respond = [this](const QByteArray& request) { return reply(request); };
    }
    virtual bool isCardRequest(const QByteArray& r) const = 0;
    virtual bool isQuery(const QByteArray& r) const = 0;
    virtual bool isReversal(const QByteArray& r) const = 0;
    virtual QByteArray approval() const = 0;
    virtual QByteArray decline() const = 0;
    virtual QList<QByteArray> garbage() const = 0;

    QByteArray reply(const QByteArray& request)
    {
        if (isReversal(request))
            return reversalOk ? (*reversalOk ? approval() : decline()) : QByteArray();
        if (isQuery(request))
            return queryAnswer ? lastTransaction(*queryAnswer) + queryTail() : QByteArray();
        if (!isCardRequest(request))
            return {};
        switch (answer) {
        case Answer::Approve: return approval();
        case Answer::Decline: return decline();
        case Answer::Duplicate: return approval() + approval();
        case Answer::Garbled: {
            QByteArray all;
            for (const QByteArray& g : garbage())
                all += g;
            return all;
        }
        case Answer::Silent: return {};
        }
        return {};
    }
    virtual QByteArray queryTail() const { return {}; }
    // The approval of the last transaction, of this docket or the one before.
    virtual QByteArray lastTransaction(bool) const { return approval(); }

    void prepare(LinkLane&, Answer a) override { answer = a; }
    int cardRequests() const override
    {
        int n = 0;
        for (const QByteArray& r : terminal.requests)
            n += isCardRequest(r) ? 1 : 0;
        return n;
    }
    bool waitForRequest(LinkLane&) override { return pumpUntil([this] { return cardRequests() > 0; }); }
    // Written back in this thread as the request came: only its way
    // onto the loopback link is waited for.
    bool waitForReply(LinkLane&) override { return pumpUntil([this] { return terminal.flushed(); }); }
    void answerNow(bool approved) override { terminal.send(approved ? approval() : decline()); }
    void loseLink(LinkLane&, bool thisDocket) override
    {
        queryAnswer = thisDocket;
        terminal.dropClient();
    }
    void reversalAnswer(bool approved) override { reversalOk = approved; }

    TcpTerminal terminal;
    Answer answer = Answer::Silent;
    std::optional<bool> queryAnswer;
    std::optional<bool> reversalOk;
};

struct DpsRig : TcpRig {
    DpsRig() : TcpRig(TcpTerminal::Framing::DpsXml) {}
    QString eftProv() const override { return "Payment Express"; }
    int intervalMs() const override { return 1000; }
    bool hasReversal() const override { return true; }
    bool hasLastTransaction() const override { return true; }
    void prepare(LinkLane& lane, Answer a) override
    {
        TcpRig::prepare(lane, a);
        config = brindle::testing::writeDpsConfig(lane.programDir, terminal.port());
        slipNo = lane.slipNo;
    }
    QString ocxLoc() const override { return config; }
    QString merchId() const override { return "LANE1"; }
    bool isCardRequest(const QByteArray& r) const override
    {
        return r.contains("type=\"Transaction\"") && r.contains("<TxnType>Purchase");
    }
    bool isQuery(const QByteArray& r) const override { return r.contains("type=\"LastReceipt\""); }
    bool isReversal(const QByteArray& r) const override { return r.contains("<TxnType>Refund"); }
    QByteArray approval() const override { return brindle::testing::dpsResult("ACCEPTED", "00", "1"); }
    QByteArray decline() const override { return brindle::testing::dpsResult("DECLINED", "76", "0"); }
    bool answerNamesDocket() const override { return true; }
    QByteArray lastTransaction(bool thisDocket) const override
    {
        return brindle::testing::dpsResult("ACCEPTED", "00", "1", QString::number(slipNo - (thisDocket ? 0 : 1)));
    }
    QList<QByteArray> garbage() const override
    {
        return {"<Message><ResponseText>ACCEPTED</Response></Message>",
                "<!DOCTYPE Message [<!ENTITY a \"ACCEPTED\">]><Message><ResponseText>&a;</ResponseText>"
                "<Authorized>1</Authorized></Message>",
                "\x01\xff</Message>"};
    }
    qint64 giveUpMs() const override { return 1001 * 1000; }
    QString giveUpText() const override { return "Problem with DPS client."; }
    QString config;
    double slipNo = 0;
};

struct NitroRig : TcpRig {
    NitroRig() : TcpRig(TcpTerminal::Framing::Nitro) {}
    QString eftProv() const override { return "NITRO"; }
    int intervalMs() const override { return 1000; }
    bool hasReversal() const override { return true; }
    bool hasLastTransaction() const override { return true; }
    void prepare(LinkLane& lane, Answer a) override
    {
        TcpRig::prepare(lane, a);
        config = brindle::testing::writeNitroConfig(lane.programDir);
    }
    QString ocxLoc() const override { return config; }
    QString merchId() const override { return QString::number(terminal.port()); }
    bool isCardRequest(const QByteArray& r) const override { return r.startsWith("M0") && r.at(4) != 'R'; }
    bool isQuery(const QByteArray& r) const override { return r.startsWith("N"); }
    bool isReversal(const QByteArray& r) const override { return r.startsWith("M0") && r.at(4) == 'R'; }
    QByteArray approval() const override { return brindle::testing::nitroResult('1', "00", "APPROVED"); }
    QByteArray decline() const override { return brindle::testing::nitroResult('0', "05", "DECLINED"); }
    QByteArray queryTail() const override { return brindle::testing::nitroFrame("N01X0"); }
    QList<QByteArray> garbage() const override
    {
        return {"#12AB" + QByteArray("M01") + "00APPROVED", "#9999M0100APPROVED", "#0003", "garbage"};
    }
    QString config;
};

struct SmartLinkRig : TcpRig {
    SmartLinkRig() : TcpRig(TcpTerminal::Framing::SmartLink) {}
    QString eftProv() const override { return "SmartLink"; }
    int intervalMs() const override { return 500; }
    bool hasReversal() const override { return false; }
    bool hasLastTransaction() const override { return false; }
    QString ocxLoc() const override { return "127.0.0.1"; }
    QString merchId() const override { return QString::number(terminal.port()); }
    bool isCardRequest(const QByteArray& r) const override { return r.contains("Function=\"Card."); }
    bool isQuery(const QByteArray&) const override { return false; }
    bool isReversal(const QByteArray&) const override { return false; }
    QByteArray approval() const override { return brindle::testing::smartLinkReply("Purchase", "OK", "OK-ACCEPTED"); }
    QByteArray decline() const override { return brindle::testing::smartLinkReply("Purchase", "OK", "DECLINED"); }
    QList<QByteArray> garbage() const override
    {
        return {"PIPC16\rABCDEFGH\rPurchase,OK,\"OK-ACCEPTED\",1", "PIPC16\r99999999\r"};
    }
};

// ---- NZ EFTPOS: the client is another process ----

struct NzRig : Rig {
    QString eftProv() const override { return "NZEFTPOS"; }
    int intervalMs() const override { return 150; }
    bool hasReversal() const override { return true; }
    bool hasLastTransaction() const override { return true; }
    void prepare(LinkLane& lane, Answer a) override
    {
        folder = lane.root.path() + "/exchange";
        QDir().mkpath(folder);
        script.receipt = "CARD RECEIPT\nPURCHASE $10.00\n";
        switch (a) {
        case Answer::Approve: break;
        case Answer::Decline: script.eCode = "51", script.eSuccess = '0'; break;
        case Answer::Silent: script.behaviour = NzScript::Behaviour::TakeAndHang; break;
        case Answer::Garbled: script.behaviour = NzScript::Behaviour::HalfWrite; break;
        case Answer::Duplicate: script.duplicateAnswer = true; break;
        }
        held = a == Answer::Silent;
        if (!held)
            client = std::make_unique<NzEftposClient>(folder, script);
    }
    QString ocxLoc() const override { return folder + "/"; }
    int cardRequests() const override
    {
        int n = 0;
        if (client)
            for (const QByteArray& r : client->taken())
                n += r.startsWith('E') && r.mid(18, 1) == "P" ? 1 : 0;
        return n + takenBefore;
    }
    bool waitForRequest(LinkLane& lane) override
    {
        if (held) {
            client = std::make_unique<NzEftposClient>(folder, script);
            held = false;
        }
        return pumpUntil([&] {
            lane.step(0);
            return cardRequests() > 0 || QFileInfo::exists(folder + "/TXN.BSY");
        });
    }
    // The client process writes its reply in its own time (under load, long
    // after it took the request): its mark that it has is waited for.
    bool waitForReply(LinkLane&) override
    {
        return pumpUntil([this] { return client && client->hasReplied(); });
    }
    void answerNow(bool approved) override
    {
        QFile f(folder + "/TXN.OUT");
        f.open(QIODevice::WriteOnly);
        f.write(brindle::testing::nzAnswerE(approved ? '1' : '0', approved ? "00" : "51", approved ? "ACCEPTED" : "DECLINED"));
        f.close();
        QFile::remove(folder + "/TXN.BSY");
    }
    void loseLink(LinkLane&, bool) override
    {
        takenBefore = cardRequests();
        client->kill();
        client.reset();
        // The client comes back and answers the last-transaction query:
        // completed (it cannot say which docket's).
        NzScript again = script;
        again.behaviour = NzScript::Behaviour::Answer;
        again.tSuccess = '1';
        restart = again;
    }
    void reversalAnswer(bool approved) override
    {
        // The hanging client is replaced by one that answers the reversal.
        if (client)
            client->kill();
        NzScript s = script;
        s.behaviour = NzScript::Behaviour::Answer;
        s.eCode = approved ? "00" : "51";
        s.eSuccess = approved ? '1' : '0';
        s.receipt.clear();
        client = std::make_unique<NzEftposClient>(folder, s);
    }
    qint64 giveUpMs() const override { return nzeftpos::kAnswerLimitMs + nzeftpos::kRecoveryLimitMs + 1000; }
    QString giveUpText() const override { return EftposText::ResultUnknown1; }

    QString folder;
    NzScript script;
    std::unique_ptr<NzEftposClient> client;
    std::optional<NzScript> restart;
    bool held = false;
    int takenBefore = 0;
};

// ---- SmartConnect: HTTPS with a test CA ----

struct SmartConnectRig : Rig {
    QString eftProv() const override { return "SmartConnect"; }
    int intervalMs() const override { return 1000; }
    bool hasReversal() const override { return false; }
    bool hasLastTransaction() const override { return false; }
    void prepare(LinkLane& lane, Answer a) override
    {
        QByteArray body = R"({"data":{"TransactionResult":"OK-ACCEPTED"}})";
        int delay = 0;
        switch (a) {
        case Answer::Approve: case Answer::Duplicate: break;
        case Answer::Decline: body = R"({"data":{"TransactionResult":"OK-DECLINED"}})"; break;
        case Answer::Silent: delay = 600000; break;
        case Answer::Garbled: body = "<html>Bad gateway</html>"; break;
        }
        serve(lane, body, delay);
    }
    // The service answers the card request with body after delayMs; the
    // lane trusts its test CA.
    void serve(LinkLane& lane, const QByteArray& body, int delayMs)
    {
        server = std::make_unique<HttpsTestServer>(std::deque<HttpsTestServer::Answer>{{200, body, delayMs}});
        QFile ini(lane.programDir + "/brindle.ini");
        ini.open(QIODevice::WriteOnly);
        ini.write("[SmartConnect]\r\nCAFile=" + server->caFile().toUtf8() + "\r\n");
    }
    QString ocxLoc() const override { return server->url("/POS/"); }
    int cardRequests() const override
    {
        int n = 0;
        for (const auto& r : server->requests())
            n += r.body.contains("TransactionType=Card.") ? 1 : 0;
        return n;
    }
    bool waitForRequest(LinkLane&) override { return pumpUntil([this] { return cardRequests() > 0; }); }
    // Its reply is read on the service's thread: the tests wait for the
    // screen to have taken it instead.
    bool waitForReply(LinkLane&) override { return false; }
    void answerNow(bool) override {}
    void loseLink(LinkLane&, bool) override {}
    void reversalAnswer(bool) override {}
    std::unique_ptr<HttpsTestServer> server;
};

inline std::unique_ptr<Rig> makeRig(const std::string& name)
{
    if (name == "Dps")
        return std::make_unique<DpsRig>();
    if (name == "Nitro")
        return std::make_unique<NitroRig>();
    if (name == "SmartLink")
        return std::make_unique<SmartLinkRig>();
    if (name == "NzEftpos")
        return std::make_unique<NzRig>();
    return std::make_unique<SmartConnectRig>();
}

} // namespace brindle::testing::eftpos_rigs
