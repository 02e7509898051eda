// A paid sale is kept and paid once, with the lanes processes of their own:
// the lane's own journal is written first, whatever the data folder does; a
// file planted under a paid-docket journal's name is refused at once; a
// docket whose paid-docket journal waits is neither taken nor tendered
// while its sale cannot be stored; a dead lane's late journal of a sale
// stored since takes nothing back; and a lane that cannot mark its docket
// rings none up.
#include "data/LaneProcesses.h"
#include "blocked_docket.h"
#include "fixture_shop.h"
#include "lane_fixture.h"
#include "review_fixture.h"
#include "payment/EftposProvider.h"
#include "payment/HeldRequest.h"
#include "platform/LaneIdentity.h"
#include "pos/CounterReview.h"
#include "pos/LineCommands.h"
#include "pos/DocketReview.h"
#include "pos/Money.h"
#include "pos/OpenDockets.h"
#include "pos/SaleCompletion.h"
#include "pos/SaleCompletionFlow.h"
#include "pos/SaleJournal.h"
#include "support/FakePrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace paid_journal_lanes_test {

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

namespace {

// The payment table away while a lane pays: its sale waits in its journals.
struct PaymentTableAway {
    explicit PaymentTableAway(const QString& dataDir) : path(dataDir + "/" + kPaymentTable)
    {
        away = QFile::rename(path, path + ".away");
    }
    ~PaymentTableAway() { back(); }
    void back()
    {
        if (away)
            away = !QFile::rename(path + ".away", path);
    }
    QString path;
    bool away = false;
};

// Lane A, a process of its own, runs `run` and is killed once it has, with
// whatever it wrote left as a lane killed then leaves it.
void laneKilledAfter(const std::function<void(LaneChecks&)>& run)
{
    Signal stopped, never;
    const pid_t laneA = startLane([&] {
        LaneChecks checks;
        run(checks);
        stopped.send();
        never.wait();
        return checks.failures;
    });
    ASSERT_TRUE(stopped.wait());
    ::kill(laneA, SIGKILL);
    ASSERT_EQ(laneResult(laneA), "killed by signal 9");
}

// A card approved on the tender screen: at the approval, before runs; then
// the approval hook; then after (the approval journalled); then the screen
// answers.
void approveCard(FixtureShop& shop, double amount, const std::function<void()>& before = {},
                 const std::function<void()>& after = {})
{
    const TenderResult approved{true, true, amount, 0, 0, 0};
    shop.fakes.tenders.tenderResults.push_back(approved);
    shop.fakes.tenders.duringTender = [approved, before, after](const TenderRequest& r) {
        if (before)
            before();
        if (r.approved)
            r.approved(approved);
        if (after)
            after();
    };
}

// Lane A, a process of its own, rings up `units` of PLAIN as docket `slip`
// (`rungUp` names the check) and pays it with `tender` while the payment
// table is away, `pay` giving the tender's answer; then it is killed with
// its sale left in its journals.
void laneKilledWithItsSaleUnstored(FixtureShop& shop, double slip, const QString& units, const char* rungUp,
                                   const QString& tender, const std::function<void(LaneChecks&)>& pay)
{
    laneKilledAfter([&](LaneChecks& checks) {
        platform::setPaths(shop.paths.get());
        auto a = shop.openCounter();
        checks.expect(a->dCurrSlipNo == slip && sellAtCounter(*a, "PLAIN", units), rungUp);
        PaymentTableAway away(shop.dataDir);
        pay(checks);
        SaleCompletionFlow(*a).TenderKey(tender);
        checks.expect(a->docketStage() == CounterSession::DocketStage::PaidNotStored, "paid, not stored");
        away.back();
    });
}

// A shop whose folders the lanes of another user of the shop's group
// reach (through /tmp).
std::unique_ptr<FixtureShop> sharedShop()
{
    const QByteArray tmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", "/tmp");
    auto shop = std::make_unique<FixtureShop>(ShopOptions::noReceipt());
    qputenv("TMPDIR", tmp);
    shareWithGroup(shop->root.path());
    return shop;
}

bool saidStartingWith(FixtureShop& shop, const QString& start)
{
    for (const QString& t : shop.dialogs.texts()) {
        if (t.startsWith(start))
            return true;
    }
    return false;
}

// Every road to a tender screen (the tender keys, "Other tenders") on a
// docket of 5.00 rung up on a fresh counter, once `block` has done its work
// on the docket: no screen opens, nothing is paid, and what is said starts
// with said(docket).
void expectNoTenderOnAnyRoad(const std::function<void(FixtureShop&, double slip)>& block,
                             const std::function<QString(double slip)>& said)
{
    struct Road {
        const char* name;
        std::function<void(CounterSession&)> take;
    };
    const Road roads[] = {
        {"Cash key", [](CounterSession& c) { SaleCompletionFlow(c).TenderKey(TenderCode::Cash); }},
        {"EFTPOS key", [](CounterSession& c) { SaleCompletionFlow(c).TenderKey(TenderCode::Eftpos); }},
        {"Other tenders", [](CounterSession& c) { EXPECT_FALSE(SaleCompletionFlow(c).SaveSale()); }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        takeRoadOnABlockedDocket(
            block, [&](FixtureShop&, CounterSession& c) { road.take(c); },
            [&](FixtureShop& shop, CounterSession& counter, double slip) {
                EXPECT_TRUE(saidStartingWith(shop, said(slip))) << shop.dialogs.texts().join("\n").toStdString();
                EXPECT_EQ(paymentRowCount(counter.records(), slip), 0);
                EXPECT_TRUE(counter.records().header(slip)->saleType.isEmpty());
            });
    }
}

} // namespace

// Caught: a lane that took a docket from the review while the docket's
// paid-docket journal could not be stored (the payment table away) was
// handed the docket all the same, with 5.00 to pay, and its cash key took a
// second 5.00 that no journal held.
TEST(PaidJournal, ADocketPaidOnALaneThatDiedIsNotTakenWhileItsSaleCannotBeStored)
{
    ScopedFakePrinters printers;
    FixtureShop shop{ShopOptions::noReceipt()};
    OtherLane laneB(shop, "laneB");
    auto b = laneB.open();
    const double own = b->dCurrSlipNo;
    const double slipA = SaleRecords(shop.dataDir, 1).provisionalDocketNumber();

    // Lane A takes 5.00 cash while the payment table cannot be written, and
    // is killed with its sale waiting.
    ASSERT_NO_FATAL_FAILURE(
        laneKilledWithItsSaleUnstored(shop, slipA, "2", "5.00 rung up", TenderCode::Cash, [&](LaneChecks&) {
            shop.fakes.tenders.tenderResults.push_back({true, true, 5, 5, 0, 0});
        }));
    SaleRecords records(shop.dataDir, 1);

    // Lane B takes it from the review while the store fails for a moment:
    // refused, saying why; B keeps its own docket, no tender opens.
    {
        PaymentTableAway away(shop.dataDir);
        shop.dialogs.clearRecord();
        FakeDocketScreens screens;
        screens.reviews.push_back(reviewChoiceOf(*records.header(slipA)));
        CounterReview(*b, screens).ReviewSale(false);
        EXPECT_EQ(b->dCurrSlipNo, own);
        EXPECT_FALSE(b->bToProcess);
        EXPECT_TRUE(shop.dialogs.texts().contains(PaidDocketText::paidElsewhere(slipA)))
            << shop.dialogs.texts().join("\n").toStdString();
        EXPECT_FALSE(shop.dialogs.texts().contains(ReviewCounterText::notFullyPaid(5)));
        shop.fakes.tenders.tenderResults.push_back({true, true, 5, 5, 0, 0});
        SaleCompletionFlow(*b).TenderKey(TenderCode::Cash);
        EXPECT_TRUE(shop.fakes.tenders.tenders.empty());
        shop.fakes.tenders.tenderResults.clear();
        // B's own docket is still its: another lane cannot take it.
        EXPECT_EQ(OpenDockets(shop.dataDir).openElsewhere(own, 1), OpenDockets::Answer::Yes);
        EXPECT_EQ(OpenDockets(shop.dataDir).openElsewhere(slipA, 1), OpenDockets::Answer::No);
    }

    // Once the table is back, the review stores it from A's journal, once.
    shop.dialogs.clearRecord();
    FakeDocketScreens screens;
    screens.reviews.push_back(reviewChoiceOf(*records.header(slipA)));
    CounterReview(*b, screens).ReviewSale(false);
    EXPECT_TRUE(shop.dialogs.texts().contains(CounterText::saleCompleted(slipA)));
    EXPECT_FALSE(b->bToProcess);
    const DocketHeader h = *records.header(slipA);
    EXPECT_EQ(h.saleType, SaleType::Cash);
    EXPECT_DOUBLE_EQ(h.tendered, 5);
    EXPECT_EQ(paymentRowCount(records, slipA), 1);
    EXPECT_TRUE(shop.fakes.tenders.tenders.empty());
}

// Caught: a docket whose paid-docket journal another lane wrote (the two
// lanes given one number by the docket counter) was tendered again on the
// lane that had it open: its money then went into no journal at all.
TEST(PaidJournal, NoTenderOpensOnADocketWhosePaidJournalAnotherLaneWrote)
{
    expectNoTenderOnAnyRoad(
        [](FixtureShop& shop, double slip) {
            // Lane Z paid the same number and died before storing it.
            OtherLane laneZ(shop, "laneZ");
            ASSERT_EQ(inAnotherLane([&] {
                          StoredSale z;
                          z.coyCode = 1;
                          z.slipNo = slip;
                          z.withPayment = true;
                          z.payment = PaymentRow::forDocket(1, slip, shop.clock.now().date());
                          z.payment.cash = 5;
                          z.netAmt = z.tendered = 5;
                          z.saleType = SaleType::Cash;
                          SaleJournal(laneZ.programDir, shop.dataDir).write(z);
                      }),
                      "done");
        },
        [](double slip) { return PaidDocketText::paidElsewhere(slip); });
}

// Caught: with the data folder unwritable at a card approval, the journal
// of the data folder failed first and the lane's own was never written: a
// lane stopped before the share came back lost a charged card.  (And, that
// journal the only one, the lane's next payment must not replace it.)
TEST(PaidJournal, ACardApprovedWhileTheDataFolderCannotBeWrittenIsJournalledOnTheLane)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a folder closed to a lane needs a lane of another user";
    ScopedFakePrinters printers;
    const std::unique_ptr<FixtureShop> owned = sharedShop();
    FixtureShop& shop = *owned;
    const QByteArray data = QFile::encodeName(shop.dataDir);
    const double slip = SaleRecords(shop.dataDir, 1).provisionalDocketNumber();
    Signal approving, closed, approved, never;
    const pid_t laneA = startLane([&] {
        if (!asShopUser(5001))
            return 90;
        LaneChecks checks;
        auto a = shop.openCounter();
        checks.expect(a->dCurrSlipNo == slip && sellAtCounter(*a, "PLAIN", "4"), "10.00 rung up");
        // The data folder is closed to the lane while the terminal
        // approves the card; the lane is killed before it opens again.
        approveCard(
            shop, 10,
            [&] {
                approving.send();
                closed.wait();
            },
            [&] {
                checks.expect(QFile::exists(SaleJournal(shop.programDir).path()), "the lane's journal written");
                checks.expect(saidStartingWith(shop, PaidDocketText::notShared(slip, {})), "the folder's failure said");
                approved.send();
                never.wait();
            });
        SaleCompletionFlow(*a).TenderKey(TenderCode::Eftpos);
        return checks.failures + 1;   // never reached: killed at the approval
    });
    ASSERT_TRUE(approving.wait());
    ASSERT_EQ(::chmod(data.constData(), 02550), 0);
    closed.send();
    ASSERT_TRUE(approved.wait());
    ::kill(laneA, SIGKILL);
    ASSERT_EQ(laneResult(laneA), "killed by signal 9");
    ASSERT_EQ(::chmod(data.constData(), 02770), 0);
    ASSERT_TRUE(SaleJournal(shop.programDir).read().has_value());

    // Lane A starts again while another lane has the docket open: the
    // card's sale waits in its journal, and no payment is taken (its
    // journal would take that one's place) until it is stored.
    SaleRecords records(shop.dataDir, 1);
    {
        auto laneZ = std::make_unique<OpenDockets>(shop.dataDir, "lane Z");
        ASSERT_EQ(laneZ->claim(slip, 1), OpenDockets::Claim::Claimed);
        auto a = shop.openCounter();
        ASSERT_TRUE(SaleJournal(shop.programDir).read().has_value());
        ASSERT_TRUE(sellAtCounter(*a, "PLAIN", "2"));
        shop.dialogs.clearRecord();
        shop.fakes.tenders.duringTender = {};
        shop.fakes.tenders.tenderResults.push_back({true, true, 5, 5, 0, 0});
        SaleCompletionFlow(*a).TenderKey(TenderCode::Cash);
        EXPECT_TRUE(shop.fakes.tenders.tenders.empty());
        EXPECT_TRUE(shop.dialogs.texts().contains(PaidDocketText::ownSaleWaiting(slip)))
            << shop.dialogs.texts().join("\n").toStdString();
        // Lane Z off the docket, the card's sale is stored first, then the
        // cash taken.
        laneZ.reset();
        SaleCompletionFlow(*a).TenderKey(TenderCode::Cash);
        EXPECT_EQ(shop.fakes.tenders.tenders.size(), 1u);
        EXPECT_EQ(records.header(a->dCurrSlipNo - 1)->saleType, SaleType::Cash);
    }
    const DocketHeader h = *records.header(slip);
    EXPECT_EQ(h.saleType, SaleType::Eftpos);
    EXPECT_DOUBLE_EQ(h.tendered, 10);
    EXPECT_EQ(paymentRowCount(records, slip), 1);
    double eftpos = 0, cash = 0;
    for (const PaymentRow& p : paymentRows(shop.dataDir)) {
        eftpos += p.eftpos;
        cash += p.cash;
    }
    EXPECT_DOUBLE_EQ(eftpos, 10);
    EXPECT_DOUBLE_EQ(cash, 5);
    EXPECT_FALSE(QFile::exists(SaleJournal(shop.programDir).path()));
}

// Caught: a pipe, a link to /dev/zero or a sparse file of 3 GB under the
// docket's paid-docket journal name hung the lane at the card approval
// (the open waited for a writer, the read ran on without end).
TEST(PaidJournal, AFilePlantedUnderThePaidJournalsNameIsRefusedAtOnceAndTheLaneKeepsTheSale)
{
    struct Planted {
        const char* name;
        std::function<bool(const QByteArray& path)> plant;
    };
    const Planted cases[] = {
        {"a pipe", [](const QByteArray& p) { return ::mkfifo(p.constData(), 0666) == 0; }},
        {"a link to /dev/zero", [](const QByteArray& p) { return ::symlink("/dev/zero", p.constData()) == 0; }},
        {"a sparse file of 3 GB",
         [](const QByteArray& p) {
             const int fd = ::open(p.constData(), O_CREAT | O_WRONLY, 0666);
             const bool made = fd >= 0 && ::ftruncate(fd, off_t(3) << 30) == 0;
             if (fd >= 0)
                 ::close(fd);
             return made;
         }},
    };
    for (const Planted& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedFakePrinters printers;
        FixtureShop shop{ShopOptions::noReceipt()};
        const double slip = SaleRecords(shop.dataDir, 1).provisionalDocketNumber();
        const QString planted = paidDocketPath(shop.dataDir, 1, slip);
        const std::string lane = laneResult(startLane([&] {
            LaneChecks checks;
            auto a = shop.openCounter();
            checks.expect(sellAtCounter(*a, "PLAIN", "4"), "10.00 rung up");
            // Planted while the terminal approves the card.
            approveCard(shop, 10, [&] { checks.expect(c.plant(QFile::encodeName(planted)), "planted"); });
            SaleCompletionFlow(*a).TenderKey(TenderCode::Eftpos);
            checks.expect(saidStartingWith(shop, PaidDocketText::notShared(slip, {})), "refused, said");
            checks.expect(a->docketStage() == CounterSession::DocketStage::PaidNotStored, "the sale kept");
            const std::optional<StoredSale> kept = SaleJournal(shop.programDir).read();
            checks.expect(kept && kept->slipNo == slip && kept->payment.eftpos == 10, "in the lane's journal");
            return checks.failures;
        }));
        EXPECT_EQ(lane, "done");
        // The planted file taken away, the lane's next start stores the sale.
        ASSERT_EQ(::unlink(QFile::encodeName(planted).constData()), 0);
        EXPECT_TRUE(completeSaleLeftInJournal(*shop.paths));
        SaleRecords records(shop.dataDir, 1);
        EXPECT_EQ(records.header(slip)->saleType, SaleType::Eftpos);
        EXPECT_DOUBLE_EQ(records.header(slip)->tendered, 10);
        EXPECT_EQ(paymentRowCount(records, slip), 1);
    }
}

// Caught: the sale screen stored a card's sale worked out again when the
// screen closed, seconds after the approval had journalled it: the journals
// of one payment then carried two tags, and a lane killed between writing
// them left the payment to be stored twice (found by bench/docket_soak).
TEST(PaidJournal, TheSaleStoredIsTheOneJournalledAtTheCardsApproval)
{
    ScopedFakePrinters printers;
    FixtureShop shop{ShopOptions::noReceipt()};
    auto a = shop.openCounter();
    ASSERT_TRUE(sellAtCounter(*a, "PLAIN", "4"));
    const double slip = a->dCurrSlipNo;
    std::optional<StoredSale> atApproval;
    // The customer signs; the screen closes five seconds after the approval.
    approveCard(shop, 10, {}, [&] {
        atApproval = SaleJournal(shop.programDir).read();
        shop.clock.advance(5000);
    });
    {
        PaymentTableAway away(shop.dataDir);
        SaleCompletionFlow(*a).TenderKey(TenderCode::Eftpos);
        ASSERT_EQ(a->docketStage(), CounterSession::DocketStage::PaidNotStored);
    }
    ASSERT_TRUE(atApproval.has_value());
    const std::optional<StoredSale> kept = SaleJournal(shop.programDir).read();
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->timeStr, atApproval->timeStr);
    EXPECT_EQ(paymentTag(*kept), paymentTag(*atApproval));
    // Stored as journalled, its row under the approval's tag.
    SaleCompletionFlow(*a).TenderKey(TenderCode::Eftpos);
    EXPECT_EQ(a->records().header(slip)->timeStr, atApproval->timeStr);
    const std::vector<PaymentRow> rows = paymentRows(shop.dataDir);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].linkCode.trimmed(), paymentTag(*atApproval));
}

// Caught: a dead lane's own journal, completed at its restart after another
// lane had stored the sale from the paid-docket journal and taken the rest
// of the docket, wrote the first part's figures back into the header: the
// docket read part paid again, and 20.00 was offered a second time.
TEST(PaidJournal, ALateJournalOfASaleStoredAndPaidOnSinceIsOnlyCleared)
{
    ScopedFakePrinters printers;
    FixtureShop shop{ShopOptions::noReceipt()};
    const double slip = SaleRecords(shop.dataDir, 1).provisionalDocketNumber();
    // Lane A: 10.00 of 30.00 by card while the payment table is away; killed.
    ASSERT_NO_FATAL_FAILURE(laneKilledWithItsSaleUnstored(shop, slip, "12", "30.00 rung up", TenderCode::Eftpos,
                                  [&](LaneChecks&) { approveCard(shop, 10); }));

    // Lane B stores the part from the paid-docket journal, reviews the
    // docket and takes the other 20.00 by card.
    SaleRecords records(shop.dataDir, 1);
    {
        OtherLane laneB(shop, "laneB");
        auto b = laneB.open();
        FakeDocketScreens screens;
        screens.reviews.push_back(ReviewChoice{docketKey(slip, 1), docketNumberText(slip), true});
        CounterReview(*b, screens).ReviewSale(false);
        ASSERT_EQ(b->dCurrSlipNo, slip);
        ASSERT_EQ(b->dueText(), "20.00");
        approveCard(shop, 20);
        SaleCompletionFlow(*b).TenderKey(TenderCode::Eftpos);
        ASSERT_DOUBLE_EQ(records.header(slip)->tendered, 30);
        b->FormClose();
    }
    const DocketHeader paidInFull = *records.header(slip);

    // Lane A starts again: its journal is cleared, the header kept.
    EXPECT_TRUE(completeSaleLeftInJournal(*shop.paths));
    EXPECT_FALSE(QFile::exists(SaleJournal(shop.programDir).path()));
    const DocketHeader h = *records.header(slip);
    EXPECT_DOUBLE_EQ(h.tendered, 30);
    EXPECT_EQ(h.timeStr, paidInFull.timeStr);
    EXPECT_FALSE(notFullyPaid(h));
    EXPECT_EQ(records.logonDockets().partPaidEftpos, 0);
    EXPECT_EQ(paymentRowCount(records, slip), 2);
    double eftpos = 0;
    for (const PaymentRow& p : paymentRows(shop.dataDir))
        eftpos += p.eftpos;
    EXPECT_DOUBLE_EQ(eftpos, 30);
}

// Caught: the review's tender of what a part-paid docket still owes let the
// docket's paying mark go when the screen closed, before the sale was
// stored: a lane killed between the two left the docket owing 10.00, taken
// in cash, and another lane took it from the review and was paid again.
TEST(PaidJournal, TheReviewsTenderOfWhatIsOwedStoresTheSaleBeforeItsMarkGoes)
{
    ScopedFakePrinters printers;
    ReviewShop shop;
    shop.insert("StkCntrl.DBF", {{"COYCODE", 1}, {"LASTSLIPNO", 200.0}});
    shop.line(103, "TEA", "Tea", 1, 30.00);   // 30.00, 20.00 of it paid
    SaleRecords records(shop.dataDir, 1);
    const int rowsBefore = paymentRowCount(records, 103);
    const auto review103 = [&](CounterSession& counter, FakeDocketScreens& screens) {
        shop.fakes.prompts.onLogon(typeCashier("101"));
        counter.FormActivate();
        screens.reviews.push_back(ReviewChoice{docketKey(103, 1), "103", true});
        CounterReview review(counter, screens);
        review.ReviewSale(false);
        return review.outstanding();
    };

    // Lane A takes the 10.00 owed in cash and is killed once the tender
    // has returned.
    ASSERT_NO_FATAL_FAILURE(laneKilledAfter([&](LaneChecks& checks) {
        auto a = shop.session();
        FakeDocketScreens screens;
        checks.expect(review103(*a, screens) == 10, "lane A is handed 10.00 to pay");
        shop.fakes.tenders.tenderResults.push_back({true, true, 10, 10, 0, 0});
        shop.fakes.prompts.answerConfirm(false);   // no receipt
        checks.expect(CounterReview(*a, screens).tenderOutstanding(TenderCode::Cash).bAccept, "10.00 taken");
    }));

    // The cash is in the tables, and lane B is handed nothing to pay.
    EXPECT_DOUBLE_EQ(records.header(103)->tendered, 30);
    EXPECT_EQ(paymentRowCount(records, 103), rowsBefore + 1);
    const QString laneBDir = shop.root.path() + "/laneB";
    QDir().mkpath(laneBDir);
    platform::Paths laneB(laneBDir, shop.dataDir);
    platform::setPaths(&laneB);
    {
        auto b = std::make_unique<CounterSession>(laneB, 1, false, shop.fakes.seams());
        FakeDocketScreens screens;
        EXPECT_EQ(review103(*b, screens), 0);
        EXPECT_FALSE(b->bToProcess);
    }
    platform::setPaths(shop.paths.get());
}

// Caught: a lane whose lock calls failed rang up its docket unmarked, and
// another lane counted it as interrupted and took it from the review while
// the first still had it on screen.
TEST(PaidJournal, ALaneThatCannotMarkItsDocketRingsNoneUpAndSaysWhy)
{
    ScopedFakePrinters printers;
    FixtureShop shop{ShopOptions::noReceipt()};
    OtherLane laneA(shop, "laneA");
    const double next = SaleRecords(shop.dataDir, 1).provisionalDocketNumber();
    Signal tried, never;
    const pid_t a = startLane([&] {
        LaneChecks checks;
        ScopedLockCall share(noLocks);
        shop.dialogs.clearRecord();
        auto counter = laneA.open();
        checks.expect(!counter->docketOpen() && !counter->bLoggedOn, "no docket, the counter closed");
        checks.expect(!sellAtCounter(*counter, "PLAIN", "2"), "nothing rung up");
        const QString why = OpenDocketsText::unreadable(shop.dataDir + "/" + OpenDockets::kFileName,
                                                        QString::fromLocal8Bit(std::strerror(ENOLCK)));
        checks.expect(shop.dialogs.texts().contains(CounterText::DocketNotStarted + why), "said why");
        tried.send();
        never.wait();
        return checks.failures;
    });
    ASSERT_TRUE(tried.wait());
    // Lane B sees nothing of lane A's to take.
    OtherLane laneB(shop, "laneB");
    auto b = laneB.open();
    SaleRecords records(shop.dataDir, 1);
    EXPECT_EQ(records.interruptedDockets(), 0);
    for (double slip = next; slip < b->dCurrSlipNo; ++slip) {
        const std::optional<DocketHeader> h = records.header(slip);
        EXPECT_TRUE(!h || h->netAmt == 0) << "docket " << slip << " rung up unmarked";
    }
    never.send();
    EXPECT_EQ(laneResult(a), "done");
}

// Caught: a card approved while the lane's own journal could not be written
// (its folder full, or a folder lying under the journal's name) was
// journalled nowhere: the paid-docket journal was never tried, and a lane
// killed before storing the sale lost the charged card.
TEST(PaidJournal, ACardApprovedWhileTheLanesJournalCannotBeWrittenIsJournalledInTheDataFolder)
{
    ScopedFakePrinters printers;
    FixtureShop shop{ShopOptions::noReceipt()};
    const double slip = SaleRecords(shop.dataDir, 1).provisionalDocketNumber();
    const QByteArray own = QFile::encodeName(SaleJournal(shop.programDir).path());
    ASSERT_NO_FATAL_FAILURE(
        laneKilledWithItsSaleUnstored(shop, slip, "4", "10.00 rung up", TenderCode::Eftpos, [&](LaneChecks& checks) {
            approveCard(shop, 10, [&] { checks.expect(::mkdir(own.constData(), 0700) == 0, "a folder planted"); });
        }));

    // Another lane's logon stores the card's sale from the data folder, once.
    OtherLane laneB(shop, "laneB");
    auto b = laneB.open();
    SaleRecords records(shop.dataDir, 1);
    const DocketHeader h = *records.header(slip);
    EXPECT_EQ(h.saleType, SaleType::Eftpos);
    EXPECT_DOUBLE_EQ(h.tendered, 10);
    EXPECT_EQ(paymentRowCount(records, slip), 1);
    EXPECT_TRUE(paidDocketsWaiting(shop.dataDir).empty());
    EXPECT_EQ(records.interruptedDockets(), 0);
}

namespace {

// How lane A stops while it pays docket `slip` by card.
enum class Death {
    TenderOpen,        // the screen open, no card asked for yet
    OnTheLaneAlone,    // the card approved, journalled on the lane alone
    InBothJournals,    // the card approved, journalled on the lane and in the data folder
};

// Lane A, a process of its own, rings up 10.00 and is killed on the card's
// tender screen as `death` says.
void laneKilledPayingByCard(FixtureShop& shop, double slip, Death death)
{
    const QByteArray shared = QFile::encodeName(paidDocketPath(shop.dataDir, 1, slip));
    Signal paid, never;
    const pid_t laneA = startLane([&] {
        LaneChecks checks;
        auto a = shop.openCounter();
        checks.expect(a->dCurrSlipNo == slip && sellAtCounter(*a, "PLAIN", "4"), "10.00 rung up");
        const auto die = [&] {
            paid.send();
            never.wait();
        };
        if (death == Death::TenderOpen) {
            shop.fakes.tenders.duringTender = [&](const TenderRequest&) { die(); };
        } else {
            approveCard(
                shop, 10,
                [&] {
                    if (death == Death::OnTheLaneAlone)
                        checks.expect(::mkdir(shared.constData(), 0700) == 0, "the folder's journal blocked");
                },
                die);
        }
        SaleCompletionFlow(*a).TenderKey(TenderCode::Eftpos);
        return checks.failures + 1;   // never reached: killed on the tender screen
    });
    ASSERT_TRUE(paid.wait());
    ::kill(laneA, SIGKILL);
    ASSERT_EQ(laneResult(laneA), "killed by signal 9");
    if (death == Death::OnTheLaneAlone)
        ASSERT_EQ(::rmdir(shared.constData()), 0);
}

// Lane B takes the docket from the review and, when handed it, pays what
// it shows due in cash.
void laneBTakesAndPays(FixtureShop& shop, CounterSession& b, double slip)
{
    FakeDocketScreens screens;
    screens.reviews.push_back(ReviewChoice{docketKey(slip, 1), docketNumberText(slip), true});
    CounterReview(b, screens).ReviewSale(false);
    if (b.dCurrSlipNo == slip && Money::centsFromText(b.dueText()) != 0) {
        shop.fakes.tenders.duringTender = {};
        shop.fakes.tenders.tenderResults.push_back({true, true, 10, 10, 0, 0});
        SaleCompletionFlow(b).TenderKey(TenderCode::Cash);
    }
}

} // namespace

// Caught: a card sale journalled on its lane alone (the data folder's
// journal not written: the share away, or a file under its name), the lane
// then dying, left the docket unpaid to every other lane: another lane took
// it from the review and was paid a second time, and the dead lane's
// restart stored the card as well.  Each way the paying lane can die: the
// docket is paid once, by the card when the card was approved.
TEST(PaidJournal, ACardJournalledOnItsDeadLaneAloneIsNotPaidAgainElsewhere)
{
    struct Case {
        const char* name;
        Death death;
        bool takenBeforeTheRestart;   // lane B may have the docket before lane A starts again
        QString paidBy;
    };
    const Case cases[] = {
        {"killed with the tender open", Death::TenderOpen, false, SaleType::Cash},
        {"killed with the card journalled on the lane alone", Death::OnTheLaneAlone, false, SaleType::Eftpos},
        {"killed with the card journalled in both", Death::InBothJournals, true, SaleType::Eftpos},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedFakePrinters printers;
        FixtureShop shop{ShopOptions::noReceipt()};
        const double slip = SaleRecords(shop.dataDir, 1).provisionalDocketNumber();
        ASSERT_NO_FATAL_FAILURE(laneKilledPayingByCard(shop, slip, c.death));
        SaleRecords records(shop.dataDir, 1);
        OtherLane laneB(shop, "laneB");
        {
            auto b = laneB.open();
            shop.dialogs.clearRecord();
            laneBTakesAndPays(shop, *b, slip);
            if (!c.takenBeforeTheRestart) {
                // Refused, saying where it may have been paid and what to do.
                EXPECT_NE(b->dCurrSlipNo, slip);
                EXPECT_TRUE(shop.dialogs.texts().contains(
                    PaidDocketText::maybePaidElsewhere(slip, laneDisplayName(shop.programDir))))
                    << shop.dialogs.texts().join("\n").toStdString();
                EXPECT_TRUE(shop.fakes.tenders.tenders.empty());
                EXPECT_EQ(paymentRowCount(records, slip), 0);
            }
            b->FormClose();
        }
        // Lane A starts again: it stores what it was paid and frees the
        // docket; lane B then pays what is left, if anything.
        completeSaleLeftInJournal(*shop.paths);
        {
            auto b = laneB.open();
            laneBTakesAndPays(shop, *b, slip);
            b->FormClose();
        }
        EXPECT_EQ(paymentRowCount(records, slip), 1);
        EXPECT_EQ(records.header(slip)->saleType, c.paidBy);
        EXPECT_DOUBLE_EQ(records.header(slip)->tendered, 10);
        EXPECT_FALSE(QFile::exists(payingMarkPath(shop.dataDir, 1, slip)));
        EXPECT_TRUE(paidDocketsWaiting(shop.dataDir).empty());
    }
}

// Caught: the data folder away once the tender screen was open (a card at
// its approval, cash when the screen closed) left the paid sale nowhere:
// the sale was worked out from the docket's tables only after the screen,
// so neither journal was written, the lane's restart cleared its paying
// mark, and another lane took the docket and was paid again.
TEST(PaidJournal, ASalePaidWhileTheDataFolderIsAwayIsKeptOnItsLane)
{
    struct Case {
        const char* name;
        QString tender;
        double cash;
    };
    const Case cases[] = {
        {"by card", TenderCode::Eftpos, 0},
        {"in cash", TenderCode::Cash, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedFakePrinters printers;
        FixtureShop shop{ShopOptions::noReceipt()};
        const double slip = SaleRecords(shop.dataDir, 1).provisionalDocketNumber();
        const QString away = shop.dataDir + ".away";
        ASSERT_NO_FATAL_FAILURE(laneKilledAfter([&](LaneChecks& checks) {
            auto a = shop.openCounter();
            checks.expect(a->dCurrSlipNo == slip && sellAtCounter(*a, "PLAIN", "4"), "10.00 rung up");
            const TenderResult taken{true, true, 10, c.cash, 0, 0};
            shop.fakes.tenders.tenderResults.push_back(taken);
            shop.fakes.tenders.duringTender = [&](const TenderRequest& r) {
                checks.expect(QDir().rename(shop.dataDir, away), "the data folder away");
                if (c.cash == 0 && r.approved)
                    r.approved(taken);
            };
            SaleCompletionFlow(*a).TenderKey(c.tender);
            checks.expect(QDir().rename(away, shop.dataDir), "the data folder back");
        }));

        // Lane A starts again; lane B then takes the docket and pays what
        // it shows due.
        completeSaleLeftInJournal(*shop.paths);
        SaleRecords records(shop.dataDir, 1);
        OtherLane laneB(shop, "laneB");
        auto b = laneB.open();
        laneBTakesAndPays(shop, *b, slip);
        EXPECT_TRUE(shop.fakes.tenders.tenders.empty()) << "lane B was paid again";
        EXPECT_EQ(paymentRowCount(records, slip), 1);
        EXPECT_EQ(records.header(slip)->saleType, c.cash != 0 ? SaleType::Cash : SaleType::Eftpos);
        b->FormClose();
    }
}

// Caught: a lane that restarted under another name (its program folder
// reached by another path, its machine renamed) stored the card its own
// journal held but left its paying mark, which it no longer knew for its
// own: the docket, paid and stored, could be taken by no lane again, each
// told to start a lane that had already started.
TEST(PaidJournal, ALaneRestartedUnderAnotherNameFreesTheDocketItsJournalStored)
{
    struct Case {
        const char* name;
        Death death;
        bool paidByCard;   // else left for lane B, which takes it and pays cash
    };
    const Case cases[] = {
        {"journalled on the lane alone", Death::OnTheLaneAlone, true},
        {"journalled in both", Death::InBothJournals, true},
        // Killed with the tender open, nothing journalled: only the mark
        // itself can tell the lane it is its own.
        {"killed with the tender open", Death::TenderOpen, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedFakePrinters printers;
        FixtureShop shop{ShopOptions::noReceipt()};
        const double slip = SaleRecords(shop.dataDir, 1).provisionalDocketNumber();
        ASSERT_NO_FATAL_FAILURE(laneKilledPayingByCard(shop, slip, c.death));
        const QString renamed = shop.root.path() + "/lane-by-another-path";
        ASSERT_TRUE(QFile::link(shop.programDir, renamed));
        // Another name, the same lane.
        ASSERT_NE(laneDisplayName(renamed), laneDisplayName(shop.programDir));
        ASSERT_NE(formerFloatLaneMark(renamed), formerFloatLaneMark(shop.programDir));
        ASSERT_EQ(floatLaneMark(renamed), floatLaneMark(shop.programDir));
        completeSaleLeftInJournal(platform::Paths(renamed, shop.dataDir));
        SaleRecords records(shop.dataDir, 1);
        EXPECT_EQ(paymentRowCount(records, slip), c.paidByCard ? 1 : 0);
        EXPECT_FALSE(QFile::exists(payingMarkPath(shop.dataDir, 1, slip)));
        OtherLane laneB(shop, "laneB");
        auto b = laneB.open();
        shop.dialogs.clearRecord();
        laneBTakesAndPays(shop, *b, slip);
        if (c.paidByCard)
            EXPECT_EQ(b->dCurrSlipNo, slip) << shop.dialogs.texts().join("\n").toStdString();
        else   // taken, paid and stored: the lane is on its next docket
            EXPECT_TRUE(shop.fakes.tenders.tenders.size() == 1 && shop.fakes.tenders.tenders[0].dCurrSlipNo == slip)
                << shop.dialogs.texts().join("\n").toStdString();
        EXPECT_EQ(shop.fakes.tenders.tenders.empty(), c.paidByCard);
        EXPECT_EQ(paymentRowCount(records, slip), 1);
        EXPECT_EQ(records.header(slip)->saleType, c.paidByCard ? SaleType::Eftpos : SaleType::Cash);
        b->FormClose();
    }
}

// Caught: a lane on a machine cloned from this one (the same machine-id, so
// by its mark's identity the same lane) with its program copied to the same
// folder took a dead lane's paying mark for its own: its start cleared the
// mark of a card journalled on the dead lane alone, and the docket could be
// paid again.  And, with the same host name as well (tills installed from
// one image, the same or another machine id), the clone took the mark for
// its own by the lane's name alone: its start removed it, its review took
// the docket and was paid 10.00 in cash, and the dead lane's restart stored
// its card -- two payments -- and it shared the dead lane's float row.  The
// other machine is drawn with a host name and a mount of its own.
TEST(PaidJournal, ALaneCopiedToACloneOfItsMachineKnowsNoMarkOfTheLaneItCopied)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another machine is drawn with namespaces of its own";
    struct Case {
        const char* name;
        bool sameHostName;
        bool otherMachineId;
        Death death;
    };
    const Case cases[] = {
        {"another host name, card journalled on the lane alone", false, false, Death::OnTheLaneAlone},
        {"the same host name, card journalled on the lane alone", true, false, Death::OnTheLaneAlone},
        {"the same host name, another machine id", true, true, Death::OnTheLaneAlone},
        {"the same host name, killed with the tender open", true, false, Death::TenderOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedFakePrinters printers;
        FixtureShop shop{ShopOptions::noReceipt()};
        const double slip = SaleRecords(shop.dataDir, 1).provisionalDocketNumber();
        ASSERT_NO_FATAL_FAILURE(laneKilledPayingByCard(shop, slip, c.death));
        // The clone's folder holds what the image held: the lane's settings
        // and identity, nothing of its sales.
        const QString copy = shop.root.path() + "/lane-copied";
        ASSERT_TRUE(QDir().mkpath(copy));
        for (const QFileInfo& f : QDir(shop.programDir).entryInfoList(QDir::Files)) {
            if (f.fileName() != SaleJournal::kFileName && f.fileName() != payment::HeldRequestFile::kLedger)
                ASSERT_TRUE(QFile::copy(f.filePath(), QDir(copy).filePath(f.fileName())));
        }
        ASSERT_TRUE(QFile::exists(QDir(copy).filePath(platform::LaneIdentity::kFileName)));
        const QString machineId = shop.root.path() + "/machine-id";
        {
            QFile id(machineId);
            ASSERT_TRUE(id.open(QIODevice::WriteOnly));
            id.write("00112233445566778899aabbccddeeff\n");
        }
        const QString laneA = floatLaneMark(shop.programDir);
        const QString nameA = laneDisplayName(shop.programDir);
        const QDate today(2026, 3, 2);
        const uint32_t floatA =
            SaleRecords(shop.dataDir, 1).openFloat("101", 100, today, floatLaneOf(shop.programDir)).recNo;
        const pid_t clone = startLane([&] {
            const QByteArray folder = QFile::encodeName(shop.programDir);
            if (::unshare(CLONE_NEWNS | CLONE_NEWUTS) != 0
                || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                || (!c.sameHostName && ::sethostname("clone-till", 10) != 0)
                || (c.otherMachineId
                    && ::mount(QFile::encodeName(machineId).constData(), "/etc/machine-id", nullptr, MS_BIND, nullptr)
                           != 0)
                || ::mount(QFile::encodeName(copy).constData(), folder.constData(), nullptr, MS_BIND, nullptr) != 0)
                return 90;
            LaneChecks checks;
            checks.expect(floatLaneMark(shop.programDir) != laneA, "another lane by its float rows' mark");
            checks.expect((laneDisplayName(shop.programDir) == nameA) == c.sameHostName, "the name as drawn");
            completeSaleLeftInJournal(*shop.paths);   // the copied lane starts
            checks.expect(QFile::exists(payingMarkPath(shop.dataDir, 1, slip)), "lane A's paying mark kept");
            const QString refusal = paidElsewhereRefusal(shop.dataDir, shop.programDir, 1, slip);
            checks.expect(refusal == (c.sameHostName ? PaidDocketText::paidOnNamesake(slip, nameA)
                                                     : PaidDocketText::maybePaidElsewhere(slip, nameA)),
                          "the docket refused to the copied lane, saying which lane to check: "
                              + refusal.toStdString());
            checks.expect(SaleRecords(shop.dataDir, 1).reuseOrOpenFloat("102", 50, today, floatLaneOf(shop.programDir))
                                  .recNo
                              != floatA,
                          "lane A's float row is not the copied lane's");
            // Its review neither takes the docket nor is paid for it.
            auto b = shop.openCounter();
            laneBTakesAndPays(shop, *b, slip);
            SaleRecords records(shop.dataDir, 1);
            checks.expect(paymentRowCount(records, slip) == 0, "the docket not paid on the copied lane");
            checks.expect(shop.fakes.tenders.tenders.empty(), "no tender opened on the copied lane");
            b->FormClose();
            return checks.failures;
        });
        const std::string result = laneResult(clone);
        if (result == "90 failed checks")
            GTEST_SKIP() << "no namespaces here";
        EXPECT_EQ(result, "done");
        // Lane A starts again and stores its card, once.
        completeSaleLeftInJournal(*shop.paths);
        SaleRecords records(shop.dataDir, 1);
        EXPECT_EQ(paymentRowCount(records, slip), c.death == Death::OnTheLaneAlone ? 1 : 0);
        EXPECT_FALSE(QFile::exists(payingMarkPath(shop.dataDir, 1, slip)));
    }
}

// A lane whose machine was renamed is the same lane: started again under
// the new host name, it knows its paying mark by its identity (even with
// nothing journalled to name it), stores the card it journalled and frees
// the docket.  The renamed machine is drawn with a host namespace.
TEST(PaidJournal, ALaneOnItsRenamedMachineKnowsItsOwnMark)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the renamed machine is drawn with a host namespace";
    const struct {
        const char* name;
        Death death;
        int payments;
    } cases[] = {
        {"card journalled on the lane alone", Death::OnTheLaneAlone, 1},
        {"killed with the tender open", Death::TenderOpen, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedFakePrinters printers;
        FixtureShop shop{ShopOptions::noReceipt()};
        const double slip = SaleRecords(shop.dataDir, 1).provisionalDocketNumber();
        ASSERT_NO_FATAL_FAILURE(laneKilledPayingByCard(shop, slip, c.death));
        const QString nameA = laneDisplayName(shop.programDir);
        const pid_t renamed = startLane([&] {
            if (::unshare(CLONE_NEWUTS) != 0 || ::sethostname("renamed-till", 12) != 0)
                return 90;
            LaneChecks checks;
            checks.expect(laneDisplayName(shop.programDir) != nameA, "another name");
            completeSaleLeftInJournal(*shop.paths);   // the lane starts again
            checks.expect(!QFile::exists(payingMarkPath(shop.dataDir, 1, slip)), "its own mark gone");
            checks.expect(paidElsewhereRefusal(shop.dataDir, shop.programDir, 1, slip).isEmpty(), "the docket free");
            SaleRecords records(shop.dataDir, 1);
            checks.expect(paymentRowCount(records, slip) == c.payments, "its card stored, once");
            return checks.failures;
        });
        const std::string result = laneResult(renamed);
        if (result == "90 failed checks")
            GTEST_SKIP() << "no namespaces here";
        EXPECT_EQ(result, "done");
    }
}

// Caught (with the test above): no lane told the others a docket was being
// paid before its card was asked for.  The mark stands while the tender
// screen is open, on every road to it, and goes once the tender ends with
// nothing left to store.
TEST(PaidJournal, ThePayingMarkStandsWhileTheTenderIsOpenAndGoesAfter)
{
    struct Road {
        const char* name;
        QString key;
        std::optional<TenderResult> answer;   // none: the card declined
        bool approvedCard;
        QString saleType;                     // empty: left unpaid
    };
    const Road roads[] = {
        {"cash paid", TenderCode::Cash, TenderResult{true, true, 5, 5, 0, 0}, false, SaleType::Cash},
        {"card approved", TenderCode::Eftpos, TenderResult{true, true, 5, 0, 0, 0}, true, SaleType::Eftpos},
        {"card declined", TenderCode::Eftpos, std::nullopt, false, {}},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        ScopedFakePrinters printers;
        FixtureShop shop{ShopOptions::noReceipt()};
        auto counter = shop.openCounter();
        ASSERT_TRUE(sellAtCounter(*counter, "PLAIN", "2"));
        const double slip = counter->dCurrSlipNo;
        const QString mark = payingMarkPath(shop.dataDir, 1, slip);
        bool markedDuring = false;
        if (road.answer)
            shop.fakes.tenders.tenderResults.push_back(*road.answer);
        const TenderResult answer = road.answer.value_or(TenderResult{});
        shop.fakes.tenders.duringTender = [&](const TenderRequest& r) {
            markedDuring = QFile::exists(mark);
            if (road.approvedCard && r.approved)
                r.approved(answer);
        };
        SaleCompletionFlow(*counter).TenderKey(road.key);
        EXPECT_TRUE(markedDuring);
        EXPECT_FALSE(QFile::exists(mark));
        EXPECT_EQ(counter->records().header(slip)->saleType, road.saleType);
    }
}

// Caught: a lane killed while it wrote a paying mark or a paid docket's
// journal (between the new file and its rename) left the new file beside
// the name for good; a lane's start now clears those nobody is writing.
TEST(PaidJournal, ALanesStartClearsTheNewFilesStoppedLanesLeftOfMarksAndJournals)
{
    FixtureShop shop;
    const QString stoppedMark = payingMarkPath(shop.dataDir, 1, 8) + ".a1.jnl.part";
    const QString stoppedJournal = paidDocketPath(shop.dataDir, 1, 9) + ".b2.jnl.part";
    const QString atWork = payingMarkPath(shop.dataDir, 1, 10) + ".c3.jnl.part";
    for (const QString& path : {stoppedMark, stoppedJournal, atWork}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("half");
    }
    // A writer at work holds its new file's lock (another description of
    // the file, as another lane's would be).
    const int held = ::open(QFile::encodeName(atWork).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(held, F_OFD_SETLK, &whole), 0);
    EXPECT_TRUE(completeSaleLeftInJournal(*shop.paths));
    EXPECT_FALSE(QFile::exists(stoppedMark));
    EXPECT_FALSE(QFile::exists(stoppedJournal));
    EXPECT_TRUE(QFile::exists(atWork)) << "a mark being written was taken from its lane";
    ::close(held);
    EXPECT_TRUE(completeSaleLeftInJournal(*shop.paths));
    EXPECT_FALSE(QFile::exists(atWork));
}

// Caught: a tender opened while the other lanes could not be told the
// docket was being paid (its paying mark unwritable, or a file under its
// name) -- a lane dying then left a payment no other lane could see.  And a
// read that found the data folder itself gone was taken as "no journal".
TEST(PaidJournal, NoTenderOpensWhileThePayingMarkCannotBeSet)
{
    // A folder lies under the mark's name: it can be neither read nor written.
    expectNoTenderOnAnyRoad(
        [](FixtureShop& shop, double slip) {
            ASSERT_EQ(::mkdir(QFile::encodeName(payingMarkPath(shop.dataDir, 1, slip)).constData(), 0700), 0);
        },
        [](double slip) { return PaidDocketText::cannotTell(slip, {}); });
    // The data folder gone: whether a docket was paid elsewhere cannot be told.
    {
        FixtureShop shop{ShopOptions::noReceipt()};
        ASSERT_TRUE(QDir().rename(shop.dataDir, shop.dataDir + ".away"));
        EXPECT_TRUE(
            paidElsewhereRefusal(shop.dataDir, shop.programDir, 1, 7).startsWith(PaidDocketText::cannotTell(7, {})));
        ASSERT_TRUE(QDir().rename(shop.dataDir + ".away", shop.dataDir));
    }
    if (::geteuid() != 0)
        GTEST_SKIP() << "a folder closed to a lane needs a lane of another user";
    // The data folder closed to the lane's writes: the tender is refused, said.
    ScopedFakePrinters printers;
    const std::unique_ptr<FixtureShop> owned = sharedShop();
    FixtureShop& shop = *owned;
    const QByteArray data = QFile::encodeName(shop.dataDir);
    Signal rungUp, closed;
    const pid_t lane = startLane([&] {
        if (!asShopUser(5001))
            return 90;
        LaneChecks checks;
        auto a = shop.openCounter();
        checks.expect(sellAtCounter(*a, "PLAIN", "2"), "5.00 rung up");
        rungUp.send();
        closed.wait();
        shop.dialogs.clearRecord();
        shop.fakes.tenders.tenderResults.push_back({true, true, 5, 5, 0, 0});
        SaleCompletionFlow(*a).TenderKey(TenderCode::Cash);
        checks.expect(shop.fakes.tenders.tenders.empty(), "no tender opened");
        checks.expect(saidStartingWith(shop, PaidDocketText::cannotMarkPaying(a->dCurrSlipNo, {}).left(40)),
                      "said why");
        return checks.failures;
    });
    ASSERT_TRUE(rungUp.wait());
    ASSERT_EQ(::chmod(data.constData(), 02550), 0);
    closed.send();
    EXPECT_EQ(laneResult(lane), "done");
    ASSERT_EQ(::chmod(data.constData(), 02770), 0);
}

namespace {

// The card request a tender screen keeps in the lane's ledger before the
// terminal has it: docket slip's purchase of cents.
payment::HeldRequest cardRequestOf(double slip, qint64 cents)
{
    payment::EftposTenderRequest r;
    r.amount = double(cents) / 100;
    r.amountCents = cents;
    r.slipNo = slip;
    r.tenderCode = TenderCode::Eftpos;
    r.docketCents = cents;
    r.tenderedCents = 0;
    return payment::HeldRequest::of(r, QString::fromLatin1(payment::HeldRequest::kTwoWay));
}

// Lane A, a process of its own, rings up 10.00 as docket `slip` and pays it
// by card: the ledger keeps the purchase, the terminal approves it; at the
// approval `before` runs, then the counter's approval hook, then `after`
// (with the tender's request), and the lane is killed there, its sale not
// stored.
void laneKilledAtTheApproval(FixtureShop& shop, double slip, const std::function<void(LaneChecks&)>& before,
                             const std::function<void(LaneChecks&, const TenderRequest&)>& after = {})
{
    Signal paid, never;
    const pid_t laneA = startLane([&] {
        LaneChecks checks;
        auto a = shop.openCounter();
        checks.expect(a->dCurrSlipNo == slip && sellAtCounter(*a, "PLAIN", "4"), "10.00 rung up");
        shop.fakes.tenders.duringTender = [&](const TenderRequest& r) {
            checks.expect(payment::HeldRequestFile(shop.programDir).write(cardRequestOf(slip, 1000)),
                          "the request kept");
            if (before)
                before(checks);
            if (r.approved)
                r.approved(TenderResult{true, true, 10, 0, 0, 0});
            if (after)
                after(checks, r);
            paid.send();
            never.wait();
        };
        SaleCompletionFlow(*a).TenderKey(TenderCode::Eftpos);
        return checks.failures + 1;   // never reached: killed on the tender screen
    });
    ASSERT_TRUE(paid.wait());
    ::kill(laneA, SIGKILL);
    ASSERT_EQ(laneResult(laneA), "killed by signal 9");
}

// The docket's payment rows, and what the header says it was paid by.
struct DocketPaid {
    int rows = 0;
    QString saleType;
    double tendered = 0;
};

DocketPaid docketPaid(const FixtureShop& shop, double slip)
{
    SaleRecords records(shop.dataDir, 1);
    const std::optional<DocketHeader> h = records.header(slip);
    return {paymentRowCount(records, slip), h ? h->saleType.trimmed() : QString(), h ? h->tendered : 0};
}

} // namespace

// Caught: a card approval the lane noted in its card-request ledger but
// journalled nowhere -- neither journal could be written at the approval
// (the program folder full, the data folder away), the state a lane stopped
// between noting the sale and writing its journal leaves too -- lost the
// docket's paying mark at the lane's start, which took "noted in the
// ledger" for "journalled": another lane took the docket and was paid again.
TEST(PaidJournal, AnApprovalNotedInTheLedgerButJournalledNowhereKeepsTheDocketFromOtherLanes)
{
    ScopedFakePrinters printers;
    FixtureShop shop{ShopOptions::noReceipt()};
    const double slip = SaleRecords(shop.dataDir, 1).provisionalDocketNumber();
    const QByteArray own = QFile::encodeName(SaleJournal(shop.programDir).path());
    const QByteArray shared = QFile::encodeName(paidDocketPath(shop.dataDir, 1, slip));
    ASSERT_NO_FATAL_FAILURE(laneKilledAtTheApproval(shop, slip, [&](LaneChecks& checks) {
        checks.expect(::mkdir(own.constData(), 0700) == 0 && ::mkdir(shared.constData(), 0700) == 0,
                      "neither journal can be written");
    }));
    ASSERT_EQ(::rmdir(own.constData()), 0);
    ASSERT_EQ(::rmdir(shared.constData()), 0);
    const std::optional<payment::HeldRequest> held = payment::HeldRequestFile(shop.programDir).read();
    ASSERT_TRUE(held && !held->saleTag.isEmpty()) << "the approval's sale is noted in the ledger";

    // Lane A starts again: the docket stays marked as being paid there.
    completeSaleLeftInJournal(*shop.paths);
    EXPECT_TRUE(QFile::exists(payingMarkPath(shop.dataDir, 1, slip)));
    // Lane B is refused the docket, saying where it may have been paid.
    OtherLane laneB(shop, "laneB");
    auto b = laneB.open();
    shop.dialogs.clearRecord();
    laneBTakesAndPays(shop, *b, slip);
    EXPECT_NE(b->dCurrSlipNo, slip);
    EXPECT_TRUE(
        shop.dialogs.texts().contains(PaidDocketText::maybePaidElsewhere(slip, laneDisplayName(shop.programDir))))
        << shop.dialogs.texts().join("\n").toStdString();
    EXPECT_TRUE(shop.fakes.tenders.tenders.empty()) << "lane B was paid for a docket the card may have paid";
    EXPECT_EQ(docketPaid(shop, slip).rows, 0);
    b->FormClose();
}

// Caught: a lane stopped while its terminal had the reversal of a card
// approval (one that came after "Cancel", or a part the cashier asked to
// reverse) stored the journalled sale at its next start: the docket read
// paid by a card that was paid back.  The start settles the reversal the
// ledger holds before storing anything: by the terminal's answer the lane
// read, else by the cashier's, who sees the terminal.
TEST(PaidJournal, ALaneStoppedWhileItsCardIsReversedStoresTheSaleOnlyWhenTheReversalFailed)
{
    using Result = payment::HeldRequest::Result;
    struct Case {
        const char* name;
        Result terminal;                          // the answer read and noted before the start
        std::optional<platform::Answer> cashier;  // asked when none is noted
        bool reversed;
    };
    const Case cases[] = {
        {"the terminal's reversal read", Result::Approved, std::nullopt, true},
        {"the terminal's refusal read", Result::Declined, std::nullopt, false},
        {"no answer read, the cashier sees it reversed", Result::None, platform::Answer::Yes, true},
        {"no answer read, the cashier sees it refused", Result::None, platform::Answer::No, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedFakePrinters printers;
        FixtureShop shop{ShopOptions::noReceipt()};
        const double slip = SaleRecords(shop.dataDir, 1).provisionalDocketNumber();
        ASSERT_NO_FATAL_FAILURE(laneKilledAtTheApproval(shop, slip, {}, [&](LaneChecks& checks, const TenderRequest& r) {
            // The approval came after "Cancel": the screen stamps the docket
            // as it folds the approval, takes the request out of the ledger,
            // and reverses it -- the counter told, the reversal kept in the
            // ledger before the terminal has it.
            editDocketHeader(SaleRecords(shop.dataDir, 1), slip, [](DocketHeader& h) {
                h.saleType = SaleType::Eftpos;
                h.tendered = 10;
            });
            const payment::HeldRequestFile ledger(shop.programDir);
            ledger.remove();
            checks.expect(bool(r.reversing), "the counter hears of the reversal");
            if (r.reversing)
                r.reversing();
            checks.expect(ledger.write(payment::HeldRequest::reversalOf(
                              slip, 1000, QString::fromLatin1(payment::HeldRequest::kTwoWay))),
                          "the reversal kept");
        }));
        ASSERT_TRUE(SaleJournal(shop.programDir).read().has_value()) << "the approval journalled";
        OtherLane laneB(shop, "laneB");
        {
            // Lane B logs on and looks for the docket before lane A starts
            // again: it stores nothing of a card that may be paid back, and
            // is not handed the docket.
            auto b = laneB.open();
            laneBTakesAndPays(shop, *b, slip);
            EXPECT_NE(b->dCurrSlipNo, slip);
            EXPECT_EQ(docketPaid(shop, slip).rows, 0) << "lane B stored the card being reversed";
            b->FormClose();
        }
        platform::setPaths(shop.paths.get());
        if (c.terminal != Result::None)
            payment::HeldRequestFile(shop.programDir)
                .noteResult(c.terminal, QString::fromLatin1(payment::HeldRequest::kTwoWay));
        if (c.cashier)
            shop.dialogs.answer(*c.cashier, PaidDocketText::reversalQuestion(slip, 1000));

        // Lane A starts again.
        completeSaleLeftInJournal(*shop.paths);
        EXPECT_TRUE(shop.dialogs.scriptDone());
        const DocketPaid started = docketPaid(shop, slip);
        EXPECT_EQ(started.rows, c.reversed ? 0 : 1);
        EXPECT_EQ(started.saleType, c.reversed ? QString() : SaleType::Eftpos);
        EXPECT_DOUBLE_EQ(started.tendered, c.reversed ? 0 : 10);
        EXPECT_FALSE(QFile::exists(SaleJournal(shop.programDir).path()));
        EXPECT_TRUE(paidDocketsWaiting(shop.dataDir).empty());
        EXPECT_FALSE(QFile::exists(payingMarkPath(shop.dataDir, 1, slip)));

        // Lane B takes the docket and pays what it shows due, in cash.
        auto b = laneB.open();
        laneBTakesAndPays(shop, *b, slip);
        const DocketPaid paid = docketPaid(shop, slip);
        EXPECT_EQ(paid.rows, 1) << "paid once";
        EXPECT_EQ(paid.saleType, c.reversed ? SaleType::Cash : SaleType::Eftpos);
        EXPECT_DOUBLE_EQ(paid.tendered, 10);
        b->FormClose();
    }
}

// Caught: a card approval reversed on the terminal while the data folder
// was away for a moment left the docket's paid-docket journal behind (the
// lane's own journal went; the folder's could not be told from none): the
// next start stored the docket as paid by the card that was paid back.
TEST(PaidJournal, AnApprovalReversedWhileTheDataFolderIsAwayIsNeverStored)
{
    ScopedFakePrinters printers;
    FixtureShop shop{ShopOptions::noReceipt()};
    const QString away = shop.dataDir + ".away";
    double slip = 0;
    {
        auto a = shop.openCounter();
        ASSERT_TRUE(sellAtCounter(*a, "PLAIN", "4"));
        slip = a->dCurrSlipNo;
        // Approved and journalled; the folder goes; the terminal takes the
        // approval back and the screen closes unpaid (no result queued).
        bool journalled = false;
        shop.fakes.tenders.duringTender = [&](const TenderRequest& r) {
            r.approved(TenderResult{true, true, 10, 0, 0, 0});
            journalled = QFile::exists(paidDocketPath(shop.dataDir, 1, slip));
            QDir().rename(shop.dataDir, away);
        };
        SaleCompletionFlow(*a).TenderKey(TenderCode::Eftpos);
        ASSERT_TRUE(QDir().rename(away, shop.dataDir));
        ASSERT_TRUE(journalled);
    }
    // The lane starts again.
    completeSaleLeftInJournal(*shop.paths);
    EXPECT_EQ(docketPaid(shop, slip).rows, 0) << "stored as paid by a card paid back";
    EXPECT_TRUE(paidDocketsWaiting(shop.dataDir).empty());
    EXPECT_FALSE(QFile::exists(SaleJournal(shop.programDir).path()));
    // Lane B takes the docket and is paid once, in cash.
    OtherLane laneB(shop, "laneB");
    auto b = laneB.open();
    laneBTakesAndPays(shop, *b, slip);
    const DocketPaid paid = docketPaid(shop, slip);
    EXPECT_EQ(paid.rows, 1);
    EXPECT_EQ(paid.saleType, SaleType::Cash);
    b->FormClose();
}

// Caught: a dead lane's own journal of a part payment, completed at its
// restart after another lane had stored that part from the paid-docket
// journal and voided the goods not paid for, wrote the header back to the
// whole docket: the review then asked 15.00 for goods that were voided.
TEST(PaidJournal, ALateJournalNeverMovesADocketThatMovedOnSince)
{
    ScopedFakePrinters printers;
    FixtureShop shop{ShopOptions::noReceipt()};
    const double slip = SaleRecords(shop.dataDir, 1).provisionalDocketNumber();
    // Lane A: 10.00 of 25.00 by card while the payment table is away; killed.
    ASSERT_NO_FATAL_FAILURE(laneKilledAfter([&](LaneChecks& checks) {
        platform::setPaths(shop.paths.get());
        auto a = shop.openCounter();
        checks.expect(a->dCurrSlipNo == slip && sellAtCounter(*a, "PLAIN", "4") && sellAtCounter(*a, "NOGST", "5"),
                      "25.00 rung up");
        PaymentTableAway away(shop.dataDir);
        approveCard(shop, 10);
        SaleCompletionFlow(*a).TenderKey(TenderCode::Eftpos);
        checks.expect(a->docketStage() == CounterSession::DocketStage::PaidNotStored, "paid, not stored");
        away.back();
    }));

    // Lane B stores the part from the paid-docket journal, reviews the
    // docket and voids the 15.00 of goods not paid for.
    SaleRecords records(shop.dataDir, 1);
    {
        OtherLane laneB(shop, "laneB");
        auto b = laneB.open();
        FakeDocketScreens screens;
        screens.reviews.push_back(ReviewChoice{docketKey(slip, 1), docketNumberText(slip), true});
        CounterReview(*b, screens).ReviewSale(false);
        ASSERT_EQ(b->dCurrSlipNo, slip);
        ASSERT_EQ(b->dueText(), "15.00");
        std::optional<DocketLine> unpaid;
        for (const DocketLine& l : records.lines(slip))
            if (l.matCode.trimmed() == "NOGST")
                unpaid = l;
        ASSERT_TRUE(unpaid.has_value());
        ASSERT_EQ(LineCommands(*b).voidItem(unpaid), VoidOutcome::Voided);
        b->FormClose();
    }
    const DocketHeader voided = *records.header(slip);
    ASSERT_DOUBLE_EQ(voided.netAmt, 10);

    // Lane A starts again: its journal is cleared, the docket left as it is.
    EXPECT_TRUE(completeSaleLeftInJournal(*shop.paths));
    EXPECT_FALSE(QFile::exists(SaleJournal(shop.programDir).path()));
    const DocketHeader h = *records.header(slip);
    EXPECT_DOUBLE_EQ(h.netAmt, 10) << "the goods voided came back";
    EXPECT_DOUBLE_EQ(h.tendered, 10);
    EXPECT_EQ(h.timeStr, voided.timeStr);
    EXPECT_FALSE(notFullyPaid(h));
    EXPECT_EQ(paymentRowCount(records, slip), 1);
}

} // namespace paid_journal_lanes_test

namespace paid_journal_lanes_test {

// Caught: a card approval journalled in the data folder alone (the lane's
// own journal could not be written at the approval) and then reversed on
// the terminal kept its paid-docket journal, never marked as reversing:
// the journal objects that note the reversal and withdraw the sale read
// the sale from the lane's journal, found none, and left the folder's.
// The next lane to log on stored the docket as paid by the card paid back.
TEST(PaidJournal, AReversedApprovalJournalledInTheDataFolderAloneIsNeverStored)
{
    ScopedFakePrinters printers;
    FixtureShop shop{ShopOptions::noReceipt()};
    const QByteArray own = QFile::encodeName(SaleJournal(shop.programDir).path());
    double slip = 0;
    {
        auto a = shop.openCounter();
        ASSERT_TRUE(sellAtCounter(*a, "PLAIN", "4"));
        slip = a->dCurrSlipNo;
        // The lane's journal cannot be written while the terminal approves
        // the card (it can again at once); the approval came after "Cancel"
        // and the screen reverses it, the terminal paying it back: the
        // screen closes unpaid (no result queued).
        bool journalled = false;
        bool markedWhileReversing = false;
        shop.fakes.tenders.duringTender = [&](const TenderRequest& r) {
            ASSERT_TRUE(payment::HeldRequestFile(shop.programDir).write(cardRequestOf(slip, 1000)));
            ASSERT_EQ(::mkdir(own.constData(), 0700), 0);
            r.approved(TenderResult{true, true, 10, 0, 0, 0});
            ::rmdir(own.constData());
            journalled = QFile::exists(paidDocketPath(shop.dataDir, 1, slip));
            if (r.reversing)
                r.reversing();
            // The screen lets the request go once the terminal paid it back.
            payment::HeldRequestFile(shop.programDir).remove();
            // While the reversal is with the terminal no lane stores it.
            SaleRecords other(shop.dataDir, 1);
            markedWhileReversing = !completePaidDocket(other, slip);
        };
        SaleCompletionFlow(*a).TenderKey(TenderCode::Eftpos);
        ASSERT_TRUE(journalled) << "the approval journalled in the data folder";
        EXPECT_TRUE(markedWhileReversing) << "another lane could store the card being reversed";
        EXPECT_TRUE(paidDocketsWaiting(shop.dataDir).empty()) << "the reversed sale's journal was left";
    }
    // Lane B logs on, takes the docket and is paid once, in cash.
    OtherLane laneB(shop, "laneB");
    auto b = laneB.open();
    laneBTakesAndPays(shop, *b, slip);
    const DocketPaid paid = docketPaid(shop, slip);
    EXPECT_EQ(paid.rows, 1);
    EXPECT_EQ(paid.saleType, SaleType::Cash) << "stored as paid by a card paid back";
    EXPECT_DOUBLE_EQ(paid.tendered, 10);
    b->FormClose();
}


// Caught: an approval reversed while the data folder was away for a moment
// from this lane alone was never marked as reversing, and its paid-docket
// journal stayed (this lane noted the sale withdrawn, for its own start):
// another lane, reaching the folder, stored the docket as paid by the card
// the terminal paid back.  A reversal that cannot be noted where every lane
// reads is not sent: the card payment stands and is stored, once.
TEST(PaidJournal, AnApprovalWhoseReversalCannotBeNotedInTheDataFolderIsKeptAndStoredOnce)
{
    ScopedFakePrinters printers;
    FixtureShop shop{ShopOptions::noReceipt()};
    const QString away = shop.dataDir + ".away";
    double slip = 0;
    bool reversalSent = true;
    {
        auto a = shop.openCounter();
        ASSERT_TRUE(sellAtCounter(*a, "PLAIN", "4"));
        slip = a->dCurrSlipNo;
        // Approved after "Cancel" and journalled; the folder goes; the
        // screen would reverse it: it closes paid when the counter refuses,
        // unpaid (the terminal paying back) when it sends the reversal.
        shop.fakes.tenders.duringTender = [&](const TenderRequest& r) {
            r.approved(TenderResult{true, true, 10, 0, 0, 0});
            QDir().rename(shop.dataDir, away);
            reversalSent = !r.reversing || r.reversing();
            if (!reversalSent)
                shop.fakes.tenders.tenderResults.push_back(TenderResult{true, true, 10, 0, 0, 0});
        };
        SaleCompletionFlow(*a).TenderKey(TenderCode::Eftpos);
        ASSERT_TRUE(QDir().rename(away, shop.dataDir));
    }
    EXPECT_FALSE(reversalSent) << "a reversal no other lane can tell of was sent";
    // Lane B logs on before lane A starts again, then A starts again.
    OtherLane laneB(shop, "laneB");
    {
        auto b = laneB.open();
        b->FormClose();
    }
    completeSaleLeftInJournal(*shop.paths);
    const DocketPaid paid = docketPaid(shop, slip);
    EXPECT_EQ(paid.rows, reversalSent ? 0 : 1) << "the card charged and the sales stored differ";
    EXPECT_EQ(paid.saleType, reversalSent ? QString() : SaleType::Eftpos);
    EXPECT_TRUE(paidDocketsWaiting(shop.dataDir).empty());
    EXPECT_FALSE(QFile::exists(SaleJournal(shop.programDir).path()));
}


// Caught: the journal of a build before (no header from before the
// screen's stamp) of a sale whose card was reversed when the lane stopped
// was withdrawn at the start, but its docket kept the stamp -- paid by
// card, TENDERED the whole -- with no payment row: no lane asked for the
// money again.
TEST(PaidJournal, AReversedSaleOfAnEarlierBuildsJournalLeavesItsDocketUnpaid)
{
    ScopedFakePrinters printers;
    FixtureShop shop{ShopOptions::noReceipt()};
    const double slip = SaleRecords(shop.dataDir, 1).provisionalDocketNumber();
    ASSERT_NO_FATAL_FAILURE(laneKilledAtTheApproval(shop, slip, {}, [&](LaneChecks& checks, const TenderRequest& r) {
        editDocketHeader(SaleRecords(shop.dataDir, 1), slip, [](DocketHeader& h) {
            h.saleType = SaleType::Eftpos;
            h.tendered = 10;
        });
        const payment::HeldRequestFile ledger(shop.programDir);
        ledger.remove();
        if (r.reversing)
            r.reversing();
        checks.expect(ledger.write(payment::HeldRequest::reversalOf(
                          slip, 1000, QString::fromLatin1(payment::HeldRequest::kTwoWay))),
                      "the reversal kept");
    }));
    // The lane's journal as a build before wrote it.
    std::optional<StoredSale> left = SaleJournal(shop.programDir).read();
    ASSERT_TRUE(left.has_value());
    left->headerBefore.reset();
    SaleJournal(shop.programDir).write(*left);
    payment::HeldRequestFile(shop.programDir)
        .noteResult(payment::HeldRequest::Result::Approved, QString::fromLatin1(payment::HeldRequest::kTwoWay));

    platform::setPaths(shop.paths.get());
    completeSaleLeftInJournal(*shop.paths);
    const DocketPaid started = docketPaid(shop, slip);
    EXPECT_EQ(started.rows, 0);
    EXPECT_EQ(started.saleType, QString()) << "left stamped as paid by the card paid back";
    EXPECT_DOUBLE_EQ(started.tendered, 0);
    EXPECT_TRUE(paidDocketsWaiting(shop.dataDir).empty());
}

} // namespace paid_journal_lanes_test
