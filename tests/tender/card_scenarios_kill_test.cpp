// The lane's card requests across a lane killed and started again, one table
// of scenarios run against the simulated serial terminals on a
// pseudo-terminal in this process: {purchase, refund, part with cash-out,
// second part of a split} x {approved, declined, no result then a late
// approval, no result then let go by the cashier}.  The lane -- its
// counter, real provider, real tender screen and fake clock -- runs the row
// in a process of its own (forked), killed at the row's moment:
//  - approved: the moment the counter has journalled the approval, before
//    the tender screen stamps the docket or lets the request go from the
//    lane's ledger, and before the sale is stored;
//  - the others: with the request out and no answer.
// The lane then starts again on the same folders, in this process: its
// counter stores what was journalled; an approved row's next docket is paid
// by card at once; the docket left unpaid is taken up through the review,
// and its tender screen settles the request the ledger held (declined late:
// a new request; approved late: taken as this tender's; no result: let go
// by the cashier, then a new request).  Each row checks that what the
// terminal charged (its approvals with their sign, reversals taken off) is
// what the lane records, read back by the real readers -- the docket
// header, the payment rows, the float and the day's banking -- that no
// journal or ledger entry is left behind, and that no request went out
// twice.
//
// Every row applies to every serial terminal.  Each row forks a lane and
// starts one again, about a second; to keep to the CI budget the table runs
// each cell once, the four terminals (TwoWay, TwoWay iCT, Wolfstrike,
// VXLink) turning over the cells so that each meets every kind and every
// result (rowsOver() below); BRINDLE_CARD_TABLE_WHOLE=1 runs every cell against
// every terminal.  The network providers' rows (DPS, NITRO, SmartLink, NZ
// EFTPOS, SmartConnect) follow the serial ones, the same way.
#include "card_counter.h"
#include "card_rows.h"
#include "docket_lines.h"
#include "review_fixture.h"
#include "net_terminals.h"
#include "serial_lane_fixture.h"

#include "data/Table.h"
#include "data/sql/Connection.h"
#include "endofday/BankingFigures.h"
#include "endofday/DayTotals.h"
#include "payment/HeldRequest.h"
#include "pos/CounterReview.h"
#include "pos/DocketReview.h"
#include "pos/SaleCompletionFlow.h"
#include "pos/SaleJournal.h"
#include "tender/forms/TenderForms.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cmath>
#include <deque>
#include <map>
#include <ostream>
#include <tuple>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace card_scenarios_kill_test {

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;
using namespace brindle::testing::serial_lane;
using payment::TTSEFTPOSPayForm;

namespace {

using brindle::testing::card_rows::Kind;
using brindle::testing::card_rows::kindName;
using brindle::testing::card_rows::Result;
using brindle::testing::card_rows::resultName;

struct Row {
    std::string terminal;   // variantNamed()
    Kind kind;
    Result result;

    QString text() const
    {
        return QStringLiteral("%1 %2 %3")
            .arg(QString::fromStdString(terminal), QLatin1String(kindName(kind)), QLatin1String(resultName(result)));
    }
};

void PrintTo(const Row& r, std::ostream* os)
{
    *os << r.text().toStdString();
}

// The docket of each kind, and what the cashier keys on its tender screen.
using brindle::testing::card_rows::Amounts;
using brindle::testing::card_rows::amountsOf;

qint64 cents(double amount)
{
    return std::llround(amount * 100);
}

// The simulated terminal, in this process: each card request is answered
// as the script says (the last answer goes on), and the terminal keeps
// what it charged.  A request left without an answer is answered later by
// answerHeld().
struct KillTerminal {
    enum class Answer { Approve, Decline, Silent };

    KillTerminal(const Variant& v, const QString& folder)
        : variant(v), pty(v.vx ? PtyTerminal::Protocol::VxLink : PtyTerminal::Protocol::TwoWay, folder)
    {
        pty.respond = [this](const QByteArray& p) { return answer(p); };
    }

    Answer next()
    {
        if (!script.empty()) {
            mode = script.front();
            script.pop_front();
        }
        return mode;
    }

    Chunks answer(const QByteArray& p)
    {
        if (variant.vx) {
            const QByteArray id = p.split(',').value(1);
            if (isCardRequest(variant, p)) {
                vxRequests[id] = {signedCardAmount(variant, p), next()};
                heldId = id;
                return {};
            }
            if (!p.startsWith("RS") || !vxRequests.count(id))
                return {};
            VxRequest& r = vxRequests[id];
            switch (r.answer) {
            case Answer::Approve:
                if (!r.charged) {
                    r.charged = true;
                    charged += r.amount;
                }
                return {vxReply("RS", id, "00", "APPROVED")};
            case Answer::Decline:
                return {vxReply("RS", id, "55", "DECLINED")};
            case Answer::Silent:
                return {};
            }
            return {};
        }
        if (!isCardRequest(variant, p))
            return {};
        switch (next()) {
        case Answer::Approve:
            charged += signedCardAmount(variant, p);
            return twoWayApproval(variant);
        case Answer::Decline:
            return twoWayDecline(variant);
        case Answer::Silent:
            held = signedCardAmount(variant, p);
            return {};
        }
        return {};
    }

    // The terminal's result for the request it holds without one, and the
    // answers from then on.
    void answerHeld(Answer a)
    {
        mode = a;
        if (variant.vx) {
            vxRequests[heldId].answer = a;   // told when the lane asks its status
            return;
        }
        if (a == Answer::Approve)
            charged += held;
        held = 0;
        pty.send(result(variant, a == Answer::Approve ? "APPROVED" : "DECLINED") + twoWayMessage("DPAYMARK EFTPOS"));
    }

    int cardRequests() const
    {
        int n = 0;
        for (const QByteArray& r : pty.requests)
            n += isCardRequest(variant, r) ? 1 : 0;
        return n;
    }

    struct VxRequest {
        qint64 amount = 0;
        Answer answer = Answer::Silent;
        bool charged = false;
    };

    Variant variant;
    PtyTerminal pty;
    std::deque<Answer> script;
    Answer mode = Answer::Approve;
    qint64 charged = 0;   // cents, + to the shop
    qint64 held = 0;      // TwoWay: the request held without a result
    std::map<QByteArray, VxRequest> vxRequests;
    QByteArray heldId;
};

// The lane's tender screens in the killed process: the approval that ends
// the row kills it the moment the counter has journalled it -- before the
// tender screen stamps the docket or lets the request go from the ledger,
// and before the counter stores the sale.
class KilledAtTheApproval : public TenderScreens {
public:
    KilledAtTheApproval(TenderScreens& screens, int approvals) : screens_(screens), approvals_(approvals) {}
    TenderResult tender(const TenderRequest& request) override
    {
        TenderRequest r = request;
        r.approved = [this, journal = request.approved](const TenderResult& approved) {
            if (journal)
                journal(approved);
            if (++seen_ == approvals_)
                std::raise(SIGKILL);
        };
        return screens_.tender(r);
    }
    PayMethodResult payMethod(const PayMethodRequest& request, CounterSession& session) override
    {
        return screens_.payMethod(request, session);
    }

private:
    TenderScreens& screens_;
    const int approvals_;
    int seen_ = 0;
};

using brindle::testing::card_counter::press;

// Waits for the terminal in the other process to answer: each wait is for
// the event (real time, bounded); a VXLink lane's clock moves one poll tick
// after it, so it asks the request's status again.  A TwoWay terminal sends
// its answer unasked: no tick is needed, and none runs its window out.
bool awaitTerminal(FakeClock& clock, const Variant& v, const std::function<bool()>& done)
{
    if (!v.vx)
        return pumpUntil(done, 60000);
    for (int k = 0; k < 20; ++k) {
        if (pumpUntil(done, 3000))
            return true;
        clock.advance(v.intervalMs);
    }
    return done();
}

// What the lane's records hold of one docket, read back by the real
// readers.
struct Recorded {
    qint64 eftpos = 0;     // the payment rows' EFTPOS (the card's whole charge)
    qint64 cashOut = 0;    // and the cash-out in it
    int rows = 0;
    qint64 floatSales = 0; // the float rows' sales (a card refund takes nothing off: it is no cash)
    qint64 banking = 0;    // the day's electronic transfers
    std::optional<DocketHeader> header;
};

Recorded recorded(const CounterLane& lane, double slip, const QDate& day)
{
    Recorded r;
    data::Table payments;
    payments.open(lane.dataDir, kPaymentTable);
    for (payments.first(); !payments.eof(); payments.next()) {
        const PaymentRow p = readPaymentRow(payments);
        if (p.receiptNo.trimmed() != docketNumberText(slip))
            continue;
        ++r.rows;
        r.eftpos += cents(p.eftpos);
        r.cashOut += cents(p.cashOut);
    }
    data::Table floats;
    floats.open(lane.dataDir, kFloatTable);
    for (floats.first(); !floats.eof(); floats.next()) {
        const TillFloat f = readTillFloat(floats);
        r.floatSales += cents(f.totSales);
    }
    data::sql::Connection db(lane.dataDir);
    r.banking = endofday::BankingFigures::of(endofday::readDayTotals(db, 1, day), 150).electronic;
    r.header = SaleRecords(lane.dataDir, 1).header(slip);
    return r;
}

// One lane: its folders and settings, and once the lane's process is
// forked, the terminal on the port the settings name.
struct KillLane {
    explicit KillLane(const Variant& v) : KillLane()
    {
        variant = v;
        setTerminal(QString::fromLatin1(v.eftProv), lane.root.path() + "/ttyEFTPOS", {});   // PtyTerminal's device
        awaitAnswer = [this](const std::function<bool()>& done) { return awaitTerminal(lane.clock, variant, done); };
    }
    // A network provider's lane: its settings are written once its terminal
    // listens (setTerminal).
    KillLane() : lane({{"EFTPOSON", 1}})
    {
        lane.insert("StkCntrl.DBF", {{"COYCODE", 1}, {"LASTSLIPNO", 99.0}});
    }

    void setTerminal(const QString& eftProv, const QString& ocxLoc, const QString& merchId)
    {
        card_counter::setLaneTerminal(lane.dataDir, eftProv, ocxLoc, merchId);
    }

    // The serial row up to its kill (forkRow), the terminal on the
    // pseudo-terminal answering as script says.
    void runChild(const Row& row, int requests, const std::function<void(KillTerminal&)>& script)
    {
        forkRow(
            row, requests,
            [&] {
                terminal = std::make_unique<KillTerminal>(variant, lane.root.path());
                script(*terminal);
            },
            [&] { return terminal->cardRequests(); }, [&] { return terminal->pty.requests.join(' ').toStdString(); });
    }

    // The row up to its kill, in a process of its own forked before the
    // terminal is made (so none of its reading is the child's), while this
    // process answers as the terminal (start() makes it).  The child waits
    // on a pipe for the terminal; this process waits for the child's end,
    // telling the child on another pipe once the terminal has the row's
    // last request (sent() counts them).
    void forkRow(const Row& row, int requests, const std::function<void()>& start, const std::function<int()>& sent,
                 const std::function<std::string()>& describe)
    {
        // go: the terminal is there; life: its end is the child's end (a
        // byte on it first when the child ends without being killed);
        // taken: the terminal has the row's request.
        int go[2];
        int life[2];
        int taken[2];
        ASSERT_EQ(pipe(go), 0);
        ASSERT_EQ(pipe(life), 0);
        ASSERT_EQ(pipe(taken), 0);
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(go[1]);
            ::close(life[0]);
            ::close(taken[1]);
            takenFd = taken[0];
            char c = 0;
            if (::read(go[0], &c, 1) == 1)
                childRow(row);
            [[maybe_unused]] const ssize_t said = ::write(life[1], "x", 1);
            _exit(3);
        }
        ::close(go[0]);
        ::close(life[1]);
        ::close(taken[0]);
        start();
        ASSERT_EQ(::write(go[1], "g", 1), 1);
        ::close(go[1]);
        bool told = false;
        QByteArray said;
        bool ended = false;
        QSocketNotifier lifeEnd(life[0], QSocketNotifier::Read);
        QObject::connect(&lifeEnd, &QSocketNotifier::activated, [&] {
            char buf[16];
            const ssize_t n = ::read(life[0], buf, sizeof buf);
            if (n > 0)
                said.append(buf, n);
            else {
                ended = true;
                lifeEnd.setEnabled(false);
            }
        });
        // (A bound for a child that never ends; it ends by its kill.)
        const bool over = pumpUntil(
            [&] {
                if (!told && sent() >= requests)
                    told = ::write(taken[1], "t", 1) == 1;
                return ended;
            },
            300000);
        if (!over)
            ::kill(child, SIGKILL);
        ::close(life[0]);
        ::close(taken[1]);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(over && said.isEmpty()) << "the lane was not killed at the row's moment";
        // Its last request reaches the terminal.
        ASSERT_TRUE(pumpUntil([&] { return sent() == requests; })) << describe();
    }

    // The child: the terminal has the row's last request.
    bool terminalHasIt() const
    {
        return pumpUntil([this] {
            pollfd p{takenFd, POLLIN, 0};
            return ::poll(&p, 1, 0) == 1;
        });
    }

    // The child: the counter rings up the row's docket, its "EFTPOS" key
    // opens the real tender screen, the row's request goes to the terminal;
    // the process is killed at the row's moment.
    void childRow(const Row& row)
    {
        const Amounts d = amountsOf(row.kind);
        lane.fakes.prompts.onLogon(typeCashier("101"));
        // The row's own approval ends it (a split's is the second).
        KilledAtTheApproval killing{screens, row.result != Result::Approved ? 0 : row.kind == Kind::SecondPart ? 2 : 1};
        CounterSession counter(*lane.paths, 1, true,
                               CounterSeams{lane.fakes.prompts, lane.fakes.display, killing, lane.fakes.documents,
                                            lane.fakes.stock});
        screens.attach(&counter);
        counter.FormActivate();
        ASSERT_TRUE(counter.bLoggedOn);
        appendDocketLine(counter, "TEA", {}, d.goods);
        counter.RefreshDueAmount();
        lane.dialogs.onModal(
            [&](QDialog& form) {
                payment::EftposTender& t = static_cast<TTSEFTPOSPayForm&>(form).tender;
                if (row.kind == Kind::SecondPart) {
                    press(t, "10.00", {});
                    EXPECT_TRUE(awaitAnswer([&] { return cents(t.amounts.dAmtPaid) == 1000; }))
                        << "the first part approved";
                    EXPECT_FALSE(t.closed());
                }
                press(t, d.card, d.cashOut);
                if (row.result != Result::Approved) {
                    // The request is out (written and flushed to the line;
                    // a network terminal has it).
                    if (variant.eftProv)
                        EXPECT_TRUE(t.timerActive());
                    else
                        EXPECT_TRUE(terminalHasIt());
                    EXPECT_TRUE(QFile::exists(payment::HeldRequestFile(lane.programDir).path()));
                    std::raise(SIGKILL);
                }
                EXPECT_TRUE(awaitAnswer([&] { return t.closed(); })) << t.edMessage.toStdString();
                return int(QDialog::Rejected);
            },
            "brindle::payment::TTSEFTPOSPayForm");
        SaleCompletionFlow(counter).TenderKey(TenderCode::Eftpos);
        ADD_FAILURE() << "the lane was not killed";
    }

    Variant variant{};   // a serial terminal's (its eftProv none for a network provider's)
    ScopedFakePrinters printers{{"Receipt"}, "Receipt"};
    CounterLane lane;
    payment::LaneEftposProvider provider;
    payment::PaymentScreens screens{provider};
    FakeDocketScreens dockets;
    std::unique_ptr<KillTerminal> terminal;
    // The child: waits for the terminal's answer until done; the pipe on
    // which it learns that the terminal has its request.
    std::function<bool(const std::function<bool()>&)> awaitAnswer;
    int takenFd = -1;
};

// The tender screen of the counter's docket, opened by its "EFTPOS" key,
// runs step().
void tenderByCard(KillLane& k, CounterSession& counter, const std::function<void(payment::EftposTender&)>& step)
{
    card_counter::tenderByCard(k.lane.dialogs, counter, step);
    if (k.terminal)
        k.terminal->pty.settle();
}

// A VXLink lane asks the terminal here for a request's status on each poll
// tick: the line settles after each tick (the terminal's answer read by the
// lane) before done() is asked, at most limit ticks.
bool ticksUntil(KillLane& k, const std::function<bool()>& done, int limit)
{
    for (int n = 0; n < limit && !done(); ++n) {
        k.lane.clock.advance(k.terminal->variant.intervalMs);
        k.terminal->pty.settle();
    }
    return done();
}

// Waits for the screen to close on the terminal's answer.
void awaitClosed(KillLane& k, payment::EftposTender& s)
{
    if (k.terminal->variant.vx)
        ticksUntil(k, [&] { return s.closed(); }, 10);
    else
        pumpUntil([&] { return s.closed(); }, 60000);
    EXPECT_TRUE(s.closed()) << s.edMessage.toStdString() << " / " << s.edMessage2.toStdString()
                            << " | told: " << k.lane.dialogs.texts().join('|').toStdString();
}

// The docket after a stored approval: its card purchase of 5.00 goes out at
// once, no question, and its screen closes on the terminal's answer
// (answered() lets the terminal answer; sent() counts the requests it had).
void nextDocketByCard(KillLane& k, CounterSession& counter, int requests, const std::function<int()>& sent,
                      const std::function<void(payment::EftposTender&)>& answered)
{
    appendDocketLine(counter, "TEA", {}, 5);
    counter.RefreshDueAmount();
    tenderByCard(k, counter, [&](payment::EftposTender& s) {
        press(s, "5.00", {});
        answered(s);
        EXPECT_EQ(sent(), requests + 1) << "the next docket's purchase goes out at once";
        EXPECT_TRUE(s.closed()) << s.edMessage.toStdString()
                                << " | told: " << k.lane.dialogs.texts().join('|').toStdString();
    });
}

// The lane starts again on the killed lane's folders: the counter's start
// stores what was journalled before the kill (a sale completed is said).
// A receipt is declined when one is asked (receiptAsked).
std::unique_ptr<CounterSession> startAgain(KillLane& k, const Row& row, double slip, bool receiptAsked)
{
    k.lane.fakes.prompts.onLogon(typeCashier("101"));
    auto counter = std::make_unique<CounterSession>(
        *k.lane.paths, 1, true,
        CounterSeams{k.lane.fakes.prompts, k.lane.fakes.display, k.screens, k.lane.fakes.documents, k.lane.fakes.stock});
    k.screens.attach(counter.get());
    if (receiptAsked)
        k.lane.fakes.prompts.answerConfirm(false);   // no receipt
    counter->FormActivate();
    EXPECT_TRUE(counter->bLoggedOn);
    const bool journalled = row.result == Result::Approved || row.kind == Kind::SecondPart;
    EXPECT_EQ(k.lane.dialogs.texts().contains(CounterText::saleCompleted(slip)), journalled)
        << "what the card approved before the kill is stored at the start: "
        << k.lane.dialogs.texts().join('|').toStdString();
    return counter;
}

// The docket left unpaid taken up through the review.
void reviewDocket(KillLane& k, CounterSession& counter, double slip)
{
    k.dockets.reviews.push_back(ReviewChoice{docketKey(slip, 1), docketNumberText(slip), true});
    CounterReview(counter, k.dockets).ReviewSale(false);
    ASSERT_EQ(counter.dCurrSlipNo, slip);
}

void runRow(const Row& row)
{
    const Variant v = variantNamed(row.terminal);
    const Amounts d = amountsOf(row.kind);
    KillLane k(v);
    using Answer = KillTerminal::Answer;
    const double slip = 100;
    const int before = row.kind == Kind::SecondPart ? 1 : 0;   // requests before the row's
    const qint64 docketCharge = cents(d.goods) + (d.cashOut.isEmpty() ? 0 : cents(d.cashOut.toDouble()));

    k.runChild(row, before + 1, [&](KillTerminal& t) {
        if (row.kind == Kind::SecondPart)
            t.script.push_back(Answer::Approve);
        t.script.push_back(row.result == Result::Approved ? Answer::Approve : Answer::Silent);
    });
    if (::testing::Test::HasFatalFailure())
        return;
    KillTerminal& t = *k.terminal;
    const QDate day = k.lane.clock.today();

    // The lane starts again.
    const std::unique_ptr<CounterSession> started = startAgain(k, row, slip, true);
    if (!started->bLoggedOn)
        return;
    CounterSession& counter = *started;

    int requests = before + 1;
    const qint64 nextDocket = 500;
    if (row.result == Result::Approved) {
        // The approval is stored: the next docket's card payment goes out
        // at once, and the card is charged nothing back.
        nextDocketByCard(k, counter, requests, [&] { return t.cardRequests(); }, [&](payment::EftposTender& s) {
            t.pty.settle();
            if (t.cardRequests() == requests + 1)
                awaitClosed(k, s);
        });
        ++requests;
    } else {
        // The docket left unpaid is taken up through the review, and its
        // "EFTPOS" key opens the tender screen.
        reviewDocket(k, counter, slip);
        if (::testing::Test::HasFatalFailure())
            return;
        const QString card = row.kind == Kind::SecondPart ? QStringLiteral("10.00") : d.card;
        tenderByCard(k, counter, [&](payment::EftposTender& s) {
            // "To pinpad" waits on the request the ledger holds: nothing new
            // goes out.
            press(s, card, d.cashOut);
            t.pty.settle();
            EXPECT_EQ(t.cardRequests(), requests) << "nothing new while the terminal may approve the first";
            if (row.result == Result::LateApproval) {
                t.answerHeld(Answer::Approve);   // this tender's
            } else {
                const auto waited = [&] { return s.closed() || !s.timerActive(); };
                if (row.result == Result::Released) {
                    // A whole wait without its result.
                    for (int n = 0; n < 200 && !waited(); ++n) {
                        pumpEvents(1);
                        k.lane.clock.advance(v.intervalMs);
                    }
                } else {
                    t.answerHeld(Answer::Decline);
                    if (v.vx)
                        ticksUntil(k, waited, 10);
                    else
                        pumpUntil(waited, 60000);
                }
                EXPECT_FALSE(s.timerActive());
                EXPECT_FALSE(s.closed());
                // The cashier, who sees the terminal, lets the request go;
                // this tender's own goes out.
                if (row.result == Result::Released)
                    k.lane.dialogs.answer(platform::Answer::Yes);
                t.mode = Answer::Approve;
                press(s, card, d.cashOut);
                t.pty.settle();
                ++requests;
            }
            awaitClosed(k, s);
        });
    }

    // What the terminal charged is what the lane records.
    EXPECT_EQ(t.cardRequests(), requests) << "no request sent twice: " << t.pty.requests.join(' ').toStdString();
    const qint64 charged = docketCharge + (row.result == Result::Approved ? nextDocket : 0);
    EXPECT_EQ(t.charged, charged) << "the terminal charged each docket once";
    const Recorded r = recorded(k.lane, slip, day);
    ASSERT_TRUE(r.header.has_value());
    EXPECT_EQ(r.header->saleType, SaleType::Eftpos);
    EXPECT_EQ(cents(r.header->tendered), docketCharge) << "the docket";
    EXPECT_EQ(r.eftpos, docketCharge) << "the payment rows";
    EXPECT_EQ(r.cashOut, d.cashOut.isEmpty() ? 0 : cents(d.cashOut.toDouble()));
    EXPECT_EQ(r.rows, row.kind == Kind::SecondPart && row.result != Result::Approved ? 2 : 1);
    EXPECT_EQ(r.floatSales, std::max<qint64>(docketCharge, 0) + (row.result == Result::Approved ? nextDocket : 0))
        << "the float";
    EXPECT_EQ(r.banking, t.charged) << "the day's banking";
    EXPECT_FALSE(QFile::exists(SaleJournal(k.lane.programDir).path())) << "the approval journal is stored and gone";
    EXPECT_FALSE(QFile::exists(payment::HeldRequestFile(k.lane.programDir).path())) << "the ledger holds nothing";
}

// The table's cells turned over the terminals: terminal t takes, of each
// kind k, the result k + t, so that each meets every kind and every result
// and every cell is run (by more than one terminal when there are more
// terminals than results); with BRINDLE_CARD_TABLE_WHOLE set, every cell
// against every terminal.
std::vector<Row> rowsOver(const std::vector<std::string>& terminals)
{
    const bool whole = qEnvironmentVariableIsSet("BRINDLE_CARD_TABLE_WHOLE");
    std::vector<Row> out;
    const std::vector<Kind> kinds = {Kind::Purchase, Kind::Refund, Kind::CashOut, Kind::SecondPart};
    const std::vector<Result> results = {Result::Approved, Result::Declined, Result::LateApproval, Result::Released};
    for (size_t k = 0; k < kinds.size(); ++k)
        for (size_t r = 0; r < results.size(); ++r)
            for (size_t t = 0; t < terminals.size(); ++t)
                if (whole || r == (k + t) % results.size())
                    out.push_back({terminals[t], kinds[k], results[r]});
    return out;
}

std::string rowTestName(const ::testing::TestParamInfo<Row>& info)
{
    const Row& r = info.param;
    return r.terminal + "_" + kindName(r.kind) + "_" + resultName(r.result);
}

// Regression: run from a shell where SIGPIPE is at its default, the table
// died by SIGPIPE now and then: the rig wrote to its pipe to a lane it had
// already killed (forkRow's "taken").  A write to a killed lane is an
// error the rig handles, never the end of the test program.
TEST(CardScenariosKillRig, AWriteToAKilledLaneIsAnErrorTheRigHandles)
{
    int toLane[2];
    ASSERT_EQ(pipe(toLane), 0);
    std::fflush(nullptr);
    const pid_t lane = fork();
    ASSERT_GE(lane, 0);
    if (lane == 0) {
        ::close(toLane[1]);
        for (;;)
            ::pause();
    }
    ::close(toLane[0]);
    ::kill(lane, SIGKILL);
    int status = 0;
    waitpid(lane, &status, 0);
    errno = 0;
    EXPECT_EQ(::write(toLane[1], "t", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    ::close(toLane[1]);
}

class CardScenariosKill : public ::testing::TestWithParam<Row> {};

// Regression (the approved rows): a lane killed between the counter
// journalling a card approval and the tender screen letting the request go
// from the ledger came back still holding the request.  Its sale was stored
// at the start, yet the next card tender waited on the request: TwoWay took
// the terminal's result for it as an approval of a docket closed meanwhile
// and reversed it (the stored sale says paid by card, the card was paid
// back), VXLink told the cashier the card stayed charged.  An entry whose
// docket's header records its approval now goes when the ledger is read.

TEST_P(CardScenariosKill, TerminalChargeIsWhatTheLaneRecordsAfterItsRestart)
{
    runRow(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Serial, CardScenariosKill,
                         ::testing::ValuesIn(rowsOver({"TwoWay", "TwoWay1", "Wolfstrike", "VXLink"})), rowTestName);


// ---- the network providers ----
//
// The same rows against DPS, NITRO, SmartLink, NZ EFTPOS and SmartConnect,
// each terminal in this process on its real transport (net_terminals.h).
// What the terminal does with the request out while the lane is down is
// done before the lane starts again: approved, declined, or given up with
// nothing said (the lane asks the cashier, who answers from what the
// terminal shows).  A provider that can learn the result from its terminal
// (NZ EFTPOS, from the answer left in its exchange folder) settles the
// request by it; the others ask the cashier, and a request the terminal
// approved stays in the ledger, nothing new sent, the cashier told its
// amount: that part is then what the card was charged beyond the sale.

namespace net = brindle::testing::net_terminals;

// The child's wait for a network terminal's answer: each wait is for the
// event (real time, bounded), the lane's clock moving one poll tick after
// it once the terminal has what was sent (the NZ EFTPOS client has taken
// the request file), less in all than any of the lane's give-ups.
bool awaitNetTerminal(FakeClock& clock, qint64 tickMs, const QString& exchange, const std::function<bool()>& done)
{
    for (qint64 moved = 0; moved < 50000; moved += tickMs) {
        if (pumpUntil(done, 20))
            return true;
        if (!exchange.isEmpty())
            pumpUntil([&] { return !QFileInfo::exists(exchange + "/TXN.INP"); }, 5000);
        clock.advance(tickMs);
    }
    return done();
}

void runNetRow(const Row& row)
{
    const Amounts d = amountsOf(row.kind);
    KillLane k;
    const double slip = 100;
    const int before = row.kind == Kind::SecondPart ? 1 : 0;   // requests before the row's
    const qint64 docketCharge = cents(d.goods) + (d.cashOut.isEmpty() ? 0 : cents(d.cashOut.toDouble()));
    const qint64 tick = net::makeRig(row.terminal)->intervalMs();
    const QString exchange = row.terminal == "NzEftpos" ? k.lane.root.path() + "/exchange" : QString();
    k.awaitAnswer = [&](const std::function<bool()>& done) {
        return awaitNetTerminal(k.lane.clock, tick, exchange, done);
    };
    std::unique_ptr<net::Terminal> t;
    using Mode = net::Account::Mode;
    k.forkRow(
        row, before + 1,
        [&] {
            t = net::terminalOf(row.terminal);
            t->prepare({k.lane.root.path(), k.lane.programDir, slip});
            k.setTerminal(t->rig->eftProv(), t->rig->ocxLoc(), t->rig->merchId());
            if (row.kind == Kind::SecondPart)
                t->account.script.push_back(Mode::Approve);
            t->account.script.push_back(row.result == Result::Approved ? Mode::Approve : Mode::Silent);
        },
        [&] {
            t->service();
            return t->account.requestCount();
        },
        [&] { return "requests: " + std::to_string(t->account.requestCount()); });
    if (::testing::Test::HasFatalFailure())
        return;
    const QDate day = k.lane.clock.today();
    // What the terminal does with the request out while the lane is down.
    switch (row.result) {
    case Result::Approved: break;
    case Result::Declined: t->declineWhileStopped(); break;
    case Result::LateApproval: t->approveWhileStopped(); break;
    case Result::Released: t->giveUp(); break;
    }
    t->account.mode = Mode::Approve;   // what is sent from now on

    // The lane starts again; a receipt is asked for a sale completed (the
    // approved row's next docket; for the others, once their screen is paid).
    net::Cashier cashier(k.lane.dialogs, t->account);
    const std::unique_ptr<CounterSession> started = startAgain(k, row, slip, row.result == Result::Approved);
    if (!started->bLoggedOn)
        return;
    CounterSession& counter = *started;

    int requests = before + 1;
    const qint64 nextDocket = 500;
    const auto waited = [](payment::EftposTender& s) { return [&s] { return s.closed() || !s.timerActive(); }; };
    const auto told = [&] { return " | told: " + cashier.told.join('|').toStdString(); };
    if (row.result == Result::Approved) {
        // The approval is stored: the next docket's card payment goes out
        // at once, and the card is charged nothing back.
        nextDocketByCard(
            k, counter, requests, [&] { return t->account.requestCount(); },
            [&](payment::EftposTender& s) { net::runTerminal(k.lane.clock, *t, waited(s)); });
        ++requests;
    } else {
        // The docket left unpaid is taken up through the review, and its
        // "EFTPOS" key opens the tender screen; "To pinpad" settles the
        // request the ledger holds before anything new goes out.
        reviewDocket(k, counter, slip);
        if (::testing::Test::HasFatalFailure())
            return;
        const QString card = row.kind == Kind::SecondPart ? QStringLiteral("10.00") : d.card;
        tenderByCard(k, counter, [&](payment::EftposTender& s) {
            press(s, card, d.cashOut);
            net::runTerminal(k.lane.clock, *t, waited(s));
            if (!s.closed() && s.amounts.toPinpadEnabled && !cashier.keptBack) {
                // Declined: this tender's own request.
                press(s, card, d.cashOut);
                net::runTerminal(k.lane.clock, *t, waited(s));
            }
            if (cashier.keptBack) {
                // The terminal approved it and the lane cannot learn so:
                // nothing new goes out, the screen is closed unpaid.
                EXPECT_FALSE(s.closed());
                s.Button13Click();
            } else if (s.closed() && s.amounts.bAccept) {
                k.lane.fakes.prompts.answerConfirm(false);   // no receipt for the sale it completes
            }
            EXPECT_TRUE(s.closed()) << s.edMessage.toStdString() << " / " << s.edMessage2.toStdString() << told();
        });
        requests += row.result == Result::LateApproval ? 0 : 1;
    }
    EXPECT_FALSE(t->account.sentWhileHeld) << "a request went out while the terminal had one without a result";
    EXPECT_EQ(t->account.requestCount(), requests) << "no request sent twice" << told();

    // What the terminal charged is what the lane records, but for a
    // request the cashier kept back as approved: the ledger keeps it and
    // the cashier was told its amount.
    const qint64 charged = t->account.chargedCents();
    const std::optional<payment::HeldRequest> held = payment::HeldRequestFile(k.lane.programDir).read();
    qint64 kept = 0;
    if (cashier.keptBack) {
        ASSERT_TRUE(held.has_value()) << "the request the terminal approved stays in the ledger" << told();
        kept = held->signedCardCents() + held->cashOutCents;
        EXPECT_EQ(kept, docketCharge - (row.kind == Kind::SecondPart ? 1000 : 0)) << held->describe().toStdString();
        const QString dollars = QString::number(double(std::abs(kept)) / 100.0, 'f', 2);
        EXPECT_TRUE(std::any_of(cashier.told.begin(), cashier.told.end(),
                                [&](const QString& m) {
                                    return m.startsWith("The terminal has given no result for")
                                           && m.contains('$' + dollars);
                                }))
            << "the cashier is told the request and its amount" << told();
    } else {
        EXPECT_FALSE(held.has_value()) << "the ledger holds nothing: " << held->describe().toStdString();
        EXPECT_EQ(charged, docketCharge + (row.result == Result::Approved ? nextDocket : 0))
            << "the terminal charged each docket once";
    }
    const qint64 recordedCharge = charged - kept - (row.result == Result::Approved ? nextDocket : 0);
    const Recorded r = recorded(k.lane, slip, day);
    ASSERT_TRUE(r.header.has_value());
    EXPECT_EQ(cents(r.header->tendered), recordedCharge) << "the docket";
    if (recordedCharge != 0)
        EXPECT_EQ(r.header->saleType, SaleType::Eftpos);
    EXPECT_EQ(r.eftpos, recordedCharge) << "the payment rows";
    EXPECT_EQ(r.cashOut, d.cashOut.isEmpty() || kept != 0 ? 0 : cents(d.cashOut.toDouble()));
    EXPECT_EQ(r.rows, (row.kind == Kind::SecondPart && row.result != Result::Approved ? 1 : 0) + (kept != 0 ? 0 : 1));
    EXPECT_EQ(r.floatSales, std::max<qint64>(recordedCharge, 0) + (row.result == Result::Approved ? nextDocket : 0))
        << "the float";
    EXPECT_EQ(r.banking, charged - kept) << "the day's banking";
    EXPECT_FALSE(QFile::exists(SaleJournal(k.lane.programDir).path())) << "the approval journal is stored and gone";
}

class CardScenariosKillNet : public ::testing::TestWithParam<Row> {};

TEST_P(CardScenariosKillNet, TerminalChargeIsWhatTheLaneRecordsAfterItsRestart)
{
    runNetRow(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Network, CardScenariosKillNet,
                         ::testing::ValuesIn(rowsOver({"Dps", "Nitro", "SmartLink", "NzEftpos", "SmartConnect"})),
                         rowTestName);

} // namespace

} // namespace card_scenarios_kill_test
