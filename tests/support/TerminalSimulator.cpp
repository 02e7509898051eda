/*
 * Plays EFTPOS terminals over loopback TCP, an exchange folder, a serial line and HTTPS, behind
 * one interface. A request is first sorted into card request or other; a card request is counted,
 * logged and then answered as the current answer says, or held. setAnswer() stores the answer for
 * later requests and releases one that is held. The simulators differ in how a late answer
 * travels: pushed down the link, written to a file, or left for the lane's next poll. The HTTPS
 * one takes requests on its server's thread, so it shares its state through atomics.
 */
#include "TerminalSimulator.h"

#include "EftposSimulators.h"
#include "PtyTerminal.h"

#include "../payment/https_test_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

#include <atomic>
#include <optional>

namespace brindle::testing {

namespace {

using Answer = TerminalSimulator::Answer;

// Whatever is neither Approve nor Decline reads as held.
QString answerName(Answer a)
{
    return a == Answer::Approve ? QStringLiteral("approved") : a == Answer::Decline ? QStringLiteral("declined")
                                                                                      : QStringLiteral("held");
}

// The text of the first element of that name in a DPS message.
QString element(const QByteArray& xml, const char* name)
{
    // Matches only an element without attributes or children: <TxnRef>42</TxnRef> gives "42", a
    // missing element gives an empty string. The name goes into the pattern unescaped, so it must
    // hold no regular expression characters.
    const QRegularExpression re(QStringLiteral("<%1>([^<]*)</%1>").arg(QLatin1String(name)));
    return re.match(QString::fromUtf8(xml)).captured(1);
}

// ---------------------------------------------------------------- TCP

// A terminal on loopback TCP: the card requests held or answered, the last
// transaction kept.  Each protocol says which requests are card requests
// and how its answers read.
class TcpSimulator : public TerminalSimulator {
public:
    TcpSimulator(TcpTerminal::Framing framing, quint16 port) : terminal_(framing, port)
    {
        // respond() calls pure virtual methods, so no request may be delivered until the derived
        // constructor has finished.
        terminal_.respond = [this](const QByteArray& request) { return respond(request); };
    }
    void setAnswer(Answer answer) override
    {
        // Stored before the early return, so that later requests follow it even when none is held
        // now.
        answer_ = answer;
        if (answer == Answer::Silent || !held_)
            return;
        // Copied out because reset() destroys the string. Clearing held_ before the answer goes
        // out means a second setAnswer() finds nothing to answer again.
        const QString ref = *held_;
        held_.reset();
        note(QStringLiteral("late answer to %1: %2").arg(ref, answerName(answer)));
        // Settled before it is sent, so a last-transaction query that follows the answer already
        // finds it.
        settle(ref, answer == Answer::Approve);
        terminal_.send(result(ref, answer == Answer::Approve));
    }
    void dropLink() override
    {
        // held_ and last_ are left alone: a request held across the drop can still be settled by
        // setAnswer(), and the DPS simulator then reports it to a LastReceipt query.
        note(QStringLiteral("link dropped"));
        terminal_.dropClient();
    }
    int cardRequests() const override { return cards_; }

protected:
    // The reference of a card request; nullopt for any other request.
    virtual std::optional<QString> cardReference(const QByteArray& request) const = 0;
    // Used both for an immediate answer and for a late one. Only the DPS answer carries the
    // reference; the other two protocols ignore it.
    virtual QByteArray result(const QString& reference, bool approved) const = 0;
    // The answer to any other request (logon, last transaction, ...).
    virtual QByteArray other(const QByteArray& request) = 0;

    // Keeps one transaction: each settled request replaces the one before.
    void settle(const QString& reference, bool approved) { last_ = std::make_pair(reference, approved); }
    // The last transaction the terminal settled: its reference and result.
    std::optional<std::pair<QString, bool>> last_;
    // Set only while a card request waits for its answer. There is one slot, so a further card
    // request taken under Silent replaces the reference held.
    std::optional<QString> held_;
    TcpTerminal terminal_;

private:
    QByteArray respond(const QByteArray& request)
    {
        // A card request whose reference is empty is still a card request; only nullopt sends it
        // on to other().
        const std::optional<QString> ref = cardReference(request);
        if (!ref)
            return other(request);
        // Counted before the answer is chosen, so held requests count as well.
        ++cards_;
        note(QStringLiteral("card request %1: %2").arg(*ref, answerName(answer_)));
        if (answer_ == Answer::Silent) {
            held_ = *ref;
            // The empty array means no reply; last_ still names the earlier transaction until
            // setAnswer() settles this one.
            return {};
        }
        settle(*ref, answer_ == Answer::Approve);
        return result(*ref, answer_ == Answer::Approve);
    }
    int cards_ = 0;
};

class DpsSimulator : public TcpSimulator {
public:
    explicit DpsSimulator(const Options& o) : TcpSimulator(TcpTerminal::Framing::DpsXml, o.port)
    {
        // Written once the base has set up the terminal, because with port 0 the real port number
        // is known only then. The lane learns the port from this file, not from settings().
        config_ = writeDpsConfig(o.folder, terminal_.port());
    }
    LaneSettings settings() const override { return {QStringLiteral("Payment Express"), config_, "LANE1", {}}; }

protected:
    std::optional<QString> cardReference(const QByteArray& r) const override
    {
        if (!r.contains("type=\"Transaction\""))
            return std::nullopt;
        return element(r, "TxnRef");
    }
    QByteArray result(const QString& ref, bool approved) const override
    {
        return approved ? dpsResult(QStringLiteral("ACCEPTED"), QStringLiteral("00"), QStringLiteral("1"), ref)
                        : dpsResult(QStringLiteral("DECLINED"), QStringLiteral("76"), QStringLiteral("0"), ref);
    }
    QByteArray other(const QByteArray& r) override
    {
        // A cancel ends the held request as not approved and answers with that request's
        // reference, so a later LastReceipt query finds it declined. With no request held, the
        // button matches none of the cases below and gets no reply.
        if (r.contains("type=\"Button\"") && element(r, "Button") == QLatin1String("Cancel") && held_) {
            const QString ref = *held_;
            held_.reset();
            settle(ref, false);
            note(QStringLiteral("request %1 cancelled").arg(ref));
            return dpsResult(QStringLiteral("TRANS CANCELLED"), QStringLiteral("AO"), QStringLiteral("0"), ref);
        }
        if (r.contains("type=\"LastReceipt\"")) {
            note(QStringLiteral("last transaction asked for"));
            // Replays the result of the last settled transaction with a Success element put in
            // before the closing tag. That element is 1 for a declined transaction too; the
            // outcome is in the replayed part. Before any transaction is settled the query gets no
            // reply.
            return last_ ? QByteArray(result(last_->first, last_->second))
                               .replace("</Message>", "<Success>1</Success></Message>")
                         : QByteArray();
        }
        if (r.contains("type=\"Logon\"") || r.contains("type=\"Enquiry\"") || r.contains("type=\"Cutover\""))
            return dpsResult(QStringLiteral("ACCEPTED"));
        return {};
    }

private:
    QString config_;
};

class NitroSimulator : public TcpSimulator {
public:
    explicit NitroSimulator(const Options& o) : TcpSimulator(TcpTerminal::Framing::Nitro, o.port)
    {
        config_ = writeNitroConfig(o.folder);
    }
    LaneSettings settings() const override
    {
        // The port goes to the lane in MERCHID here, as the configuration is written without it.
        return {QStringLiteral("NITRO"), config_, QString::number(terminal_.port()), {}};
    }

protected:
    std::optional<QString> cardReference(const QByteArray& r) const override
    {
        if (!r.startsWith("M0"))
            return std::nullopt;
        // Takes the 16 bytes at offsets 31 to 46 and trims the padding. A shorter record gives a
        // cut or empty reference but still counts as a card request.
        return QString::fromLatin1(r.mid(31, 16)).trimmed();   // the record's reference field
    }
    QByteArray result(const QString&, bool approved) const override
    {
        return approved ? nitroResult('1', QStringLiteral("00"), QStringLiteral("APPROVED"))
                        : nitroResult('0', QStringLiteral("05"), QStringLiteral("DECLINED"));
    }
    QByteArray other(const QByteArray& r) override
    {
        // An empty request has no first byte to read, so it is mapped to 0 and falls to the
        // default.
        switch (r.isEmpty() ? 0 : r.at(0)) {
        // "LOGON OK" is 8 characters and gets 12 spaces, so with the 5 characters of "G0100" the
        // framed text is 25 long.
        case 'G': return nitroFrame("G0100" + QByteArray("LOGON OK").leftJustified(20, ' '));
        case '2': return nitroFrame("201");
        case 'N': return nitroFrame("N01X0");   // answered, no receipt to reprint
        default: return {};
        }
    }

private:
    QString config_;
};

class SmartLinkSimulator : public TcpSimulator {
public:
    explicit SmartLinkSimulator(const Options& o) : TcpSimulator(TcpTerminal::Framing::SmartLink, o.port) {}
    LaneSettings settings() const override
    {
        return {QStringLiteral("SmartLink"), QStringLiteral("127.0.0.1"), QString::number(terminal_.port()), {}};
    }

protected:
    std::optional<QString> cardReference(const QByteArray& r) const override
    {
        // Matches by prefix, so every function whose name begins with "Card." is answered as a
        // card request.
        if (!r.contains("Function=\"Card."))
            return std::nullopt;
        const QRegularExpression re(QStringLiteral("POSReferenceID=\"([^\"]*)\""));
        return re.match(QString::fromLatin1(r)).captured(1);
    }
    QByteArray result(const QString&, bool approved) const override
    {
        // The reply is named Purchase whichever card function was asked for. The first result is
        // OK for a decline too; only the last argument tells the two apart.
        return smartLinkReply(QStringLiteral("Purchase"), QStringLiteral("OK"),
                              approved ? QStringLiteral("OK-ACCEPTED") : QStringLiteral("OK-DECLINED"));
    }
    QByteArray other(const QByteArray& r) override
    {
        if (r.contains("Terminal.GetStatus"))
            return smartLinkReply(QStringLiteral("GetStatus"), QStringLiteral("OK"), QStringLiteral("OK-ACCEPTED"));
        if (r.contains("Journal.ReprintReceipt"))
            return smartLinkReply(QStringLiteral("Reprint"), QStringLiteral("OK"), QStringLiteral("OK-OK"));
        return {};
    }
};

// ---------------------------------------------------------------- NZ EFTPOS

// The NZ EFTPOS client on the exchange folder, looked at every few
// milliseconds.
class NzEftposSimulator : public TerminalSimulator {
public:
    explicit NzEftposSimulator(const Options& o) : folder_(o.folder)
    {
        QDir().mkpath(folder_);
        script_.receipt = "CARD RECEIPT\n";
        timer_.setInterval(5);
        // Connected without a context object, which is sound because the timer is a member: the
        // connection ends with it, before the captured object is gone.
        QObject::connect(&timer_, &QTimer::timeout, [this] { step(); });
        timer_.start();
    }
    LaneSettings settings() const override { return {QStringLiteral("NZEFTPOS"), folder_ + QLatin1Char('/'), {}, {}}; }
    void setAnswer(Answer answer) override
    {
        answer_ = answer;
        // Any answer, Silent included, brings the client back after dropLink().
        offline_ = false;
        // An empty record can stand for nothing held, since step() only keeps records that end in
        // CR LF.
        if (answer == Answer::Silent || held_.isEmpty())
            return;
        note(QStringLiteral("late answer: %1").arg(answerName(answer)));
        nzWriteAnswer(folder_, nzAnswerFor(held_, scriptFor(answer), folder_));
        lastApproved_ = answer == Answer::Approve;
        held_.clear();
    }
    void dropLink() override
    {
        // The client goes away: it takes nothing until it is told how to answer again.
        note(QStringLiteral("client gone"));
        // step() now returns before it looks at the folder, so a request written meanwhile stays
        // in TXN.INP and is taken on the first tick after setAnswer(). A record already held is
        // kept.
        offline_ = true;
    }
    int cardRequests() const override { return cards_; }

private:
    NzScript scriptFor(Answer a) const
    {
        // Works on a copy so that a decline does not stick in script_. Silent gets the same script
        // as Approve, which is what requests other than card requests are answered with while card
        // requests are held.
        NzScript s = script_;
        if (a == Answer::Decline)
            s.eCode = "51", s.eSuccess = '0';
        // Follows the last card transaction rather than the answer passed in.
        s.tSuccess = lastApproved_ ? '1' : '0';
        return s;
    }
    void step()
    {
        const QString inp = folder_ + "/TXN.INP";
        if (offline_ || !QFileInfo(inp).isFile())
            return;
        QFile in(inp);
        if (!in.open(QIODevice::ReadOnly))
            return;
        const QByteArray record = in.readAll();
        in.close();
        // The file is left in place, so the next tick, 5 ms later, reads it again from the start.
        if (!record.endsWith("\r\n"))
            return;   // still being written
        // Removed before the answer is written; otherwise the next tick would take the same
        // request a second time.
        QFile::remove(inp);
        QFile bsy(folder_ + "/TXN.BSY");
        if (bsy.open(QIODevice::WriteOnly))
            bsy.write("busy");
        bsy.close();
        if (record.startsWith('E')) {
            ++cards_;
            // The reference is the 16 bytes at offset 55, padding trimmed.
            note(QStringLiteral("card request %1: %2").arg(QString::fromLatin1(record.mid(55, 16)).trimmed(),
                                                            answerName(answer_)));
            if (answer_ == Answer::Silent) {
                // The whole record is kept, not just its reference, because nzAnswerFor() builds
                // the late answer from it. TXN.BSY is still in the folder when this returns.
                held_ = record;
                return;
            }
            // Set before scriptFor() below reads it. Other requests leave it as it was.
            lastApproved_ = answer_ == Answer::Approve;
        } else {
            note(QStringLiteral("request %1").arg(QString::fromLatin1(record.left(1))));
        }
        nzWriteAnswer(folder_, nzAnswerFor(record, scriptFor(answer_), folder_));
    }

    QString folder_;
    NzScript script_;
    QTimer timer_;
    QByteArray held_;
    bool offline_ = false;
    bool lastApproved_ = false;
    int cards_ = 0;
};

// ---------------------------------------------------------------- serial

class SerialSimulator : public TerminalSimulator {
public:
    SerialSimulator(const Options& o, QString eftProv, PtyTerminal::Protocol protocol)
        : eftProv_(std::move(eftProv)), terminal_(protocol, o.folder)
    {
        terminal_.respond = [this](const QByteArray& request) { return respond(request); };
    }
    LaneSettings settings() const override { return {eftProv_, terminal_.devicePath(), {}, {}}; }
    void dropLink() override
    {
        // The adapter pulled out and put back: the lane's port fails and
        // opens again behind the same path.
        note(QStringLiteral("line dropped"));
        terminal_.unplug();
        terminal_.plugIn();
    }
    int cardRequests() const override { return cards_; }

protected:
    // Returns the messages to send in order; an empty list means the terminal stays silent.
    virtual QList<QByteArray> respond(const QByteArray& request) = 0;
    QString eftProv_;
    PtyTerminal terminal_;
    int cards_ = 0;
};

class TwoWaySimulator : public SerialSimulator {
public:
    TwoWaySimulator(const Options& o, QString eftProv, bool wolfstrike)
        : SerialSimulator(o, std::move(eftProv), PtyTerminal::Protocol::TwoWay), wolfstrike_(wolfstrike)
    {
    }
    // The late answer carries no reference, so a flag is enough to remember the held request.
    void setAnswer(Answer answer) override
    {
        answer_ = answer;
        if (answer == Answer::Silent || !held_)
            return;
        held_ = false;
        note(QStringLiteral("late answer: %1").arg(answerName(answer)));
        // There is no request to return the messages to, so they are queued on the terminal and
        // the sending is started here.
        terminal_.pending = chunks(answer == Answer::Approve);
        terminal_.sendNext();
    }

private:
    // Also records the receipt text for the "L" query, so call it once for each transaction
    // settled, not to preview an answer.
    QList<QByteArray> chunks(bool approved)
    {
        lastReceipt_ = approved ? "PURCHASE ACCEPTED" : "PURCHASE DECLINED";
        // An approval reads "TRAPPROVED" for Wolfstrike and "T00APPROVED" otherwise. The prefix is
        // the same for a decline, "T00DECLINED", so only the text carries the outcome.
        const QByteArray result = (wolfstrike_ ? "TR" : "T00") + QByteArray(approved ? "APPROVED" : "DECLINED");
        return {twoWayMessage("DPROCESSING NOW"), twoWayMessage(result), twoWayMessage("DPAYMARK EFTPOS")};
    }
    QList<QByteArray> respond(const QByteArray& r) override
    {
        // A card request is T followed by P, C or R; the size test keeps at(1) within the message.
        // Any other T message falls to the general reply at the end.
        if (r.size() > 1 && r.at(0) == 'T' && QByteArray("PCR").contains(r.at(1))) {
            ++cards_;
            note(QStringLiteral("card request %1: %2").arg(QString::fromLatin1(r), answerName(answer_)));
            if (answer_ == Answer::Silent) {
                held_ = true;
                return {};
            }
            return chunks(answer_ == Answer::Approve);
        }
        // While a request is held this still gives the receipt of the transaction before it, as
        // lastReceipt_ changes only in chunks().
        if (r == "L")
            return {twoWayMessage("L" + lastReceipt_)};
        if (r == "I")
            return {twoWayMessage("DPROCESSING NOW"), twoWayMessage("I00APPROVED"), twoWayMessage("DPAYMARK EFTPOS")};
        return {twoWayMessage("S00APPROVED"), twoWayMessage("DPAYMARK EFTPOS")};
    }
    bool wolfstrike_;
    bool held_ = false;
    QByteArray lastReceipt_ = "NO TRANSACTION";
};

class VxLinkSimulator : public SerialSimulator {
public:
    explicit VxLinkSimulator(const Options& o) : SerialSimulator(o, QStringLiteral("VXLink"), PtyTerminal::Protocol::VxLink)
    {
    }
    // Sends nothing: the held request moves to settled_, and the lane gets the outcome from its
    // next "RS?" poll.
    void setAnswer(Answer answer) override
    {
        answer_ = answer;
        if (answer != Answer::Silent && heldId_) {
            note(QStringLiteral("late answer to %1: %2").arg(QString::fromLatin1(*heldId_), answerName(answer)));
            settled_ = std::make_pair(*heldId_, answer == Answer::Approve);
            heldId_.reset();
        }
    }

private:
    // The terminal answers requests only: the lane asks for the status of
    // its request on every poll tick.
    QList<QByteArray> respond(const QByteArray& p) override
    {
        const QList<QByteArray> fields = p.split(',');
        // value() gives an empty field where the request has too few, so a short request is not an
        // error.
        const QByteArray kind = fields.value(0), id = fields.value(1);
        if (kind == "PR" || kind == "PC" || kind == "CO" || kind == "RF") {
            ++cards_;
            note(QStringLiteral("card request %1: %2").arg(QString::fromLatin1(p), answerName(answer_)));
            if (answer_ == Answer::Silent) {
                heldId_ = id;
                return {};
            }
            settled_ = std::make_pair(id, answer_ == Answer::Approve);
            // Only says the request was taken; the outcome is already in settled_ and is fetched
            // with "RS?". After "PR,17" is approved, "RS?,17" gets 00 APPROVED and "RS?,16" gets
            // nothing.
            return {vxReply(kind, id, "", "PROCESSING")};
        }
        if (kind == "RS?") {
            // A held request silences every status query, even one for the id settled before it.
            // settled_ is not cleared by reading, so the lane may ask again.
            if (heldId_ || !settled_ || settled_->first != id)
                return {};   // silent, or nothing of that id
            return {settled_->second ? vxReply("RS", id, "00", "APPROVED") : vxReply("RS", id, "55", "DECLINED")};
        }
        if (kind == "RR")
            return {vxReply("RR", "1", "00", "RECEIPT PRINTED")};
        if (kind == "LO")
            return {vxReply("LO", id, "00", "APPROVED")};
        if (kind == "SC")
            return {vxReply("SC", id, "00", "SETTLED OK")};
        return {};
    }
    std::optional<QByteArray> heldId_;
    std::optional<std::pair<QByteArray, bool>> settled_;
};

// ---------------------------------------------------------------- SmartConnect

// The cloud service over HTTPS with its own test CA: a card post held is
// answered when the answer is set, or hung up when the link drops.
class SmartConnectSimulator : public TerminalSimulator {
public:
    explicit SmartConnectSimulator(const Options&)
        : server_([this](const HttpsTestServer::Request& r) { return respond(r); })
    {
    }
    // Lets a request held in respond() leave its wait loop; otherwise it would go on waiting while
    // server_ is torn down.
    ~SmartConnectSimulator() override { stopping_ = true; }
    LaneSettings settings() const override
    {
        // The lane needs the test CA's file to accept this server's certificate, hence the extra
        // settings lines.
        return {QStringLiteral("SmartConnect"), server_.url(QStringLiteral("/POS/")), {},
                QStringLiteral("[SmartConnect]\nCAFile=%1\n").arg(server_.caFile())};
    }
    void setAnswer(Answer answer) override
    {
        answer_ = answer;
        // answer_ belongs to the window's thread; mode_ is the copy the server's thread reads. A
        // held request notices the change within about 10 ms.
        mode_ = int(answer);
    }
    void dropLink() override
    {
        note(QStringLiteral("link dropped"));
        hangUp_ = true;
    }
    int cardRequests() const override { return cards_; }

private:
    // On the server's thread: only atomics are shared with the window's
    // (and log, set before the first request).
    HttpsTestServer::Answer respond(const HttpsTestServer::Request& r)
    {
        // Other requests get the same ready reply whatever answer is set, even while card requests
        // are held.
        if (!r.body.contains("TransactionType=Card."))
            return {200, R"({"data":{"Status":"READY","TransactionResult":"OK-ACCEPTED"}})"};
        ++cards_;
        // Forgets a drop made while no request was waiting, so that it does not hang up this one.
        hangUp_ = false;
        note(QStringLiteral("card request: %1").arg(answerName(Answer(int(mode_)))));
        while (mode_ == int(Answer::Silent) && !hangUp_ && !stopping_)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Tested before the answer, so when a drop and a new answer arrive during the same sleep
        // the drop wins.
        if (hangUp_ || stopping_)
            return {200, {}, 0, true};
        return {200, mode_ == int(Answer::Approve) ? R"({"data":{"TransactionResult":"OK-ACCEPTED"}})"
                                                   : R"({"data":{"TransactionResult":"OK-DECLINED"}})"};
    }
    std::atomic<int> mode_{int(Answer::Approve)};
    std::atomic<bool> hangUp_{false};
    std::atomic<bool> stopping_{false};
    std::atomic<int> cards_{0};
    // Declared last so that it is built after the atomics its thread uses and destroyed before
    // them. Keep it below them.
    HttpsTestServer server_;
};

} // namespace

QStringList TerminalSimulator::protocols()
{
    // Keep in step with make(), which compares against the same names.
    return {"dps", "nitro", "smartlink", "nzeftpos", "twoway", "twoway1", "wolfstrike", "vxlink", "smartconnect"};
}

std::unique_ptr<TerminalSimulator> TerminalSimulator::make(const QString& protocol, const Options& o)
{
    // Names are matched without regard to case.
    const QString p = protocol.toLower();
    if (p == QLatin1String("dps"))
        return std::make_unique<DpsSimulator>(o);
    if (p == QLatin1String("nitro"))
        return std::make_unique<NitroSimulator>(o);
    if (p == QLatin1String("smartlink"))
        return std::make_unique<SmartLinkSimulator>(o);
    if (p == QLatin1String("nzeftpos"))
        return std::make_unique<NzEftposSimulator>(o);
    if (p == QLatin1String("twoway"))
        return std::make_unique<TwoWaySimulator>(o, QStringLiteral("TWOWAY"), false);
    // Differs from "twoway" only in the EFTPROV the lane is given; the simulator behaves the same.
    if (p == QLatin1String("twoway1"))
        return std::make_unique<TwoWaySimulator>(o, QStringLiteral("TWOWAY1"), false);
    if (p == QLatin1String("wolfstrike"))
        return std::make_unique<TwoWaySimulator>(o, QStringLiteral("Wolfstrike"), true);
    if (p == QLatin1String("vxlink"))
        return std::make_unique<VxLinkSimulator>(o);
    if (p == QLatin1String("smartconnect"))
        return std::make_unique<SmartConnectSimulator>(o);
    return nullptr;
}

} // namespace brindle::testing
