#pragma once
// The network providers' simulated terminals for the card scenario tables,
// each keeping its own account of what it charged: DPS XML, NITRO and
// SmartLink frames on loopback TCP, the NZ EFTPOS exchange folder with its
// client as a process of its own, SmartConnect through HTTPS.  The account
// says how each card request is answered (approved, declined, held without
// a result) and what the card was charged, with its sign (a refund or a
// reversal gives back).  And the cashier, who answers the lane's question
// on a request held without a result from what the terminal shows.
//
//   auto t = terminalOf("Nitro");
//   t->prepare({root, programDir, slipNo});   // before the lane reads its settings
//   t->account.mode = Account::Mode::Silent;
#include "eftpos_rigs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace brindle::testing::net_terminals {

using namespace brindle::testing::eftpos_rigs;
using brindle::testing::HttpsTestServer;
using brindle::testing::NzEftposClient;
using brindle::testing::NzScript;
using RigAnswer = brindle::testing::eftpos_rigs::Answer;

// Where a terminal's files go: the lane's folder, its program folder, and
// the docket the lane sends for.
struct Place {
    QString root;
    QString programDir;
    double slipNo = 0;
};

// The number pattern's first group catches in text: dollars and cents
// ("12.30") or cents ("1230"), as cents.
inline qint64 centsIn(const QByteArray& text, const QString& pattern, bool dollars)
{
    const auto m = QRegularExpression(pattern).match(QString::fromLatin1(text));
    if (!m.hasMatch())
        return 0;
    return dollars ? std::llround(m.captured(1).toDouble() * 100) : m.captured(1).toLongLong();
}

// ---- the terminal's account ----

// What a terminal does with a card request, and what it charged.  Filled
// on the Qt thread for the TCP terminals and the NZ EFTPOS folder, on the
// HTTPS server's thread for SmartConnect: guarded.
struct Account {
    enum class Mode { Approve, Decline, Silent };

    // A card request arrived: amount with its sign (a refund or a reversal
    // gives back).  Returns whether to approve it now, decline it, or hold.
    Mode take(qint64 signedCents)
    {
        std::lock_guard<std::mutex> lock(m);
        ++requests;
        if (!script.empty()) {
            mode = script.front();
            script.pop_front();
        }
        if (held)
            sentWhileHeld = true;
        switch (mode) {
        case Mode::Approve: charged += signedCents; break;
        case Mode::Decline: break;
        case Mode::Silent:
            held = true;
            heldCents = signedCents;
            heldApproved = false;
            break;
        }
        return mode;
    }
    // The request held is approved now (the card is charged).
    void approveHeld()
    {
        std::lock_guard<std::mutex> lock(m);
        if (held && !heldApproved) {
            charged += heldCents;
            heldApproved = true;
        }
        held = false;
    }
    // The terminal gives the request held up, not approved.
    void dropHeld()
    {
        std::lock_guard<std::mutex> lock(m);
        held = false;
        heldApproved = false;
    }
    // The cashier has dealt by hand with the approval the terminal shows
    // for the request held (told its amount): the terminal's screen moves
    // on, showing none.
    void moveOn()
    {
        std::lock_guard<std::mutex> lock(m);
        heldApproved = false;
    }
    bool showsApproved() const
    {
        std::lock_guard<std::mutex> lock(m);
        return heldApproved;
    }
    qint64 chargedCents() const
    {
        std::lock_guard<std::mutex> lock(m);
        return charged;
    }
    int requestCount() const
    {
        std::lock_guard<std::mutex> lock(m);
        return requests;
    }

    mutable std::mutex m;
    Mode mode = Mode::Approve;
    std::deque<Mode> script;   // the modes of the next requests, in turn (the last goes on)
    // SmartConnect: an answer in doubt charges the card or not.
    bool doubtCharges = false;
    qint64 charged = 0;   // cents, + to the shop
    int requests = 0;
    bool held = false;    // a request without a result
    qint64 heldCents = 0;
    bool heldApproved = false;   // the terminal shows the last request held approved
    bool sentWhileHeld = false;  // a request came while one was without a result
};

// ---- one provider's terminal, answering by the account ----

struct Terminal {
    virtual ~Terminal() = default;
    // Set up before the lane reads its settings: the terminal listens, the
    // provider's files are written in the lane's program folder.
    virtual void prepare(const Place& lane) = 0;
    // The request held is given up, not approved, and the lane is told
    // nothing (the terminal shows it; only the cashier can say so).
    virtual void giveUp() { account.dropHeld(); }
    // The request held is approved or given up while the lane is stopped:
    // what the terminal shows, and what it tells a lane that asks.
    virtual void approveWhileStopped() { account.approveHeld(); }
    virtual void declineWhileStopped() { account.dropHeld(); }
    // The request held is approved late: the answer is delivered when the
    // link can carry it.
    virtual void approveLate() = 0;
    // The request held is given up, not approved: said on the link where
    // the provider's terminal says so.
    virtual void declineLate() { account.dropHeld(); }
    // Keeps the peer working while the test pumps events.
    virtual void service() {}
    // The peer has taken and answered (or held) every request sent to it:
    // the lane's clock may move on.
    virtual bool settled() { return true; }

    std::unique_ptr<Rig> rig;
    Account account;
    // The lane still waits on its request's answer (set by the counter):
    // where the peer answers from a thread of its own, the only sign that
    // its answer has crossed.
    std::function<bool()> laneWaiting;
};

struct TcpTerminalOf : Terminal {
    explicit TcpTerminalOf(const std::string& name) { rig = makeRig(name); }
    TcpRig& tcp() { return static_cast<TcpRig&>(*rig); }
    void prepare(const Place&) override
    {
        tcp().answer = RigAnswer::Silent;
        tcp().terminal.respond = [this](const QByteArray& r) -> QByteArray {
            if (tcp().isQuery(r))
                return {};
            const std::optional<qint64> amount = signedCents(r);
            if (!amount)
                return {};
            switch (account.take(*amount)) {
            case Account::Mode::Approve: return tcp().approval();
            case Account::Mode::Decline: return tcp().decline();
            case Account::Mode::Silent: return {};
            }
            return {};
        };
    }
    void approveLate() override
    {
        const bool wasHeld = account.held;
        account.approveHeld();
        if (wasHeld)
            tcp().terminal.send(tcp().approval());
    }
    void declineLate() override
    {
        const bool wasHeld = account.held;
        account.dropHeld();
        if (wasHeld)
            tcp().terminal.send(tcp().decline());
    }
    virtual std::optional<qint64> signedCents(const QByteArray& r) const = 0;
};

struct DpsTerminal : TcpTerminalOf {
    DpsTerminal() : TcpTerminalOf("Dps") {}
    void prepare(const Place& lane) override
    {
        TcpTerminalOf::prepare(lane);
        auto& dps = static_cast<DpsRig&>(*rig);
        dps.config = brindle::testing::writeDpsConfig(lane.programDir, dps.terminal.port());
        dps.slipNo = lane.slipNo;
    }
    std::optional<qint64> signedCents(const QByteArray& r) const override
    {
        if (!r.contains("type=\"Transaction\""))
            return std::nullopt;
        return centsIn(r, "<AmountPurchase>([0-9.]+)<", true) + centsIn(r, "<AmountCashOut>([0-9.]+)<", true)
               - centsIn(r, "<AmountRefund>([0-9.]+)<", true);
    }
};

struct NitroTerminal : TcpTerminalOf {
    NitroTerminal() : TcpTerminalOf("Nitro") {}
    void prepare(const Place& lane) override
    {
        TcpTerminalOf::prepare(lane);
        static_cast<NitroRig&>(*rig).config = brindle::testing::writeNitroConfig(lane.programDir);
    }
    std::optional<qint64> signedCents(const QByteArray& r) const override
    {
        if (!r.startsWith("M0"))
            return std::nullopt;
        const qint64 moved = r.mid(7, 9).toLongLong() + r.mid(16, 9).toLongLong();
        return r.at(4) == 'R' ? -moved : moved;
    }
};

struct SmartLinkTerminal : TcpTerminalOf {
    SmartLinkTerminal() : TcpTerminalOf("SmartLink") {}
    std::optional<qint64> signedCents(const QByteArray& r) const override
    {
        if (!r.contains("Function=\"Card."))
            return std::nullopt;
        const qint64 total = centsIn(r, "Amount\\.Total=\"([0-9]+)\"", false);
        return r.contains("Card.Refund") ? -total : total;
    }
};

// NZ EFTPOS: the client (a process of its own) takes every record and
// marks itself busy; the answers are written here, as the account says.
struct NzTerminal : Terminal {
    NzTerminal() { rig = makeRig("NzEftpos"); }
    NzRig& nz() { return static_cast<NzRig&>(*rig); }
    void prepare(const Place& lane) override
    {
        nz().folder = lane.root + "/exchange";
        QDir().mkpath(nz().folder);
        startClient();
        timer.setInterval(2);
        QObject::connect(&timer, &QTimer::timeout, [this] { service(); });
        timer.start();
    }
    // A client that takes each record and marks itself busy.
    void startClient()
    {
        NzScript hang;
        hang.behaviour = NzScript::Behaviour::TakeAndHang;
        client = std::make_unique<NzEftposClient>(nz().folder, hang);
        handled = 0;
    }
    static std::optional<qint64> signedCents(const QByteArray& r)
    {
        if (!r.startsWith('E'))
            return std::nullopt;
        const qint64 moved = r.mid(19, 12).toLongLong() + r.mid(31, 12).toLongLong();
        return r.mid(18, 1) == "R" ? -moved : moved;
    }
    void answer(const QByteArray& record, bool approved)
    {
        NzScript s;
        s.eSuccess = approved ? '1' : '0';
        s.eCode = approved ? "00" : "51";
        brindle::testing::nzWriteAnswer(nz().folder, brindle::testing::nzAnswerFor(record, s, nz().folder));
    }
    void service() override
    {
        if (!client)
            return;
        const QList<QByteArray> taken = client->taken();
        // A record is answered once the client has marked itself busy with
        // it (its answer takes the mark away).
        if (handled < taken.size() && !QFileInfo::exists(nz().folder + "/TXN.BSY"))
            return;
        for (; handled < taken.size(); ++handled) {
            const QByteArray& r = taken[handled];
            const std::optional<qint64> amount = signedCents(r);
            if (!amount) {
                answer(r, true);   // logon, last transaction: the client is there
                continue;
            }
            switch (account.take(*amount)) {
            case Account::Mode::Approve: answer(r, true); break;
            case Account::Mode::Decline: answer(r, false); break;
            case Account::Mode::Silent: heldRecord = r; break;
            }
        }
    }
    bool settled() override
    {
        service();
        return client && !QFileInfo::exists(nz().folder + "/TXN.INP") && handled == client->taken().size();
    }
    void approveLate() override
    {
        const bool wasHeld = account.held;
        account.approveHeld();
        if (wasHeld)
            answer(heldRecord, true);
    }
    // The client gives the request up (declined): the lane learns it from
    // the answer.
    void declineLate() override
    {
        const bool wasHeld = account.held;
        account.dropHeld();
        if (wasHeld)
            answer(heldRecord, false);
    }
    // The client's answers are left in the folder, lane or no lane.
    void approveWhileStopped() override { approveLate(); }
    void declineWhileStopped() override { declineLate(); }
    // The client stops with the request and its busy mark goes; a client
    // started again takes what comes next.
    void giveUp() override
    {
        account.dropHeld();
        client.reset();
        QFile::remove(nz().folder + "/TXN.BSY");
        startClient();
    }

    std::unique_ptr<NzEftposClient> client;
    qsizetype handled = 0;
    QByteArray heldRecord;
    QTimer timer;
};

// SmartConnect: one post, one answer.  "No result" is an answer the lane
// cannot take as a result (an approval beside a status that puts it in
// doubt): the card was charged when the row approves late, not when the
// cashier lets it go.
struct SmartConnectTerminal : Terminal {
    SmartConnectTerminal() { rig = makeRig("SmartConnect"); }
    void prepare(const Place& lane) override
    {
        auto& sc = static_cast<SmartConnectRig&>(*rig);
        sc.server = std::make_unique<HttpsTestServer>([this](const HttpsTestServer::Request& r) {
            HttpsTestServer::Answer a{200, R"({"data":{"Status":"READY"}})", 0};
            if (!r.body.contains("TransactionType=Card."))
                return a;
            const qint64 total = centsIn(r.body, "AmountTotal=([0-9]+)", false);
            const qint64 amount = r.body.contains("Card.Refund") ? -total : total;
            {
                std::lock_guard<std::mutex> lock(account.m);
                if (!slowAnswersMs.empty()) {
                    a.delayMs = slowAnswersMs.front();
                    slowAnswersMs.pop_front();
                }
            }
            switch (account.take(amount)) {
            case Account::Mode::Approve: a.body = R"({"data":{"TransactionResult":"OK-ACCEPTED"}})"; break;
            case Account::Mode::Decline: a.body = R"({"data":{"TransactionResult":"OK-DECLINED"}})"; break;
            case Account::Mode::Silent:
                a.body = R"({"data":{"TransactionResult":"OK-ACCEPTED","Status":"NOT_LOGGED_ON"}})";
                break;
            }
            return a;
        });
        QFile ini(lane.programDir + "/brindle.ini");
        ini.open(QIODevice::WriteOnly);
        ini.write("[SmartConnect]\r\nCAFile=" + sc.server->caFile().toUtf8() + "\r\n");
    }
    void approveLate() override { account.approveHeld(); }
    // Settled once the lane has the answer to its post: the service answers
    // on its own thread, and the lane's worker hands the answer back later
    // still, however long a loaded machine takes for it.
    bool settled() override { return !laneWaiting || !laneWaiting(); }

    // Real milliseconds the service takes over the next card requests'
    // answers, in turn (guarded by account.m): a terminal on a loaded machine.
    std::deque<int> slowAnswersMs;
};

inline std::unique_ptr<Terminal> terminalOf(const std::string& name)
{
    if (name == "Dps")
        return std::make_unique<DpsTerminal>();
    if (name == "Nitro")
        return std::make_unique<NitroTerminal>();
    if (name == "SmartLink")
        return std::make_unique<SmartLinkTerminal>();
    if (name == "NzEftpos")
        return std::make_unique<NzTerminal>();
    return std::make_unique<SmartConnectTerminal>();
}

// ---- the lane's poll on the fake clock ----

// Steps the lane's poll until done(), at most `ticks` poll ticks, the peer
// served between them and its answers crossing: the lane's clock moves one
// tick at a time, and only once the peer has what was sent.
inline bool runTerminal(FakeClock& clock, Terminal& t, const std::function<bool()>& done, int ticks = 60)
{
    for (int n = 0; n < ticks; ++n) {
        t.service();
        if (pumpUntil(done, 20))
            return true;
        pumpUntil([&] { return t.settled(); });
        clock.advance(t.rig->intervalMs());
    }
    return done();
}

// Steps the poll of screen s while the terminal stays silent, until the
// screen gives the request up (its result unknown), or for `ticks`.
inline void runSilent(FakeClock& clock, Terminal& t, EftposTender& s, int ticks = std::numeric_limits<int>::max())
{
    const qint64 tick = t.rig->intervalMs();
    pumpUntil([&] { return t.settled(); });
    int k = 0;
    for (qint64 moved = 0; moved <= t.rig->giveUpMs() + 10 * tick && k < ticks && !s.closed() && s.timerActive();
         moved += tick) {
        if (++k % 50 == 0) {
            pumpEvents(1);
            t.service();
        }
        QCoreApplication::processEvents();
        clock.advance(tick);
    }
    pumpEvents(5);
}

// The cashier at a lane with one of these terminals, who sees the
// terminal: the question before a new request while the terminal may hold
// one is answered from what it shows (the request let go only when it was
// not approved).  Every other message is otherMessage()'s.
class TerminalCashier : public platform::Dialogs {
public:
    TerminalCashier(brindle::testing::ScriptedDialogs& lanes, Account& account) : lanes_(lanes), account_(account)
    {
        platform::setDialogs(this);
    }
    ~TerminalCashier() override { platform::setDialogs(&lanes_); }
    platform::Answer message(const platform::Message& m) final
    {
        told << m.text;
        if (!m.text.startsWith(QStringLiteral("The terminal has given no result for")))
            return otherMessage(m);
        ++releaseQuestions;
        if (account_.showsApproved()) {
            keptBack = true;
            return platform::Answer::No;
        }
        account_.dropHeld();
        return platform::Answer::Yes;
    }

    QStringList told;
    int releaseQuestions = 0;
    bool keptBack = false;   // "No" to the question: the terminal shows the request approved

protected:
    virtual platform::Answer otherMessage(const platform::Message& m) = 0;

    brindle::testing::ScriptedDialogs& lanes_;
    Account& account_;
};

// The cashier of the card tables: besides the question above, a cancelled
// part-paid tender's question is answered "Yes" (reverse it) unless told
// to keep the part paid; the rest goes
// to the lane's scripted dialogs.
class Cashier : public TerminalCashier {
public:
    using TerminalCashier::TerminalCashier;
    Cashier(const Cashier&) = delete;
    Cashier& operator=(const Cashier&) = delete;
    bool reversePartPaid = true;   // the answer to a cancelled part-paid tender's question
    int runModal(QDialog& form) override { return lanes_.runModal(form); }
    void beep() override {}

protected:
    platform::Answer otherMessage(const platform::Message& m) override
    {
        if (m.buttons != platform::MessageButtons::Ok && m.text == EftposText::RefundQuestion)
            return reversePartPaid ? platform::Answer::Yes : platform::Answer::No;
        return lanes_.message(m);
    }
};

} // namespace brindle::testing::net_terminals
