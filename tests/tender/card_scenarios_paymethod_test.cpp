// The card requests of "Other tenders" as a shop meets them: the
// payment-method screen's "EFTPOS / Coupon" and the "Cash and EFTPOS" key,
// each a card part of 8.00 beside 2.00 of coupon or cash on a docket of
// 10.00, through the counter, the lane's real provider and the real tender
// screens against each simulated serial terminal on its pseudo-terminal
// and each network provider's on its own transport (the second table,
// below), on the fake clock:
// {approved, declined, no result then a late approval, no result then let
// go by the cashier} x {the same screen, the screens closed and opened
// again, a part reversed by "Cancel", the lane killed and started again}.
// Each row checks that what the terminal charged (its approvals with their
// sign, a reversal taking back) is what the docket's header, its payment
// row, the till float and the approval's journal record.
#include "eftpos_rigs.h"
#include "card_rows.h"
#include "net_terminals.h"
#include "serial_lane_fixture.h"

#include "review_fixture.h"
#include "pos/CounterReview.h"
#include "pos/CounterSession.h"
#include "pos/SaleCompletionFlow.h"
#include "pos/SaleJournal.h"
#include "payment/HeldRequest.h"
#include "tender/forms/TenderForms.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <limits>
#include <ostream>
#include <tuple>

namespace card_scenarios_paymethod_test {

using namespace brindle;
using namespace brindle::payment;
using namespace brindle::testing::serial_lane;
using brindle::testing::CounterLane;
using brindle::testing::PtyTerminal;
using brindle::testing::pumpUntil;

namespace {

enum class Part { Coupon, Cash };   // "EFTPOS / Coupon", "Cash and EFTPOS"
using brindle::testing::card_rows::Result;
using brindle::testing::card_rows::resultName;
enum class Road { Same, Reopened, Reversed, Killed };

struct Row {
    Part part;
    Result result;
    Road road;
};

const char* partName(Part p)
{
    return p == Part::Coupon ? "EftposCoupon" : "CashEftpos";
}
const char* roadName(Road r)
{
    switch (r) {
    case Road::Same: return "SameScreen";
    case Road::Reopened: return "Reopened";
    case Road::Reversed: return "CancelReversal";
    case Road::Killed: return "Killed";
    }
    return "";
}

void PrintTo(const Row& r, std::ostream* os)
{
    *os << partName(r.part) << '/' << resultName(r.result) << '/' << roadName(r.road);
}

qint64 cents(double amount)
{
    return std::llround(amount * 100);
}

// Why a row cannot be run on any terminal, or empty.
const char* roadNotApplicable(const Row& r)
{
    if (r.road == Road::Reversed && r.result == Result::Released)
        return "a reversal without a result is waited on again by every \"Cancel\"; the cashier lets a request go "
               "at \"To pinpad\", which a screen with its reversal out does not send (Released x Reopened is that "
               "road)";
    if (r.road == Road::Reopened && r.result == Result::Approved)
        return "an approval closes its screen: there is nothing left to open again";
    return nullptr;
}

// Why a row of the table cannot be run, or empty.
const char* notApplicable(const Variant& v, const Row& r)
{
    if (const char* why = roadNotApplicable(r))
        return why;
    if (r.road == Road::Same && r.result == Result::Released)
        return "the screen's own request without a result is waited on again at every \"To pinpad\"; the cashier "
               "is asked to let it go only by a screen opened again";
    if (r.road == Road::Killed && r.part == Part::Cash && !qEnvironmentVariableIsSet("BRINDLE_CARD_TABLE_WHOLE"))
        return "a lane killed with a \"Cash and EFTPOS\" part out takes the same road to the ledger and the journal "
               "on every terminal: to keep to the CI budget it runs on the network terminals' table "
               "(BRINDLE_CARD_TABLE_WHOLE=1 runs it here too)";
    if (v.vx && r.road == Road::Reversed && r.result != Result::Approved)
        return "VXLink has no reversal: \"Cancel\" keeps the part paid and says so (the Approved row checks it)";
    if (r.road == Road::Killed && !v.vx && std::string(v.eftProv) != brindle::testing::serial_lane::kIct.eftProv)
        return "the three TwoWay terminals share one link and one ledger: the lane killed and started again runs "
               "once for them, on TwoWay iCT (a process started a row)";
    if (!v.vx && std::string(v.eftProv) != brindle::testing::serial_lane::kIct.eftProv
        && (r.road == Road::Reopened || (r.road == Road::Reversed && r.result != Result::Declined)))
        return "the three TwoWay terminals differ only in their result texts and poll: the same screen's rows and "
               "the refused reversal read those; a request held across screens and a reversal taken back are the "
               "link's and its ledger's, run once for them on TwoWay iCT";
    return nullptr;
}

std::vector<Row> rows()
{
    std::vector<Row> out;
    for (Part p : {Part::Coupon, Part::Cash})
        for (Result r : {Result::Approved, Result::Declined, Result::LateApproval, Result::Released})
            for (Road road : {Road::Same, Road::Reopened, Road::Reversed, Road::Killed})
                out.push_back({p, r, road});
    return out;
}

// After an approval on the tender screen: the sale the journal holds
// (read back by its reader) records the card the terminal charged.
void checkJournalOf(const CounterLane& lane, qint64 charged)
{
    const std::optional<pos::StoredSale> j = pos::SaleJournal(lane.programDir).read();
    ASSERT_TRUE(j.has_value()) << "journalled at the approval";
    EXPECT_EQ(cents(j->payment.eftpos), charged) << "the journal's card part";
    EXPECT_EQ(cents(j->tendered), 1000);
}

// The serial terminal's side: answers every card request as `mode` says
// and keeps what it charged, in cents (a purchase +, a refund or reversal -).
struct Card {
    using Answer = CardAnswer;

    Card(const Variant& v, PtyTerminal& t) : variant(v), pty(t)
    {
        pty.respond = [this](const QByteArray& p) { return answer(p); };
    }

    int requests() const
    {
        int n = 0;
        for (const QByteArray& r : pty.requests)
            n += isCardRequest(variant, r) ? 1 : 0;
        return n;
    }

    Chunks answer(const QByteArray& p)
    {
        if (variant.vx)
            return vx.reply(variant, p, mode, [this](qint64 amount) { charged += amount; });
        if (!isCardRequest(variant, p))
            return {};
        pending = signedCardAmount(variant, p);
        switch (mode) {
        case Answer::Approve:
            charged += std::exchange(pending, 0);
            return twoWayApproval(variant);
        case Answer::Decline:
            pending = 0;
            // A reversal refused closes its screen at the result: nothing
            // after it is read.
            if (p.startsWith("TR"))
                return {twoWayMessage("DENTER PIN"), result(variant, "DECLINED")};
            return twoWayDecline(variant);
        case Answer::Silent:
            return {twoWayMessage("DENTER PIN")};
        }
        return {};
    }

    // TwoWay: the terminal sends its approval of the request it holds
    // (VXLink answers the lane's next status poll).
    void approveHeld()
    {
        mode = Answer::Approve;
        if (variant.vx)
            return;
        charged += std::exchange(pending, 0);
        pty.send(result(variant, "APPROVED") + twoWayMessage("DPAYMARK EFTPOS"));
    }

    Variant variant;
    PtyTerminal& pty;
    Answer mode = Answer::Approve;
    qint64 charged = 0;
    qint64 pending = 0;
    VxCardRequests vx;
};

brindle::testing::Values laneSettings(const Variant& v, const QString& device)
{
    return {{"EFTPOSON", 1}, {"EFTPROV", v.eftProv}, {"OCXLOC", device}, {"PROMPTRECP", 0}};
}

// The lane itself, in whichever process runs it: the counter with the
// lane's real provider and tender screens.  settle() lets the line go
// quiet (the test's terminal in this process, or the event loop while the
// terminal is another process's).
struct Till {
    Till(const Variant& v, Part p, const platform::Paths& paths, brindle::testing::FakeClock& clock,
         brindle::testing::ScriptedDialogs& dialogs, brindle::testing::CounterFakes& fakes,
         std::function<void()> settle)
        : variant(v), part(p), paths(paths), clock(clock), dialogs(dialogs), fakes(fakes), settle(std::move(settle))
    {
    }

    // The lane starts (again): a counter of its own, logged on.
    void start()
    {
        screens.attach(nullptr);
        counter.reset();
        fakes.prompts.onLogon(brindle::testing::typeCashier("101"));
        counter = std::make_unique<pos::CounterSession>(
            paths, 1, true,
            pos::CounterSeams{fakes.prompts, fakes.display, screens, fakes.documents, fakes.stock});
        screens.attach(counter.get());
        counter->FormActivate();
    }

    // The docket of 10.00 the rows pay.
    double openDocket()
    {
        const double slip = counter->dCurrSlipNo;
        pos::DocketLine line;
        line.coyCode = 1;
        line.slipNo = int(slip);
        line.slipCoy = pos::docketKey(slip, 1);
        line.matCode = "TEA";
        line.saleDesc = "Pot of tea";
        line.netPrice = line.unitPrice = 10;
        line.gstAmt = counter->CalcGST(10);
        line.noItems = 1;
        line.saleDate = clock.today();
        counter->records().appendLine(line);
        counter->RefreshDueAmount();
        return slip;
    }

    // One poll tick of the tender screen, and the bytes it set moving.
    void tick()
    {
        brindle::testing::pumpEvents(2);
        clock.advance(variant.intervalMs);
        settle();
    }

    // Runs the exchange "To pinpad" started until the screen closes or
    // stops waiting; silent: the terminal gives no answer.
    void run(EftposTender& s, bool silent)
    {
        const auto done = [&] { return s.closed() || !s.timerActive(); };
        if (variant.vx) {
            for (int k = 0; k < 120 && !done(); ++k)
                tick();
        } else if (silent) {
            // Nothing comes down the line: only the lane's own writes.
            for (int k = 0; k < 300 && !done(); ++k) {
                brindle::testing::pumpEvents(1);
                clock.advance(variant.intervalMs);
            }
            brindle::testing::pumpEvents(1);
        } else {
            settle();
            for (int k = 0; k < 40 && !done(); ++k)
                tick();
        }
    }

    // The card part with the other part beside it, and "To pinpad".
    void press(EftposTender& s, const QString& cardPart = "8.00")
    {
        s.amounts.setText(1, "2.00");
        s.amounts.setText(2, cardPart);
        s.BitBtn3Click();
        settle();
    }

    // The row's road to the EFTPOS tender screen: "Other tenders" and
    // "EFTPOS / Coupon" (the payment-method screen cancelled when the
    // tender leaves it open), or the "Cash and EFTPOS" key; onTender is
    // what the cashier does on the tender screen.
    void open(const std::function<void(EftposTender&)>& onTender)
    {
        if (part == Part::Coupon) {
            dialogs.onModal(
                [](QDialog& form) {
                    auto* screen = dynamic_cast<TTSQSPayMethodForm*>(&form);
                    if (!screen)
                        return int(QDialog::Rejected);   // the wrong form: failed by the script
                    screen->BitBtn10->click();
                    if (!screen->rules.closed)
                        screen->BitBtn1->click();
                    return int(QDialog::Rejected);
                },
                "brindle::payment::TTSQSPayMethodForm");
        }
        dialogs.onModal(
            [&](QDialog& form) {
                auto* screen = dynamic_cast<TTSEFTPOSPayForm*>(&form);
                if (!screen)
                    return int(QDialog::Rejected);   // the wrong form: failed by the script
                EftposTender& s = screen->tender;
                onTender(s);
                // The sale is stored: its receipt question.
                if (s.closed() && s.amounts.bAccept)
                    fakes.prompts.answerConfirm(false);
                return int(QDialog::Rejected);
            },
            "brindle::payment::TTSEFTPOSPayForm");
        pos::SaleCompletionFlow flow(*counter);
        if (part == Part::Coupon)
            flow.SaveSale();
        else
            flow.TenderKey(pos::TenderCode::CashEftpos);
    }

    Variant variant;
    Part part;
    const platform::Paths& paths;
    brindle::testing::FakeClock& clock;
    brindle::testing::ScriptedDialogs& dialogs;
    brindle::testing::CounterFakes& fakes;
    std::function<void()> settle;
    LaneEftposProvider provider;
    PaymentScreens screens{provider};
    std::unique_ptr<pos::CounterSession> counter;
};

// The test's side: a lane's folders, the terminal on its pseudo-terminal,
// and the lane (started, with the docket open, unless another process is
// to run it first).
struct Counter {
    Counter(const Variant& v, Part p, bool started = true)
        : part(p), pty(v.vx ? PtyTerminal::Protocol::VxLink : PtyTerminal::Protocol::TwoWay, ptyFolder.path()),
          lane(laneSettings(v, pty.devicePath())), card(v, pty),
          till(v, p, *lane.paths, lane.clock, lane.dialogs, lane.fakes, [this] { pty.settle(); })
    {
        lane.insert("StkCntrl.DBF", {{"COYCODE", 1}, {"LASTSLIPNO", 99.0}});
        if (!started)
            return;
        till.start();
        slip = till.openDocket();
    }

    void run(EftposTender& s) { till.run(s, card.mode == Card::Answer::Silent); }
    void press(EftposTender& s, const QString& cardPart = "8.00") { till.press(s, cardPart); }
    void open(const std::function<void(EftposTender&)>& onTender) { till.open(onTender); }
    pos::CounterSession& counter() { return *till.counter; }

    // The terminal approves the request it holds; the screen takes it.
    void approveHeld(EftposTender& s)
    {
        card.approveHeld();
        for (int k = 0; k < 20 && !s.closed(); ++k)
            till.tick();
    }

    // After an approval on the tender screen: the sale the journal holds
    // (read back by its reader) records the card the terminal charged.
    void checkJournal() const { checkJournalOf(lane, card.charged); }

    bool stored() { return pos::paymentRowCount(counter().records(), slip) > 0; }

    Part part;
    QTemporaryDir ptyFolder;
    PtyTerminal pty;
    CounterLane lane;
    brindle::testing::ScopedFakePrinters printers{{"Receipt"}, "Receipt"};
    Card card;
    Till till;
    double slip = 100;
};

// The docket stored as the terminal charged it: its payment rows (one, or
// a part kept paid and the rest), header and float.
void checkStoredOf(const CounterLane& lane, pos::CounterSession& counter, Part part, double slip, qint64 charged,
                   const pos::TillFloat& before)
{
    const std::vector<pos::PaymentRow> payments = brindle::testing::paymentRows(lane.dataDir);
    ASSERT_FALSE(payments.empty());
    qint64 card = 0, other = 0, wrong = 0;
    for (const pos::PaymentRow& p : payments) {
        card += cents(p.eftpos);
        other += cents(part == Part::Coupon ? p.coupon : p.cash);
        wrong += cents(part == Part::Coupon ? p.cash : p.coupon);
    }
    EXPECT_EQ(card, charged) << "what the terminal charged is the payment rows' card part";
    EXPECT_EQ(other, 200) << "the other part beside the card";
    EXPECT_EQ(wrong, 0);
    const pos::DocketHeader h = *counter.records().header(slip);
    if (payments.size() == 1)
        EXPECT_EQ(h.saleType, part == Part::Coupon ? PayMethodSaleType::EftposCoupon : pos::SaleType::CashEftpos);
    EXPECT_EQ(cents(h.tendered), charged + 200) << "TENDERED";
    EXPECT_EQ(cents(h.netAmt), 1000);
    // The float's sales are what was tendered: a docket paid in part adds
    // the rest once it is paid.
    const pos::TillFloat after = *pos::tillFloatAt(counter.records(), before.recNo);
    EXPECT_EQ(cents(after.totSales - before.totSales), cents(h.tendered)) << "the float's sales";
    EXPECT_EQ(cents(after.totInTill - before.totInTill), part == Part::Cash ? 200 : 0) << "the cash in the till";
    EXPECT_FALSE(QFile::exists(pos::SaleJournal(lane.programDir).path())) << "the journal goes once stored";
}

void checkStored(Counter& c, const pos::TillFloat& before)
{
    checkStoredOf(c.lane, c.counter(), c.part, c.slip, c.card.charged, before);
}

// A tender screen's steps.
using Step = std::function<void(EftposTender&)>;

// Pays the docket on a new tender screen: approved at once.
Step payNow(Counter& c)
{
    return [&c](EftposTender& s) {
        c.card.mode = Card::Answer::Approve;
        c.press(s);
        c.run(s);
        ASSERT_TRUE(s.closed()) << s.edMessage.toStdString() << " / " << s.edMessage2.toStdString();
        c.checkJournal();
    };
}

// On a screen that may still see a request of the row without a result:
// "To pinpad" waits on it; approved late, or let go by the cashier; then
// (a reversal's approval pays nothing) what is left is paid.
Step settleHeld(Counter& c, Result r, int requestsBefore)
{
    return [&c, r, requestsBefore](EftposTender& s) {
        if (r == Result::Approved || r == Result::Declined) {
            payNow(c)(s);
            return;
        }
        c.press(s);
        EXPECT_EQ(c.card.requests(), requestsBefore) << "nothing new while the terminal may approve the first";
        if (r == Result::LateApproval) {
            c.approveHeld(s);
        } else {
            c.run(s);   // a whole window on the held request
            c.lane.dialogs.answer(platform::Answer::Yes);
            c.card.mode = Card::Answer::Approve;
            c.press(s);
            const QStringList told = c.lane.dialogs.texts();
            EXPECT_TRUE(std::any_of(told.begin(), told.end(), [](const QString& m) {
                return m.startsWith("The terminal has given no result for");
            })) << told.join('|').toStdString();
            EXPECT_EQ(c.card.requests(), requestsBefore + 1) << "the new request once the first is let go";
            c.run(s);
        }
        if (!s.closed()) {
            c.card.mode = Card::Answer::Approve;
            c.press(s);
            c.run(s);
        }
        ASSERT_TRUE(s.closed()) << s.edMessage.toStdString() << " / " << s.edMessage2.toStdString()
                                << " | requests: " << c.pty.requests.join(' ').toStdString();
        c.checkJournal();
    };
}

Card::Answer answerOf(Result r)
{
    return r == Result::Declined ? Card::Answer::Decline
           : r == Result::Approved ? Card::Answer::Approve
                                   : Card::Answer::Silent;
}

// The row's request: the card part sent and answered as the row says.
void firstRequest(Counter& c, EftposTender& s, Result r, const QString& cardPart = "8.00")
{
    c.card.mode = answerOf(r);
    c.press(s, cardPart);
    c.run(s);
}

// The docket left unpaid by a lane that stopped: reviewed at the next
// start, its "Other tenders" (or its key) paid from there.
void reviewDocket(pos::CounterSession& counter, double slip)
{
    brindle::testing::FakeDocketScreens docketScreens;
    docketScreens.reviews.push_back(pos::ReviewChoice{pos::docketKey(slip, 1), pos::docketNumberText(slip), true});
    pos::CounterReview(counter, docketScreens).ReviewSale(false);
    ASSERT_EQ(counter.dCurrSlipNo, slip);
}

// Runs a lane in a process of its own (this program, its test `filter`)
// with env until it ends by its kill: its own, or this process's once
// killNow() holds (the terminal here has the row's request).  The terminal
// answers the child on this event loop, which sleeps until a byte, the
// check's tick or the child's end wakes it (the timer only bounds a child
// that hangs).
void runChildLane(const QString& filter, const QProcessEnvironment& env, const std::function<bool()>& killNow = {})
{
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + filter});
    QEventLoop loop;
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&child, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            loop.quit();
    });
    QTimer check;
    if (killNow) {
        QObject::connect(&check, &QTimer::timeout, [&] {
            if (killNow()) {
                check.stop();
                child.kill();
            }
        });
        check.start(5);
    }
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    if (child.state() != QProcess::NotRunning)
        loop.exec();
    ASSERT_EQ(child.state(), QProcess::NotRunning) << "the child lane still runs after two minutes";
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardOutput().toStdString();
}

// The lane's paths and the row's result, for the child.
QProcessEnvironment childEnv(const CounterLane& lane, Part p, Result r)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("BRINDLE_OTC_PROGRAM", lane.programDir);
    env.insert("BRINDLE_OTC_DATA", lane.dataDir);
    env.insert("BRINDLE_OTC_PART", QString::number(int(p)));
    env.insert("BRINDLE_OTC_RESULT", QString::number(int(r)));
    return env;
}

// The lane in a process of its own runs the row's request (an approval:
// until the tender screen has stamped the docket) and is killed.
void runKilledLane(Counter& c, const Variant& v, Result r)
{
    QProcessEnvironment env = childEnv(c.lane, c.part, r);
    env.insert("BRINDLE_OTC_VARIANT", v.eftProv);
    c.card.mode = answerOf(r);
    runChildLane("OtherTendersCardChild.*", env);
    c.pty.settle();
}

void runRow(const Variant& v, const Row& row)
{
    if (const char* why = notApplicable(v, row))
        GTEST_SKIP() << why;
    Counter c(v, row.part, row.road != Road::Killed);
    std::optional<pos::TillFloat> before;
    if (row.road != Road::Killed)
        before = *pos::tillFloatAt(c.counter().records(), c.counter().floatRecNo());
    switch (row.road) {
    case Road::Same:
        c.open([&](EftposTender& s) {
            firstRequest(c, s, row.result);
            if (row.result == Result::Approved) {
                ASSERT_TRUE(s.closed());
                c.checkJournal();
                return;
            }
            ASSERT_FALSE(s.closed());
            if (row.result == Result::Declined)
                EXPECT_TRUE(s.amounts.toPinpadEnabled) << "a decline can be tried again";
            settleHeld(c, row.result, 1)(s);
        });
        break;
    case Road::Reopened:
        c.open([&](EftposTender& s) {
            firstRequest(c, s, row.result);
            ASSERT_FALSE(s.closed());
            s.Button13Click();   // "Cancel"
            ASSERT_TRUE(s.closed()) << s.edMessage.toStdString();
            EXPECT_FALSE(s.amounts.bAccept);
        });
        ASSERT_FALSE(c.stored());
        c.open(settleHeld(c, row.result, 1));
        break;
    case Road::Reversed: {
        // 5.00 of the card part approved, then "Cancel" and "Yes": the
        // reversal is answered as the row says.
        c.open([&](EftposTender& s) {
            c.card.mode = Card::Answer::Approve;
            c.press(s, "5.00");
            c.run(s);
            ASSERT_EQ(c.card.charged, 500);
            ASSERT_FALSE(s.closed());
            c.card.mode = answerOf(row.result);
            if (v.vx) {
                // No reversal on VXLink: the part stays paid, said so.
                s.Button13Click();
                ASSERT_TRUE(s.closed());
                EXPECT_TRUE(s.amounts.bAccept);
                EXPECT_TRUE(c.lane.dialogs.texts().contains(EftposText::keptPaid(5)))
                    << c.lane.dialogs.texts().join('|').toStdString();
                return;
            }
            c.lane.dialogs.answer(platform::Answer::Yes, EftposText::RefundQuestion);
            s.Button13Click();
            c.pty.settle();
            c.run(s);
            if (row.result == Result::LateApproval && !s.closed())
                c.approveHeld(s);
            ASSERT_TRUE(s.closed()) << s.edMessage.toStdString() << " / " << s.edMessage2.toStdString();
            const QStringList told = c.lane.dialogs.texts();
            if (row.result == Result::Declined) {
                EXPECT_TRUE(s.amounts.bAccept) << "the part stays paid";
                EXPECT_TRUE(told.contains(EftposText::reversalRefused(5))) << told.join('|').toStdString();
            } else {
                EXPECT_FALSE(s.amounts.bAccept);
                EXPECT_TRUE(told.contains(EftposText::reversed(5))) << told.join('|').toStdString();
            }
        });
        const int sent = c.card.requests();
        if (row.result == Result::Declined || v.vx) {
            // The docket is stored paid in part, as the card was charged;
            // the review's completion pays the rest.
            ASSERT_TRUE(c.stored());
            EXPECT_EQ(cents(c.counter().records().header(c.slip)->tendered), 700);
        }
        if (!c.stored())
            c.open(payNow(c));
        EXPECT_EQ(c.card.requests(), sent + (row.result == Result::Declined || v.vx ? 0 : 1));
        break;
    }
    case Road::Killed:
        runKilledLane(c, v, row.result);
        // The float the child's logon opened (the table's one row), as the
        // lane left it.
        before = pos::tillFloatAt(pos::SaleRecords(c.lane.dataDir, 1), 1);
        ASSERT_TRUE(before.has_value());
        c.till.start();   // the lane starts again
        if (row.result == Result::Approved) {
            EXPECT_TRUE(c.lane.dialogs.texts().contains(pos::CounterText::saleCompleted(c.slip)))
                << c.lane.dialogs.texts().join('|').toStdString();
            break;
        }
        EXPECT_FALSE(c.stored());
        before = pos::tillFloatAt(c.counter().records(), c.counter().floatRecNo());
        if (row.result == Result::Declined)
            EXPECT_EQ(c.card.charged, 0);
        reviewDocket(c.counter(), c.slip);
        c.open(settleHeld(c, row.result, 1));
        break;
    }
    // Whatever the row left unpaid is paid now, on a new screen.
    if (!c.stored())
        c.open(payNow(c));
    ASSERT_TRUE(c.stored()) << c.lane.dialogs.texts().join('|').toStdString();
    checkStored(c, *before);
}

using Param = std::tuple<std::string, Row>;

class OtherTendersCard : public ::testing::TestWithParam<Param> {};

TEST_P(OtherTendersCard, TerminalChargeIsWhatTheSaleRecords)
{
    runRow(variantNamed(std::get<0>(GetParam())), std::get<1>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Serial, OtherTendersCard,
                         ::testing::Combine(::testing::Values("TwoWay", "TwoWay1", "Wolfstrike", "VXLink"),
                                            ::testing::ValuesIn(rows())),
                         [](const ::testing::TestParamInfo<Param>& info) {
                             const Row& r = std::get<1>(info.param);
                             return std::get<0>(info.param) + "_" + partName(r.part) + "_" + resultName(r.result)
                                    + "_" + roadName(r.road);
                         });

// A docket paid in part by card on the sale screen ("Cancel", "No": 4.00 of
// 10.00 kept) and taken up through the review is completed on "Other
// tenders" with "EFTPOS / Coupon" for what is still to pay: the terminal
// is asked 4.00 beside 2.00 of coupon, the approval's journal holds the
// whole docket tendered, and the docket is stored paid in full with both
// card payments.
TEST(OtherTendersCardPartPaid, TheRestIsAskedAndStoredWithTheEarlierPayment)
{
    Counter c(variantNamed("TwoWay"), Part::Coupon);
    c.lane.dialogs.onModal(
        [&](QDialog& form) {
            EftposTender& s = dynamic_cast<TTSEFTPOSPayForm&>(form).tender;
            c.card.mode = Card::Answer::Approve;
            s.amounts.setText(1, "4.00");
            s.BitBtn3Click();
            c.run(s);
            EXPECT_FALSE(s.closed());
            c.lane.dialogs.answer(platform::Answer::No, EftposText::RefundQuestion);
            s.Button13Click();
            EXPECT_TRUE(s.closed() && s.amounts.bAccept) << "the part paid is kept";
            c.lane.fakes.prompts.answerConfirm(false);
            return int(QDialog::Rejected);
        },
        "brindle::payment::TTSEFTPOSPayForm");
    pos::SaleCompletionFlow(c.counter()).TenderKey(pos::TenderCode::Eftpos);
    ASSERT_EQ(c.card.charged, 400);
    ASSERT_TRUE(pos::isPartPaidEftpos(*c.counter().records().header(c.slip)));
    const pos::TillFloat before = *pos::tillFloatAt(c.counter().records(), c.counter().floatRecNo());

    reviewDocket(c.counter(), c.slip);
    ASSERT_TRUE(c.counter().bToProcess);
    ASSERT_EQ(c.counter().dueText().toStdString(), "6.00");
    c.open([&](EftposTender& s) {
        EXPECT_EQ(cents(s.amounts.dTotal), 600) << "what is still to pay";
        c.card.mode = Card::Answer::Approve;
        c.press(s, "4.00");
        c.run(s);
        ASSERT_TRUE(s.closed()) << s.edMessage.toStdString() << " / " << s.edMessage2.toStdString();
        // The approval's journal: this payment, and the docket's TENDERED
        // with the earlier one.
        const std::optional<pos::StoredSale> j = pos::SaleJournal(c.lane.programDir).read();
        ASSERT_TRUE(j.has_value()) << "journalled at the approval";
        EXPECT_EQ(cents(j->payment.eftpos), 400);
        EXPECT_EQ(cents(j->tendered), 1000);
        EXPECT_EQ(cents(j->netAmt), 1000);
        EXPECT_EQ(cents(c.counter().records().header(c.slip)->tendered), 400)
            << "the screen's stamp leaves the earlier payments' TENDERED to the store";
    });
    EXPECT_EQ(c.card.charged, 800);
    EXPECT_EQ(c.card.requests(), 2) << "each part asked once";
    const pos::DocketHeader h = *c.counter().records().header(c.slip);
    EXPECT_EQ(cents(h.netAmt), 1000);
    EXPECT_EQ(cents(h.tendered), 1000) << "paid in full: the review offers nothing more to pay";
    EXPECT_FALSE(pos::isPartPaidEftpos(h));
    qint64 card = 0, coupon = 0;
    int rows = 0;
    for (const pos::PaymentRow& p : brindle::testing::paymentRows(c.lane.dataDir)) {
        ++rows;
        card += cents(p.eftpos);
        coupon += cents(p.coupon);
    }
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(card, 800) << "both card payments";
    EXPECT_EQ(coupon, 200);
    const pos::TillFloat after = *pos::tillFloatAt(c.counter().records(), before.recNo);
    EXPECT_EQ(cents(after.totSales - before.totSales), 600) << "the float's sales take the rest";
    EXPECT_FALSE(QFile::exists(pos::SaleJournal(c.lane.programDir).path()));
    EXPECT_FALSE(HeldRequestFile(c.lane.programDir).read().has_value()) << "no card request left held";

    // The review, reading the docket back, finds nothing still to pay.
    const qsizetype toldBefore = c.lane.dialogs.texts().size();
    reviewDocket(c.counter(), c.slip);
    EXPECT_FALSE(c.counter().bToProcess) << "not offered for payment again";
    for (const QString& m : c.lane.dialogs.texts().mid(toldBefore))
        EXPECT_FALSE(m.startsWith("This docket has not been fully paid")) << m.toStdString();
}

// ---- The network providers' terminals ----

// The same table against the network providers' simulated terminals
// (net_terminals.h: DPS, NITRO and SmartLink on loopback TCP, the NZ
// EFTPOS client on its exchange folder, SmartConnect through HTTPS), each
// with its account of what it charged.  Where a provider cannot learn a
// held request's result (DPS, NITRO, SmartLink, SmartConnect: its answer
// is lost with the screen or the lane that waited on it), the cashier is
// asked before anything new goes out and answers from what the terminal
// shows: a request the terminal approved is kept back, the docket is left
// unpaid, and the row holds to what the cashier was told (its amount) and
// to the ledger keeping the request.
//
// Each row runs a few seconds (a lane, a peer, and a whole wait on the
// fake clock for the rows without a result); to keep to the CI budget each
// cell of the table runs once, the five terminals taking the cells in
// turn among those that can run it (netRows() below).
// BRINDLE_CARD_TABLE_WHOLE=1 runs every cell against every terminal.

using brindle::testing::net_terminals::Account;
using brindle::testing::net_terminals::Terminal;

const std::vector<std::string> kNetTerminals = {"Dps", "Nitro", "SmartLink", "NzEftpos", "SmartConnect"};

bool reverses(const std::string& terminal)
{
    return terminal != "SmartLink" && terminal != "SmartConnect";
}

// Why a row cannot be run against a network terminal, or empty.
const char* netNotApplicable(const std::string& terminal, const Row& r)
{
    if (const char* why = roadNotApplicable(r))
        return why;
    if (!reverses(terminal) && r.road == Road::Reversed && r.result != Result::Approved)
        return "SmartLink and SmartConnect have no reversal: \"Cancel\" keeps the part paid and says so (the "
               "Approved row checks it)";
    return nullptr;
}

// A row that waits a whole give-up on the fake clock: the NZ EFTPOS
// folder's 150 s and DPS's 1001 s of polls, seconds of a run each.  The
// rotated table leaves these to the other terminals (NZ EFTPOS and DPS
// meet the rows without a result when the lane is killed, and in a
// reversal); the whole table runs them.
bool costly(const std::string& terminal, const Row& r)
{
    return (terminal == "NzEftpos" || terminal == "Dps")
           && (r.result == Result::LateApproval || r.result == Result::Released)
           && (r.road == Road::Same || r.road == Road::Reopened);
}

struct NetRow {
    std::string terminal;
    Row row;
};

void PrintTo(const NetRow& r, std::ostream* os)
{
    *os << r.terminal << '/';
    PrintTo(r.row, os);
}

std::vector<NetRow> netRows()
{
    const bool whole = qEnvironmentVariableIsSet("BRINDLE_CARD_TABLE_WHOLE");
    std::vector<NetRow> out;
    size_t turn = 0;
    for (const Row& r : rows()) {
        std::vector<std::string> can;
        for (const std::string& t : kNetTerminals)
            if (!netNotApplicable(t, r) && !costly(t, r))
                can.push_back(t);
        if (can.empty()) {
            out.push_back({kNetTerminals[0], r});   // skipped with its reason
            continue;
        }
        if (whole) {
            for (const std::string& t : kNetTerminals)
                out.push_back({t, r});
            continue;
        }
        out.push_back({can[turn++ % can.size()], r});
    }
    return out;
}

// The cashier at the lane: the question before a new request while the
// terminal may hold one is answered from what the terminal shows; every
// other question and form goes to the lane's script.
class NetCashier : public brindle::testing::net_terminals::TerminalCashier {
public:
    using TerminalCashier::TerminalCashier;
    int runModal(QDialog& d) override { return lanes_.runModal(d); }
    void beep() override { lanes_.beep(); }

protected:
    platform::Answer otherMessage(const platform::Message& m) override { return lanes_.message(m); }
};

brindle::testing::Values netLaneSettings(const Terminal& t)
{
    return {{"EFTPOSON", 1}, {"EFTPROV", t.rig->eftProv()}, {"OCXLOC", t.rig->ocxLoc()},
            {"MERCHID", t.rig->merchId()}, {"PROMPTRECP", 0}};
}

struct NetCounter {
    NetCounter(const std::string& terminal, Part p, bool started = true)
        : name(terminal), term(brindle::testing::net_terminals::terminalOf(terminal)), prepared(prepare(*term, rigLane)),
          lane(netLaneSettings(*term)),
          till(Variant{"", false, false, term->rig->intervalMs()}, p, *lane.paths, lane.clock, lane.dialogs,
               lane.fakes, [] { brindle::testing::pumpEvents(5); }),
          cashier(lane.dialogs, term->account), part(p)
    {
        // What the rig set up in a lane's program folder (the service's
        // test CA, the DPS client's folder), in this lane's.
        const QDir from(rigLane.programDir);
        QDirIterator it(rigLane.programDir, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo f(it.next());
            const QString to = lane.programDir + "/" + from.relativeFilePath(f.filePath());
            if (f.isDir())
                QDir().mkpath(to);
            else
                QFile::copy(f.filePath(), to);
        }
        lane.insert("StkCntrl.DBF", {{"COYCODE", 1}, {"LASTSLIPNO", 99.0}});
        term->laneWaiting = [this] { return till.provider.tenderAwaiting(); };
        if (!started)
            return;
        till.start();
        slip = till.openDocket();
    }
    static bool prepare(Terminal& t, brindle::testing::EftposLane& l)
    {
        t.prepare({l.root.path(), l.programDir, l.slipNo});
        return true;
    }
    pos::CounterSession& counter() { return *till.counter; }
    Account& account() { return term->account; }

    // Steps the lane's poll until the screen closes or stops waiting, the
    // peer's answers crossing between ticks.
    void run(EftposTender& s)
    {
        brindle::testing::net_terminals::runTerminal(lane.clock, *term,
                                                     [&] { return s.closed() || !s.timerActive(); });
    }
    // Steps the poll while the terminal stays silent, until the screen
    // gives the request up (its result unknown), or for `ticks`.
    void runSilent(EftposTender& s, int ticks = std::numeric_limits<int>::max())
    {
        brindle::testing::net_terminals::runSilent(lane.clock, *term, s, ticks);
    }
    void press(EftposTender& s, const QString& cardPart = "8.00")
    {
        till.press(s, cardPart);
        term->service();
    }
    // Pays the docket at once; its journal holds what this approval charged.
    void pay(EftposTender& s)
    {
        const qint64 before = account().chargedCents();
        account().mode = Account::Mode::Approve;
        press(s);
        run(s);
        ASSERT_TRUE(s.closed()) << s.edMessage.toStdString() << " / " << s.edMessage2.toStdString();
        checkJournalOf(lane, account().chargedCents() - before);
    }
    bool stored() { return pos::paymentRowCount(counter().records(), slip) > 0; }
    // The terminal's late answer to the request it holds.
    void answerLate(Result r)
    {
        if (r == Result::LateApproval)
            term->approveLate();
        else
            term->declineLate();
        brindle::testing::pumpEvents(5);
        term->service();
    }

    std::string name;
    brindle::testing::EftposLane rigLane;   // where the rig writes its own files
    std::unique_ptr<Terminal> term;
    bool prepared;
    CounterLane lane;
    brindle::testing::ScopedFakePrinters printers{{"Receipt"}, "Receipt"};
    Till till;
    NetCashier cashier;
    Part part;
    double slip = 100;
};

Account::Mode netAnswerOf(Result r)
{
    return r == Result::Declined ? Account::Mode::Decline
           : r == Result::Approved ? Account::Mode::Approve
                                   : Account::Mode::Silent;
}

// On a screen that may see the row's request held from before (its
// late answer given while no screen waited): "To pinpad" settles it --
// the terminal's answer read where the provider can, else the cashier
// asked -- and what is left is paid.  A request the terminal approved and
// the provider cannot learn is kept back by the cashier: nothing is sent,
// the screen is cancelled and the docket left unpaid.
Step netSettleHeld(NetCounter& c, Result r)
{
    return [&c, r](EftposTender& s) {
        if (r == Result::Approved || r == Result::Declined) {
            c.pay(s);
            return;
        }
        const int before = c.account().requestCount();
        c.account().mode = Account::Mode::Approve;
        c.press(s);
        if (c.cashier.keptBack) {
            EXPECT_EQ(c.account().requestCount(), before) << "nothing new while the terminal holds an approval";
            EXPECT_FALSE(s.closed());
            s.Button13Click();   // "Cancel"
            ASSERT_TRUE(s.closed()) << s.edMessage.toStdString();
            EXPECT_FALSE(s.amounts.bAccept);
            return;
        }
        c.run(s);
        if (!s.closed()) {
            c.press(s);
            c.run(s);
        }
        ASSERT_TRUE(s.closed()) << s.edMessage.toStdString() << " / " << s.edMessage2.toStdString();
        EXPECT_EQ(c.account().requestCount(), before + (r == Result::Released ? 1 : 0))
            << "a late approval is this tender's; a request let go, a new one";
        checkJournalOf(c.lane, c.account().chargedCents());
    };
}

// The row's request, its "Cancel" and the late answer, on one screen;
// then the docket's tender screen opened again.
void netReopened(NetCounter& c, const Row& row)
{
    c.till.open([&](EftposTender& s) {
        c.account().mode = netAnswerOf(row.result);
        c.press(s);
        if (row.result == Result::Declined)
            c.run(s);
        else
            c.runSilent(s);
        ASSERT_FALSE(s.closed()) << s.edMessage.toStdString();
        s.Button13Click();   // "Cancel"
        c.run(s);
        if (!s.closed()) {
            // DPS: "Cancel" asked the client to cancel, which gave no
            // answer either ("Result unknown."): "Cancel" again closes.
            s.Button13Click();
            c.run(s);
        }
        ASSERT_TRUE(s.closed()) << s.edMessage.toStdString();
        EXPECT_FALSE(s.amounts.bAccept);
    });
    ASSERT_FALSE(c.stored());
    if (row.result != Result::Declined)
        c.answerLate(row.result);
    c.till.open(netSettleHeld(c, row.result));
}

void netSame(NetCounter& c, const Row& row)
{
    c.till.open([&](EftposTender& s) {
        c.account().mode = netAnswerOf(row.result);
        c.press(s);
        if (row.result == Result::Approved) {
            c.run(s);
            ASSERT_TRUE(s.closed()) << s.edMessage.toStdString();
            checkJournalOf(c.lane, c.account().chargedCents());
            return;
        }
        if (row.result == Result::Declined) {
            c.run(s);
            ASSERT_FALSE(s.closed());
            EXPECT_TRUE(s.amounts.toPinpadEnabled) << "a decline can be tried again";
            c.pay(s);
            return;
        }
        c.runSilent(s);
        c.answerLate(row.result);   // taken by the screen while it waits, or held over
        c.run(s);
        if (s.closed())
            return;
        netSettleHeld(c, row.result)(s);
    });
}

// 5.00 of the card part approved, then "Cancel" and "Yes": the reversal is
// answered as the row says (approved late: after a whole wait without its
// result).
void netReversed(NetCounter& c, const Row& row)
{
    c.till.open([&](EftposTender& s) {
        c.account().mode = Account::Mode::Approve;
        c.press(s, "5.00");
        c.run(s);
        ASSERT_EQ(c.account().chargedCents(), 500);
        ASSERT_FALSE(s.closed());
        c.account().mode = netAnswerOf(row.result);
        if (!reverses(c.name)) {
            // No reversal: the part stays paid, said so.
            s.Button13Click();
            ASSERT_TRUE(s.closed());
            EXPECT_TRUE(s.amounts.bAccept);
            EXPECT_TRUE(c.cashier.told.contains(EftposText::keptPaid(5))) << c.cashier.told.join('|').toStdString();
            return;
        }
        c.lane.dialogs.answer(platform::Answer::Yes, EftposText::RefundQuestion);
        s.Button13Click();
        c.term->service();
        if (row.result == Result::LateApproval) {
            c.runSilent(s, 20);   // the reversal out, no result yet
            ASSERT_FALSE(s.closed()) << "\"Cancel\" waits on the reversal's result";
            c.answerLate(row.result);
        }
        c.run(s);
        ASSERT_TRUE(s.closed()) << s.edMessage.toStdString() << " / " << s.edMessage2.toStdString();
        if (row.result == Result::Declined) {
            EXPECT_TRUE(s.amounts.bAccept) << "the part stays paid";
            EXPECT_TRUE(c.cashier.told.contains(EftposText::reversalRefused(5)))
                << c.cashier.told.join('|').toStdString();
        } else {
            EXPECT_FALSE(s.amounts.bAccept);
            EXPECT_TRUE(c.cashier.told.contains(EftposText::reversed(5))) << c.cashier.told.join('|').toStdString();
        }
    });
    const bool keptPaid = row.result == Result::Declined || !reverses(c.name);
    if (keptPaid) {
        // The docket is stored paid in part, as the card was charged.
        ASSERT_TRUE(c.stored());
        EXPECT_EQ(cents(c.counter().records().header(c.slip)->tendered), 700);
    }
}

// The lane in a process of its own sends the row's request and is killed
// (an approval: once the tender screen has stamped the docket; no result:
// by this process, once the terminal holds the request); the lane starts
// again, reviews the docket and settles the request its ledger held.
void netKilled(NetCounter& c, const Row& row, std::optional<pos::TillFloat>& before)
{
    QProcessEnvironment env = childEnv(c.lane, row.part, row.result);
    env.insert("BRINDLE_OTC_INTERVAL", QString::number(c.term->rig->intervalMs()));
    c.account().mode = netAnswerOf(row.result);
    const bool silent = row.result == Result::LateApproval || row.result == Result::Released;
    runChildLane("OtherTendersCardChild.*", env, silent ? std::function<bool()>([&] {
        c.term->service();
        return c.account().requestCount() == 1 && c.term->settled();
    })
                                                        : std::function<bool()>());
    ASSERT_TRUE(pumpUntil([&] {
        c.term->service();
        return c.account().requestCount() == 1;
    })) << "the row's request reached the terminal";
    // The float the child's logon opened (the table's one row), as the
    // lane left it.
    before = pos::tillFloatAt(pos::SaleRecords(c.lane.dataDir, 1), 1);
    ASSERT_TRUE(before.has_value());
    c.till.start();   // the lane starts again
    if (row.result == Result::Approved) {
        EXPECT_TRUE(c.cashier.told.contains(pos::CounterText::saleCompleted(c.slip)))
            << c.cashier.told.join('|').toStdString();
        return;
    }
    EXPECT_FALSE(c.stored());
    before = pos::tillFloatAt(c.counter().records(), c.counter().floatRecNo());
    if (row.result == Result::Declined)
        EXPECT_EQ(c.account().chargedCents(), 0);
    else
        c.answerLate(row.result);
    reviewDocket(c.counter(), c.slip);
    c.till.open(netSettleHeld(c, row.result));
}

class OtherTendersCardNetwork : public ::testing::TestWithParam<NetRow> {};

TEST_P(OtherTendersCardNetwork, TerminalChargeIsWhatTheSaleRecordsOrTheCashierIsTold)
{
    const std::string& terminal = GetParam().terminal;
    const Row& row = GetParam().row;
    if (const char* why = netNotApplicable(terminal, row))
        GTEST_SKIP() << why;
    NetCounter c(terminal, row.part, row.road != Road::Killed);
    std::optional<pos::TillFloat> before;
    if (row.road != Road::Killed)
        before = *pos::tillFloatAt(c.counter().records(), c.counter().floatRecNo());
    switch (row.road) {
    case Road::Same: netSame(c, row); break;
    case Road::Reopened: netReopened(c, row); break;
    case Road::Reversed: netReversed(c, row); break;
    case Road::Killed: netKilled(c, row, before); break;
    }
    if (::testing::Test::HasFatalFailure())
        return;
    const std::string trace = " | told: " + c.cashier.told.join(" | ").toStdString()
                              + " | requests: " + std::to_string(c.account().requestCount());
    EXPECT_FALSE(c.account().sentWhileHeld) << "a request went to the terminal while it had one without a result"
                                            << trace;
    if (c.cashier.keptBack) {
        const qint64 charged = c.account().chargedCents();
        // The terminal approved what its provider cannot learn: the cashier
        // was asked, naming it, kept it back, and the ledger keeps it.
        EXPECT_FALSE(c.stored());
        EXPECT_EQ(charged, 800) << trace;
        EXPECT_TRUE(std::any_of(c.cashier.told.begin(), c.cashier.told.end(), [](const QString& m) {
            return m.startsWith(QStringLiteral("The terminal has given no result for")) && m.contains("$8.00");
        })) << trace;
        const std::optional<HeldRequest> held = HeldRequestFile(c.lane.programDir).read();
        ASSERT_TRUE(held.has_value()) << "the request kept back stays in the ledger" << trace;
        EXPECT_EQ(held->chargedCents(), 800) << trace;
        return;
    }
    // Whatever the row left unpaid is paid now, on a new screen.
    if (!c.stored())
        c.till.open([&](EftposTender& s) { c.pay(s); });
    ASSERT_TRUE(c.stored()) << trace;
    ASSERT_TRUE(before.has_value());
    checkStoredOf(c.lane, c.counter(), c.part, c.slip, c.account().chargedCents(), *before);
    if (row.road == Road::Killed && row.result == Result::Approved) {
        // The lane killed after its approval left the request in the
        // ledger: the next docket's tender screen finds it recorded by the
        // stored sale, and its own request goes out at once.
        c.slip = c.till.openDocket();
        c.till.open([&](EftposTender& s) { c.pay(s); });
        EXPECT_EQ(c.account().requestCount(), 2) << trace;
        EXPECT_EQ(c.cashier.releaseQuestions, 0) << "no question of a request its sale records" << trace;
        EXPECT_TRUE(c.stored());
    }
    EXPECT_FALSE(QFile::exists(HeldRequestFile(c.lane.programDir).path())) << "the ledger holds nothing" << trace;
}

INSTANTIATE_TEST_SUITE_P(Network, OtherTendersCardNetwork, ::testing::ValuesIn(netRows()),
                         [](const ::testing::TestParamInfo<NetRow>& info) {
                             const Row& r = info.param.row;
                             return info.param.terminal + "_" + partName(r.part) + "_" + resultName(r.result) + "_"
                                    + roadName(r.road);
                         });

} // namespace

// Run by the killed rows in a process of its own: the lane opens "Other
// tenders" and "EFTPOS / Coupon" (or the "Cash and EFTPOS" key) on a docket
// of 10.00 with the card part sent and answered as the row says, and is
// killed: an approval once the tender screen has stamped the docket (before
// the sale is stored), any other result once the request went out (a
// network terminal's lane by the other process, once its terminal holds
// the request).
TEST(OtherTendersCardChild, TheRowsRequestAndTheLaneKilled)
{
    const QString program = qEnvironmentVariable("BRINDLE_OTC_PROGRAM");
    if (program.isEmpty())
        GTEST_SKIP() << "run by the killed rows of OtherTendersCard only";
    platform::Paths paths(program, qEnvironmentVariable("BRINDLE_OTC_DATA"));
    platform::setPaths(&paths);
    brindle::testing::FakeClock clock;
    brindle::testing::ScriptedDialogs dialogs;
    brindle::testing::ScopedFakePrinters printers{{"Receipt"}, "Receipt"};
    brindle::testing::CounterFakes fakes;
    Variant v = brindle::testing::serial_lane::kVxLink;
    for (const Variant& k : {brindle::testing::serial_lane::kPlain, brindle::testing::serial_lane::kIct, brindle::testing::serial_lane::kWolfstrike})
        if (qEnvironmentVariable("BRINDLE_OTC_VARIANT") == QLatin1String(k.eftProv))
            v = k;
    // A network terminal's lane: its settings name the provider.
    const bool network = qEnvironmentVariableIsSet("BRINDLE_OTC_INTERVAL");
    if (network)
        v = Variant{"", false, false, qEnvironmentVariableIntValue("BRINDLE_OTC_INTERVAL")};
    const auto result = Result(qEnvironmentVariableIntValue("BRINDLE_OTC_RESULT"));
    // The terminal is the other process's: each step waits on its answer.
    const auto part = Part(qEnvironmentVariableIntValue("BRINDLE_OTC_PART"));
    Till till(v, part, paths, clock, dialogs, fakes, [] { brindle::testing::pumpEvents(20); });
    till.start();
    till.openDocket();
    till.open([&](EftposTender& s) {
        till.press(s);
        if (result == Result::Approved || result == Result::Declined) {
            const auto done = [&] { return s.closed() || (result == Result::Declined && !s.timerActive()); };
            for (int k = 0; k < 60 && !done(); ++k) {
                pumpUntil(done, 300);
                clock.advance(v.intervalMs);
            }
            ASSERT_TRUE(done()) << s.edMessage.toStdString();
        } else if (network) {
            pumpUntil([] { return false; }, 60000);   // killed by the other process
            return;
        }
        std::raise(SIGKILL);
    });
    ADD_FAILURE() << "the lane was not killed";
}

} // namespace card_scenarios_paymethod_test
