// A docket in hand is never another lane's, with the lanes processes of
// their own: a docket paid on a lane that dies before its sale is stored is
// stored from that lane's journal, never paid again; a lane whose next
// docket could not start takes no entry onto the docket before, and a
// release refuses a docket another lane has marked, naming the lane; the
// marks are made with the folder's mode, so lanes of every user of the
// shop's group see them; a lane that cannot read them says so once and
// takes no docket of another lane; every mark's byte stays below 2^31.
#include "data/LaneProcesses.h"
#include "fixture_shop.h"
#include "lane_fixture.h"
#include "review_fixture.h"
#include "platform/FileLock.h"
#include "pos/CounterReview.h"
#include "pos/DocketLifeCycle.h"
#include "pos/DocketReview.h"
#include "pos/LineCommands.h"
#include "pos/OpenDockets.h"
#include "pos/SaleCompletion.h"
#include "pos/SaleCompletionFlow.h"
#include "pos/SaleJournal.h"
#include "support/FakePrinters.h"

#include <QDirIterator>
#include <QFile>
#include <QSysInfo>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>

namespace docket_in_hand_test {

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

namespace {

// The sales the floats counted and the money of the payment rows, all lanes.
double floatSales(const QString& dataDir)
{
    double total = 0;
    data::Table t;
    t.open(dataDir, kFloatTable);
    for (t.first(); !t.eof(); t.next())
        total += t.field("TOTSALES").asFloat();
    return total;
}

double paidMoney(const QString& dataDir)
{
    double total = 0;
    for (const PaymentRow& p : paymentRows(dataDir))
        total += p.cash + p.eftpos - p.cashOut;
    return total;
}

} // namespace

// Caught: a docket paid on a lane that died before its sale was stored
// carried nothing in the shared tables that said so; the next lane counted
// it as interrupted, offered it with 5.00 to pay and took 5.00 again, and
// the dead lane's journal then took that lane's payment row for its own.
TEST(DocketInHand, ADocketPaidOnALaneThatDiesIsStoredFromItsJournalAndNeverPaidAgain)
{
    // The next lane finds the paid docket at its logon, or takes it from the
    // review while logged on.
    for (const bool atLogon : {true, false}) {
        SCOPED_TRACE(atLogon ? "at logon" : "from the review");
        ScopedFakePrinters printers;
        FixtureShop shop{ShopOptions::noReceipt()};
        OtherLane laneB(shop, "laneB");
        std::unique_ptr<CounterSession> b;
        if (!atLogon)
            b = laneB.open();
        const double slipA = SaleRecords(shop.dataDir, 1).provisionalDocketNumber();
        const QString receipts = shop.dataDir + "/" + kPaymentTable;

        // Lane A takes 5.00 cash; the payment table fails for a moment, so
        // the paid sale waits in lane A's journal; lane A is killed.
        Signal paid, never;
        const pid_t laneA = startLane([&] {
            LaneChecks checks;
            platform::setPaths(shop.paths.get());
            auto a = shop.openCounter();
            checks.expect(a->dCurrSlipNo == slipA, "lane A's docket");
            checks.expect(sellAtCounter(*a, "PLAIN", "2"), "5.00 rung up");
            checks.expect(QFile::rename(receipts, receipts + ".away"), "payment table away");
            shop.fakes.tenders.tenderResults.push_back({true, true, 5, 5, 0, 0});
            SaleCompletionFlow(*a).TenderKey(TenderCode::Cash);
            checks.expect(a->docketStage() == CounterSession::DocketStage::PaidNotStored, "paid, not stored");
            checks.expect(QFile::rename(receipts + ".away", receipts), "payment table back");
            paid.send();
            never.wait();
            return checks.failures;
        });
        ASSERT_TRUE(paid.wait());
        ::kill(laneA, SIGKILL);
        ASSERT_EQ(laneResult(laneA), "killed by signal 9");
        SaleRecords records(shop.dataDir, 1);
        shop.dialogs.clearRecord();

        if (atLogon) {
            b = laneB.open();
            EXPECT_FALSE(shop.dialogs.texts().contains(CounterText::interrupted(1)));
            EXPECT_TRUE(shop.dialogs.texts().contains(CounterText::saleCompleted(slipA)));
        } else {
            EXPECT_EQ(records.interruptedDockets(), 0);
            EXPECT_FALSE(lists(interruptedList(shop.dataDir), slipA));
            // Chosen as the list showed it before: not processed.
            FakeDocketScreens screens;
            screens.reviews.push_back(reviewChoiceOf(*records.header(slipA)));
            CounterReview(*b, screens).ReviewSale(false);
            EXPECT_TRUE(shop.dialogs.texts().contains(CounterText::saleCompleted(slipA)));
            EXPECT_FALSE(shop.dialogs.texts().contains(ReviewCounterText::notFullyPaid(5)));
            EXPECT_FALSE(b->bToProcess);
            // A tender key on it tenders nothing.
            SaleCompletionFlow(*b).TenderKey(TenderCode::Cash);
            EXPECT_TRUE(shop.fakes.tenders.tenders.empty());
        }
        DocketHeader h = *records.header(slipA);
        EXPECT_EQ(h.saleType, SaleType::Cash);
        EXPECT_DOUBLE_EQ(h.tendered, 5);
        EXPECT_EQ(paymentRowCount(records, slipA), 1);
        EXPECT_EQ(records.interruptedDockets(), 0);

        // Lane A starts again and completes its own journal: nothing is
        // counted twice.
        b.reset();
        EXPECT_TRUE(completeSaleLeftInJournal(*shop.paths));
        EXPECT_FALSE(QFile::exists(SaleJournal(shop.programDir).path()));
        EXPECT_FALSE(QFile::exists(paidDocketPath(shop.dataDir, 1, slipA)));
        EXPECT_EQ(paymentRowCount(records, slipA), 1);
        EXPECT_NEAR(floatSales(shop.dataDir), 5, 0.001);
        EXPECT_NEAR(paidMoney(shop.dataDir), 5, 0.001);
        EXPECT_DOUBLE_EQ(records.header(slipA)->tendered, 5);
    }
}

// Caught: a stored sale whose payment row went in before a stop looked for
// any row of the docket, so another payment of the docket (another lane's,
// or an earlier part) stood in for its own and its own was never written.
TEST(DocketInHand, AStoredSaleTakesOnlyTheRowOfItsOwnTagForItsOwn)
{
    struct Case {
        const char* name;
        std::vector<QString> rowsThere;   // LINKCODE of the docket's rows already stored
        int rowsBefore;                   // the docket's rows when the sale was paid
        bool appended;
    };
    const Case cases[] = {
        {"no row yet", {}, 0, true},
        {"its own row", {"OWNTAG0001"}, 0, false},
        {"another lane's row", {"OTHERTAG01"}, 0, true},
        {"an earlier part and its own", {"OTHERTAG01", "OWNTAG0001"}, 1, false},
        {"an earlier part only", {"OTHERTAG01"}, 1, true},
        {"a row of the build before", {""}, 0, false},
        {"an earlier part of the build before", {""}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CounterLane lane;
        SaleRecords records(lane.dataDir, 1);
        const QDate today(2026, 1, 2);
        for (const QString& tag : c.rowsThere) {
            PaymentRow p = PaymentRow::forDocket(1, 57, today);
            p.linkCode = tag;
            records.appendPayment(p);
        }
        PaymentRow mine = PaymentRow::forDocket(1, 57, today);
        mine.linkCode = "OWNTAG0001";
        EXPECT_EQ(appendPaymentOnce(records, mine, c.rowsBefore), c.appended);
        const std::vector<PaymentRow> rows = paymentRows(lane.dataDir);
        EXPECT_EQ(rows.size(), c.rowsThere.size() + (c.appended ? 1 : 0));
        EXPECT_LE(std::count_if(rows.begin(), rows.end(), [](const PaymentRow& p) { return p.linkCode == "OWNTAG0001"; }),
                  1);
    }
}

// Caught: when the next docket could not start (the counter's row held past
// the lock wait), "Hold sale" and "Clear review" went on as if it had: the
// lane kept the held docket marked and the next item keyed went onto it,
// while another lane released it too, or onto the stored and paid docket;
// and "Rel. sale" took a held docket that another lane had marked open.
TEST(DocketInHand, ALaneWhoseNextDocketCannotStartTakesNothingOntoTheDocketBefore)
{
    ScopedFakePrinters printers;
    FixtureShop shop{ShopOptions::noReceipt()};
    SaleRecords records(shop.dataDir, 1);
    // A stored docket of 5.00, paid.
    double stored = 0;
    {
        auto p = shop.openCounter();
        ASSERT_TRUE(sellAtCounter(*p, "PLAIN", "2"));
        stored = p->dCurrSlipNo;
        shop.fakes.tenders.tenderResults.push_back({true, true, 5, 5, 0, 0});
        SaleCompletionFlow(*p).TenderKey(TenderCode::Cash);
        ASSERT_EQ(records.header(stored)->saleType, SaleType::Cash);
        p->FormClose();
    }
    OtherLane laneB(shop, "laneB");
    auto b = laneB.open();
    OtherLane holding(shop, "laneA1"), reviewing(shop, "laneA2");

    // Lane A1 holds its docket; lane A2 reviews the stored one and clears
    // the review; both while the counter's row is held.
    Signal ready1, go1, failed1, try1, ready2, go2, failed2, try2;
    const double held = records.provisionalDocketNumber();
    const pid_t a1 = startLane([&] {
        LaneChecks checks;
        auto a = holding.open();
        checks.expect(a->dCurrSlipNo == held && sellAtCounter(*a, "PLAIN", "2"), "5.00 rung up");
        ready1.send();
        go1.wait();
        LineCommands commands(*a);
        FakeDocketScreens screens;
        checks.expect(DocketLifeCycle(*a, commands, screens).HoldSale(), "held");
        checks.expect(!a->docketOpen() && !a->bLoggedOn, "no docket open, the counter closed");
        failed1.send();
        try1.wait();
        checks.expect(!sellAtCounter(*a, "PLAIN", "1"), "no entry");
        return checks.failures;
    });
    ASSERT_TRUE(ready1.wait());
    const pid_t a2 = startLane([&] {
        LaneChecks checks;
        auto a = reviewing.open();
        FakeDocketScreens screens;
        screens.reviews.push_back(reviewChoiceOf(*records.header(stored)));
        CounterReview review(*a, screens);
        review.ReviewSale(false);
        checks.expect(a->bReviewing && a->dCurrSlipNo == stored, "reviewing the stored docket");
        ready2.send();
        go2.wait();
        shop.fakes.prompts.answerConfirm(false);
        review.ClearReview();
        checks.expect(!a->docketOpen() && !a->bLoggedOn, "no docket open, the counter closed");
        failed2.send();
        try2.wait();
        checks.expect(!sellAtCounter(*a, "PLAIN", "1"), "no entry");
        return checks.failures;
    });
    ASSERT_TRUE(ready2.wait());

    data::Table counterRow;
    counterRow.open(shop.dataDir, kStockControlTable);
    counterRow.first();
    counterRow.edit();
    go1.send();
    go2.send();
    ASSERT_TRUE(failed1.wait());
    ASSERT_TRUE(failed2.wait());
    counterRow.cancel();
    ASSERT_EQ(records.header(held)->linkCode, DocketState::Held);

    // While another lane has the held docket marked open, "Rel. sale"
    // refuses it, naming that lane.
    Signal marked, done;
    const pid_t z = startLane([&] {
        OpenDockets marks(shop.dataDir, "lane Z");
        const bool claimed = marks.claim(held, 1) == OpenDockets::Claim::Claimed;
        marked.send();
        done.wait();
        return claimed ? 0 : 1;
    });
    ASSERT_TRUE(marked.wait());
    FakeDocketScreens screensB;
    LineCommands commandsB(*b);
    shop.dialogs.clearRecord();
    screensB.helds.push_back(HeldChoice{docketKey(held, 1), docketNumberText(held)});
    EXPECT_FALSE(DocketLifeCycle(*b, commandsB, screensB).ReleaseSale());
    EXPECT_TRUE(shop.dialogs.texts().contains(OpenDocketsText::openOnLane(held, "lane Z")))
        << shop.dialogs.texts().join("\n").toStdString();
    EXPECT_NE(b->dCurrSlipNo, held);
    done.send();
    EXPECT_EQ(laneResult(z), "done");

    // Lane A1's failed start left the held docket no longer its: lane B
    // releases it, and lane A1 posts nothing onto it.
    screensB.helds.push_back(HeldChoice{docketKey(held, 1), docketNumberText(held)});
    EXPECT_TRUE(DocketLifeCycle(*b, commandsB, screensB).ReleaseSale());
    EXPECT_EQ(b->dCurrSlipNo, held);
    try1.send();
    try2.send();
    EXPECT_EQ(laneResult(a1), "done");
    EXPECT_EQ(laneResult(a2), "done");
    EXPECT_EQ(records.lines(held).size(), 1u);
    EXPECT_DOUBLE_EQ(records.header(held)->netAmt, 5);
    EXPECT_EQ(records.lines(stored).size(), 1u);
    EXPECT_DOUBLE_EQ(records.header(stored)->netAmt, 5);
}

namespace {

// A server that takes byte locks only below 2^31.
int locksBelow2To31(int fd, int cmd, struct flock* fl)
{
    if (fl->l_start + fl->l_len > 0x80000000LL) {
        errno = EINVAL;
        return -1;
    }
    return ::fcntl(fd, cmd, fl);
}

} // namespace

TEST(DocketInHand, EveryMarkLiesBelow2To31AndTheBuildsBeforeAgreeOnTheirs)
{
    const double slips[] = {1, 57, 214748, 214749, 429496, 429497, 429498, 1000000, 99999999};
    std::vector<long long> bytes;
    for (const double slip : slips) {
        for (const int coy : {1, 2}) {
            SCOPED_TRACE(QString::number(slip, 'f', 0).toStdString() + "-" + std::to_string(coy));
            const long long byte = OpenDockets::byteOf(slip, coy);
            EXPECT_GE(byte, 0);
            EXPECT_LT(byte, OpenDockets::kDocketBytes);
            if (slip <= 214748)
                EXPECT_EQ(byte, (long long)slip * 10000 + coy);
            bytes.push_back(byte);
        }
    }
    std::sort(bytes.begin(), bytes.end());
    EXPECT_EQ(std::adjacent_find(bytes.begin(), bytes.end()), bytes.end());
}

// Caught: docket 429,497 and later were marked past byte 2^32, which a
// server that limits lock offsets refuses; the refusal read as "free", so
// a docket rung up on a live lane counted as interrupted elsewhere.
TEST(DocketInHand, ADocketFrom429497OnIsMarkedWhereAShareTakesIt)
{
    ScopedFakePrinters printers;
    FixtureShop shop;
    ScopedLockCall server(locksBelow2To31);
    {
        data::Table t;
        t.open(shop.dataDir, kStockControlTable);
        t.first();
        if (t.eof()) {
            t.append();
            t.field("COYCODE").setValue(1);
        } else {
            t.edit();
        }
        t.field("LASTSLIPNO").setValue(429496.0);
        t.post();
    }
    OtherLane laneA(shop, "laneA");
    Signal rungUp, never;
    const pid_t a = startLane([&] {
        LaneChecks checks;
        auto counter = laneA.open();
        checks.expect(counter->dCurrSlipNo == 429497, "docket 429497");
        checks.expect(sellAtCounter(*counter, "PLAIN", "2"), "5.00 rung up");
        rungUp.send();
        never.wait();
        return checks.failures;
    });
    ASSERT_TRUE(rungUp.wait());
    SaleRecords records(shop.dataDir, 1);
    OpenDockets marks(shop.dataDir);
    EXPECT_EQ(marks.openElsewhere(429497, 1), OpenDockets::Answer::Yes);
    EXPECT_EQ(marks.laneWith(429497, 1), laneA.name());
    EXPECT_EQ(records.interruptedDockets(), 0);
    EXPECT_FALSE(lists(interruptedList(shop.dataDir), 429497));
    ::kill(a, SIGKILL);
    EXPECT_EQ(laneResult(a), "killed by signal 9");
    EXPECT_EQ(marks.openElsewhere(429497, 1), OpenDockets::Answer::No);
    EXPECT_EQ(records.interruptedDockets(), 1);
}

// Caught: on a share without byte locks every lock call failed, and a
// failure read as an answer: every docket counted as free, so a docket
// being rung up on a live lane was counted as interrupted, and the
// operator was never told.
TEST(DocketInHand, ALockCallThatFailsIsToldOnceAndNoDocketOfAnotherLaneIsTaken)
{
    ScopedFakePrinters printers;
    FixtureShop shop;
    const double slipA = SaleRecords(shop.dataDir, 1).provisionalDocketNumber();
    Signal rungUp, never;
    const pid_t a = startLane([&] {
        LaneChecks checks;
        auto counter = shop.openCounter();
        checks.expect(sellAtCounter(*counter, "PLAIN", "2"), "5.00 rung up");
        rungUp.send();
        never.wait();
        return checks.failures;
    });
    ASSERT_TRUE(rungUp.wait());

    ScopedLockCall share(noLocks);
    OtherLane laneB(shop, "laneB");
    shop.dialogs.clearRecord();
    auto b = laneB.open();
    // No docket is rung up on the lane either (unmarked, another lane would
    // take it); the failure is told, naming the file.
    EXPECT_FALSE(b->docketOpen());
    const QString told = OpenDocketsText::unreadable(shop.dataDir + "/" + OpenDockets::kFileName,
                                                     QString::fromLocal8Bit(std::strerror(ENOLCK)));
    SaleRecords records(shop.dataDir, 1);
    EXPECT_EQ(records.interruptedDockets(), 0);
    EXPECT_FALSE(lists(interruptedList(shop.dataDir), slipA));
    FakeDocketScreens screens;
    screens.reviews.push_back(reviewChoiceOf(*records.header(slipA)));
    CounterReview(*b, screens).ReviewSale(false);
    EXPECT_NE(b->dCurrSlipNo, slipA);
    EXPECT_FALSE(b->docketOpen());
    EXPECT_EQ(b->claimDocket(slipA), CounterSession::DocketClaim::Unknown);
    EXPECT_EQ(b->claimRefusal(slipA, CounterSession::DocketClaim::Unknown), CounterText::marksUnknown(slipA));
    EXPECT_EQ(shop.dialogs.texts().count(told), 1) << shop.dialogs.texts().join("\n").toStdString();
    ::kill(a, SIGKILL);
    EXPECT_EQ(laneResult(a), "killed by signal 9");
}

// Caught: the start of a docket ignored its mark's answer, so a number
// another lane had marked was opened on two lanes.
TEST(DocketInHand, ADocketWhoseNumberAnotherLaneHasMarkedIsNotStarted)
{
    ScopedFakePrinters printers;
    FixtureShop shop;
    const double next = SaleRecords(shop.dataDir, 1).provisionalDocketNumber();
    Signal marked, done;
    const pid_t other = startLane([&] {
        OpenDockets marks(shop.dataDir, "lane Z");
        const bool claimed = marks.claim(next, 1) == OpenDockets::Claim::Claimed;
        marked.send();
        done.wait();
        return claimed ? 0 : 1;
    });
    ASSERT_TRUE(marked.wait());
    shop.dialogs.clearRecord();
    auto b = shop.openCounter();
    EXPECT_FALSE(b->docketOpen());
    EXPECT_FALSE(b->bLoggedOn);
    EXPECT_FALSE(SaleRecords(shop.dataDir, 1).header(next).has_value());
    ASSERT_FALSE(shop.dialogs.texts().isEmpty());
    EXPECT_TRUE(shop.dialogs.texts().back().startsWith(CounterText::DocketNotStarted.trimmed()));
    EXPECT_TRUE(shop.dialogs.texts().back().contains(OpenDocketsText::openOnLane(next, "lane Z")));
    // "Log on to POS" takes the next number.
    shop.fakes.prompts.onSuspend(typeUser("101", "till"));
    b->SuspendFC();
    EXPECT_TRUE(b->docketOpen());
    EXPECT_EQ(b->dCurrSlipNo, next + 1);
    done.send();
    EXPECT_EQ(laneResult(other), "done");
}


// Caught: OpenDockets.lock was made under the lane's umask (0644), unlike
// every other lock file; a lane of another user of the shop's group could
// not open it, took every docket as free, counted a docket being rung up
// on another lane as interrupted, and said nothing.
TEST(DocketInHand, LanesOfTwoUsersOfTheShopsGroupSeeEachOthersMarks)
{
    // The file takes the folder's mode, whoever makes it.
    {
        QTemporaryDir dir;
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0770), 0);
        EXPECT_EQ(inAnotherLane([&] {
                      ::umask(022);
                      OpenDockets marks(dir.path(), "lane");
                      marks.claim(1, 1);
                  }),
                  "done");
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(dir.path() + "/" + OpenDockets::kFileName).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0660u);
    }
    if (::geteuid() != 0)
        GTEST_SKIP() << "two users of one group need a test that can change user";

    // The other users reach the folders through /tmp.
    const QByteArray tmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", "/tmp");
    ScopedFakePrinters printers;
    FixtureShop shop;
    qputenv("TMPDIR", tmp);
    OtherLane laneA(shop, "laneA"), laneB(shop, "laneB");
    shareWithGroup(shop.root.path());
    const auto asUser = asShopUser;
    const double slipA = SaleRecords(shop.dataDir, 1).provisionalDocketNumber();
    const QString lockFile = shop.dataDir + "/" + OpenDockets::kFileName;
    QFile::remove(lockFile);

    Signal rungUp, never;
    const pid_t a = startLane([&] {
        if (!asUser(5001))
            return 90;
        ::umask(022);
        LaneChecks checks;
        auto counter = laneA.open();
        checks.expect(counter->dCurrSlipNo == slipA && sellAtCounter(*counter, "PLAIN", "2"), "5.00 rung up");
        rungUp.send();
        never.wait();
        return checks.failures;
    });
    ASSERT_TRUE(rungUp.wait());
    const auto laneOfUser5002 = [&](const std::function<void(LaneChecks&)>& look) {
        return laneResult(startLane([&] {
            if (!asUser(5002))
                return 90;
            ::umask(022);
            LaneChecks checks;
            look(checks);
            return checks.failures;
        }));
    };
    EXPECT_EQ(laneOfUser5002([&](LaneChecks& checks) {
                  checks.expect(SaleRecords(shop.dataDir, 1).interruptedDockets() == 0, "not interrupted");
                  checks.expect(!lists(interruptedList(shop.dataDir), slipA), "not listed");
                  checks.expect(OpenDockets(shop.dataDir).openElsewhere(slipA, 1) == OpenDockets::Answer::Yes,
                                "open on lane A");
              }),
              "done");

    // A lane that cannot open the file takes no docket of another lane and
    // says why, once.
    ASSERT_EQ(::chmod(QFile::encodeName(lockFile).constData(), 0600), 0);
    EXPECT_EQ(laneOfUser5002([&](LaneChecks& checks) {
                  shop.dialogs.clearRecord();
                  auto b = laneB.open();
                  checks.expect(SaleRecords(shop.dataDir, 1).interruptedDockets() == 0, "not interrupted");
                  checks.expect(!b->docketOpen(), "no docket rung up unmarked");
                  FakeDocketScreens screens;
                  screens.reviews.push_back(reviewChoiceOf(*SaleRecords(shop.dataDir, 1).header(slipA)));
                  CounterReview(*b, screens).ReviewSale(false);
                  checks.expect(b->dCurrSlipNo != slipA, "not taken");
                  checks.expect(b->claimDocket(slipA) == CounterSession::DocketClaim::Unknown
                                    && b->claimRefusal(slipA, CounterSession::DocketClaim::Unknown)
                                           == CounterText::marksUnknown(slipA),
                                "refused, saying why");
                  const QString told =
                      OpenDocketsText::unreadable(lockFile, QString::fromLocal8Bit(std::strerror(EACCES)));
                  checks.expect(shop.dialogs.texts().count(told) == 1, "told once");
              }),
              "done");
    ::kill(a, SIGKILL);
    EXPECT_EQ(laneResult(a), "killed by signal 9");
}

} // namespace docket_in_hand_test
