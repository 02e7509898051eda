// The card requests of "Other tenders" as a shop meets them: the
// payment-method screen's "EFTPOS / Coupon" and the "Cash and EFTPOS" key,
// each a card part of 8.00 beside 2.00 of coupon or cash on a docket of
// 10.00, through the counter, the lane's real provider and the real tender
// screens against each simulated serial terminal on its pseudo-terminal,
// on the fake clock:
// {approved, declined, no result then a late approval, no result then let
// go by the cashier} x {the same screen, the screens closed and opened
// again, a part reversed by "Cancel", the lane killed and started again}.
// Each row checks that what the terminal charged (its approvals with their
// sign, a reversal taking back) is what the docket's header, its payment
// row, the till float and the approval's journal record.
#include "eftpos_rigs.h"
#include "card_rows.h"
#include "serial_lane_fixture.h"

#include "review_fixture.h"
#include "pos/CounterReview.h"
#include "pos/CounterSession.h"
#include "pos/SaleCompletionFlow.h"
#include "pos/SaleJournal.h"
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
#include <map>
#include <ostream>
#include <set>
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

// Why a row of the table cannot be run, or empty.
const char* notApplicable(const Variant& v, const Row& r)
{
    if (r.road == Road::Same && r.result == Result::Released)
        return "the screen's own request without a result is waited on again at every \"To pinpad\"; the cashier "
               "is asked to let it go only by a screen opened again";
    if (r.road == Road::Reversed && r.result == Result::Released)
        return "a reversal without a result is waited on again by every \"Cancel\"; the cashier lets a request go "
               "at \"To pinpad\", which a screen with its reversal out does not send (Released x Reopened is that "
               "road)";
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
    if (r.road == Road::Killed && r.part == Part::Cash)
        return "the \"Cash and EFTPOS\" key is the sale screen's: its lane killed and started again is a row of "
               "the sale screen's own table";
    if (r.road == Road::Reopened && r.result == Result::Approved)
        return "an approval closes its screen: there is nothing left to open again";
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

// The serial terminal's side: answers every card request as `mode` says
// and keeps what it charged, in cents (a purchase +, a refund or reversal -).
struct Card {
    enum class Answer { Approve, Decline, Silent };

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
        if (variant.vx) {
            const QByteArray id = p.split(',').value(1);
            if (isCardRequest(variant, p)) {
                vxAmounts[id] = signedCardAmount(variant, p);
                return {};
            }
            if (!p.startsWith("RS") || !vxAmounts.count(id) || mode == Answer::Silent)
                return {};
            if (mode == Answer::Decline)
                return {vxReply("RS", id, "55", "DECLINED")};
            if (vxCharged.insert(id).second)
                charged += vxAmounts[id];
            return {vxReply("RS", id, "00", "APPROVED")};
        }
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
    std::map<QByteArray, qint64> vxAmounts;
    std::set<QByteArray> vxCharged;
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
    void checkJournal() const
    {
        const std::optional<pos::StoredSale> j = pos::SaleJournal(lane.programDir).read();
        ASSERT_TRUE(j.has_value()) << "journalled at the approval";
        EXPECT_EQ(cents(j->payment.eftpos), card.charged) << "the journal's card part";
        EXPECT_EQ(cents(j->tendered), 1000);
    }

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
void checkStored(Counter& c, const pos::TillFloat& before)
{
    const std::vector<pos::PaymentRow> payments = brindle::testing::paymentRows(c.lane.dataDir);
    ASSERT_FALSE(payments.empty());
    qint64 card = 0, other = 0, wrong = 0;
    for (const pos::PaymentRow& p : payments) {
        card += cents(p.eftpos);
        other += cents(c.part == Part::Coupon ? p.coupon : p.cash);
        wrong += cents(c.part == Part::Coupon ? p.cash : p.coupon);
    }
    EXPECT_EQ(card, c.card.charged) << "what the terminal charged is the payment rows' card part";
    EXPECT_EQ(other, 200) << "the other part beside the card";
    EXPECT_EQ(wrong, 0);
    const pos::DocketHeader h = *c.counter().records().header(c.slip);
    if (payments.size() == 1)
        EXPECT_EQ(h.saleType, c.part == Part::Coupon ? PayMethodSaleType::EftposCoupon : pos::SaleType::CashEftpos);
    EXPECT_EQ(cents(h.tendered), c.card.charged + 200) << "TENDERED";
    EXPECT_EQ(cents(h.netAmt), 1000);
    // The float's sales are what was tendered: a docket paid in part adds
    // the rest once it is paid.
    const pos::TillFloat after = *pos::tillFloatAt(c.counter().records(), before.recNo);
    EXPECT_EQ(cents(after.totSales - before.totSales), cents(h.tendered)) << "the float's sales";
    EXPECT_EQ(cents(after.totInTill - before.totInTill), c.part == Part::Cash ? 200 : 0) << "the cash in the till";
    EXPECT_FALSE(QFile::exists(pos::SaleJournal(c.lane.programDir).path())) << "the journal goes once stored";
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
void reviewDocket(Counter& c)
{
    brindle::testing::FakeDocketScreens docketScreens;
    docketScreens.reviews.push_back(pos::ReviewChoice{pos::docketKey(c.slip, 1), pos::docketNumberText(c.slip), true});
    pos::CounterReview(c.counter(), docketScreens).ReviewSale(false);
    ASSERT_EQ(c.counter().dCurrSlipNo, c.slip);
}

// The lane in a process of its own runs the row's request (an approval:
// until the tender screen has stamped the docket) and is killed.
void runKilledLane(Counter& c, const Variant& v, Result r)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("BRINDLE_OTC_PROGRAM", c.lane.programDir);
    env.insert("BRINDLE_OTC_DATA", c.lane.dataDir);
    env.insert("BRINDLE_OTC_VARIANT", v.eftProv);
    env.insert("BRINDLE_OTC_RESULT", QString::number(int(r)));
    child.setProcessEnvironment(env);
    c.card.mode = answerOf(r);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=OtherTendersCardChild.*"});
    // The terminal answers the child on this event loop, which sleeps
    // until a byte or the child's end wakes it (the timer only bounds a
    // child that hangs).
    QEventLoop loop;
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&child, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            loop.quit();
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    if (child.state() != QProcess::NotRunning)
        loop.exec();
    ASSERT_EQ(child.state(), QProcess::NotRunning) << "the child lane still runs after two minutes";
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardOutput().toStdString();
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
        reviewDocket(c);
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

// ---- The network providers' terminals ----

// The rows the network providers' simulated terminals (eftpos_rigs.h) run:
// approved at once, and declined then approved, on the same screen and on
// the screens opened again.  Their late answers, reversals and killed
// lanes are rows of the providers' own tables (eftpos_links_test): a rig
// answers every card request alike, so a request held across screens
// cannot be told from a new one here.
struct NetRow {
    Part part;
    Result result;   // Approved or Declined
    Road road;       // Same or Reopened
};

std::vector<NetRow> netRows()
{
    std::vector<NetRow> out;
    for (Part p : {Part::Coupon, Part::Cash}) {
        out.push_back({p, Result::Approved, Road::Same});
        out.push_back({p, Result::Declined, Road::Same});
        out.push_back({p, Result::Declined, Road::Reopened});
    }
    return out;
}

struct NetCounter {
    NetCounter(const std::string& name, Part p)
        : rig(brindle::testing::eftpos_rigs::makeRig(name)), prepared(prepare(*rig, rigLane)),
          lane({{"EFTPOSON", 1}, {"EFTPROV", rig->eftProv()}, {"OCXLOC", rig->ocxLoc()}, {"MERCHID", rig->merchId()},
                {"PROMPTRECP", 0}}),
          till(Variant{"", false, false, rig->intervalMs()}, p, *lane.paths, lane.clock, lane.dialogs, lane.fakes,
               [] { brindle::testing::pumpEvents(5); })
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
        till.start();
        slip = till.openDocket();
    }
    static bool prepare(brindle::testing::eftpos_rigs::Rig& r, brindle::testing::EftposLane& l)
    {
        r.prepare(l, brindle::testing::eftpos_rigs::Answer::Approve);
        return true;
    }
    // The TCP terminals answer as `answer` says at the time.
    void answer(brindle::testing::eftpos_rigs::Answer a)
    {
        if (auto* tcp = dynamic_cast<brindle::testing::eftpos_rigs::TcpRig*>(rig.get()))
            tcp->answer = a;
    }
    void run(EftposTender& s)
    {
        const auto done = [&] { return s.closed() || !s.timerActive(); };
        for (int k = 0; k < 60 && !done(); ++k) {
            if (pumpUntil(done, 100))
                break;
            lane.clock.advance(rig->intervalMs());
        }
    }

    brindle::testing::EftposLane rigLane;   // where the rig writes its own files
    std::unique_ptr<brindle::testing::eftpos_rigs::Rig> rig;
    bool prepared;
    CounterLane lane;
    brindle::testing::ScopedFakePrinters printers{{"Receipt"}, "Receipt"};
    Till till;
    double slip = 0;
};

using NetParam = std::tuple<std::string, NetRow>;

class OtherTendersCardNetwork : public ::testing::TestWithParam<NetParam> {};

TEST_P(OtherTendersCardNetwork, TerminalChargeIsWhatTheSaleRecords)
{
    const std::string name = std::get<0>(GetParam());
    const NetRow row = std::get<1>(GetParam());
    const bool tcp = name == "Dps" || name == "Nitro" || name == "SmartLink";
    if (name == "NzEftpos" && row.part == Part::Cash)
        GTEST_SKIP() << "the \"Cash and EFTPOS\" key is the sale screen's road, whose NZ EFTPOS rows are the "
                        "sale screen's table's; the NZ client is a process a row";
    if (row.result == Result::Declined && !tcp)
        GTEST_SKIP() << "the NZ EFTPOS client and the SmartConnect service of the rigs give one scripted answer a "
                        "lane: a decline and then an approval are rows of the providers' own tables";
    NetCounter c(name, row.part);
    const pos::TillFloat before = *pos::tillFloatAt(c.till.counter->records(), c.till.counter->floatRecNo());
    using brindle::testing::eftpos_rigs::Answer;
    const auto pay = [&](EftposTender& s) {
        c.answer(Answer::Approve);
        c.till.press(s);
        c.run(s);
        ASSERT_TRUE(s.closed()) << s.edMessage.toStdString() << " / " << s.edMessage2.toStdString();
        const std::optional<pos::StoredSale> j = pos::SaleJournal(c.lane.programDir).read();
        ASSERT_TRUE(j.has_value()) << "journalled at the approval";
        EXPECT_EQ(cents(j->payment.eftpos), 800);
    };
    if (row.result == Result::Approved) {
        c.till.open(pay);
    } else {
        c.till.open([&](EftposTender& s) {
            c.answer(Answer::Decline);
            c.till.press(s);
            c.run(s);
            ASSERT_FALSE(s.closed());
            if (row.road == Road::Same) {
                pay(s);
                return;
            }
            s.Button13Click();
            ASSERT_TRUE(s.closed());
        });
        if (row.road == Road::Reopened)
            c.till.open(pay);
    }
    EXPECT_EQ(c.rig->cardRequests(), row.result == Result::Approved ? 1 : 2) << "no request sent twice";
    const std::vector<pos::PaymentRow> payments = brindle::testing::paymentRows(c.lane.dataDir);
    ASSERT_EQ(payments.size(), 1u);
    EXPECT_EQ(cents(payments[0].eftpos), 800) << "the one approval of 8.00 is the payment row's card part";
    EXPECT_EQ(cents(row.part == Part::Coupon ? payments[0].coupon : payments[0].cash), 200);
    const pos::DocketHeader h = *c.till.counter->records().header(c.slip);
    EXPECT_EQ(h.saleType, row.part == Part::Coupon ? PayMethodSaleType::EftposCoupon : pos::SaleType::CashEftpos);
    EXPECT_EQ(cents(h.tendered), 1000);
    const pos::TillFloat after = *pos::tillFloatAt(c.till.counter->records(), before.recNo);
    EXPECT_EQ(cents(after.totSales - before.totSales), 1000);
    EXPECT_EQ(cents(after.totInTill - before.totInTill), row.part == Part::Cash ? 200 : 0);
    EXPECT_FALSE(QFile::exists(pos::SaleJournal(c.lane.programDir).path()));
}

INSTANTIATE_TEST_SUITE_P(Network, OtherTendersCardNetwork,
                         ::testing::Combine(::testing::Values("Dps", "Nitro", "SmartLink", "NzEftpos", "SmartConnect"),
                                            ::testing::ValuesIn(netRows())),
                         [](const ::testing::TestParamInfo<NetParam>& info) {
                             const NetRow& r = std::get<1>(info.param);
                             return std::get<0>(info.param) + "_" + partName(r.part) + "_" + resultName(r.result)
                                    + "_" + roadName(r.road);
                         });

} // namespace

// Run by the killed rows in a process of its own: the lane opens "Other
// tenders" on a docket of 10.00, "EFTPOS / Coupon" with the card part sent
// and answered as the row says, and is killed: an approval once the
// tender screen has stamped the docket (before the payment-method screen
// stores the sale), any other result once the request went out.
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
    const auto result = Result(qEnvironmentVariableIntValue("BRINDLE_OTC_RESULT"));
    // The terminal is the other process's: each step waits on its answer.
    Till till(v, Part::Coupon, paths, clock, dialogs, fakes, [] { brindle::testing::pumpEvents(20); });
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
        }
        std::raise(SIGKILL);
    });
    ADD_FAILURE() << "the lane was not killed";
}

} // namespace card_scenarios_paymethod_test
