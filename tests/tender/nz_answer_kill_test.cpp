// NZ EFTPOS: a lane stopped while it takes the client's approval.  The
// tender takes an approval in durable steps: the result noted in the lane's
// ledger of card requests, the answer file (TXN.OUT) deleted, the sale
// journalled, the request let go.  The lane -- its counter, real provider
// and real tender screen -- runs in a process of its own (forked) and is
// stopped (SIGKILL) at the unlink of the answer file, before it or just
// after it; the client, a process of its own, approved the docket's one
// purchase.  The lane then starts again on the same folders, in this
// process: the docket, taken up through the review, is paid by that
// approval at "To pinpad", once, with nothing asked of the cashier.
#include "card_counter.h"
#include "review_fixture.h"

#include "payment/HeldRequest.h"
#include "pos/CounterReview.h"
#include "pos/SaleJournal.h"
#include "support/EftposSimulators.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nz_answer_kill_test {

// Where the forked lane is stopped: at the unlink of the file named, before
// it or just after it.  Unarmed (no name) in every other test of the
// program.
struct UnlinkStop {
    const char* name = nullptr;
    bool after = false;
};
UnlinkStop stopAt;

bool isStopFile(const char* path)
{
    if (!stopAt.name || !path)
        return false;
    const char* slash = std::strrchr(path, '/');
    return std::strcmp(slash ? slash + 1 : path, stopAt.name) == 0;
}

} // namespace nz_answer_kill_test

// The program's unlink (Qt's QFile::remove is one): the system call, with
// the stop above around it.
extern "C" int unlink(const char* path)
{
    const bool stop = nz_answer_kill_test::isStopFile(path);
    if (stop && !nz_answer_kill_test::stopAt.after)
        std::raise(SIGKILL);
    const int done = int(::syscall(SYS_unlinkat, AT_FDCWD, path, 0));
    if (stop)
        std::raise(SIGKILL);
    return done;
}

namespace nz_answer_kill_test {

using namespace brindle;
using namespace brindle::testing;
using namespace brindle::testing::card_counter;
using payment::EftposTender;
using payment::HeldRequest;
using payment::HeldRequestFile;

namespace {

const double kSlip = 100;

enum class Stop { BeforeTheAnswerGoes, AfterTheAnswerWent };

const char* stopName(Stop s)
{
    return s == Stop::BeforeTheAnswerGoes ? "BeforeTheAnswerGoes" : "AfterTheAnswerWent";
}

// The lane of company 1 (dockets from 100) on the NZ EFTPOS exchange folder.
struct NzCounter {
    NzCounter() : c({{"EFTPOSON", 1}}), folder(c.lane.root.path() + "/exchange")
    {
        QDir().mkpath(folder);
        setLaneTerminal(c.lane.dataDir, "NZEFTPOS", folder + "/", {});
    }
    bool has(const char* file) const { return QFileInfo::exists(folder + "/" + file); }

    CardCounter c;
    QString folder;
};

// The forked lane: docket 100 of 10.00, its "EFTPOS" key, "To pinpad"; the
// client takes the purchase and approves it, and the poll that reads the
// approval stops the lane at the answer file's unlink.
void laneUntilStopped(NzCounter& nz, Stop stop)
{
    CardCounter& c = nz.c;
    c.start(c.screens);
    ASSERT_TRUE(c.counter->bLoggedOn);
    c.addLine(10);
    c.tenderKey([&](EftposTender& s) {
        stopAt = {"TXN.OUT", stop == Stop::AfterTheAnswerWent};
        press(s, "10.00", {});
        // The lane's clock stands until the client has answered: none of
        // its limits runs out on a slow machine.
        ASSERT_TRUE(pumpUntil([&] { return !nz.has("TXN.INP"); }, 60000)) << "the client took the purchase";
        ASSERT_TRUE(pumpUntil([&] { return nz.has("TXN.OUT") && !nz.has("TXN.BSY"); }, 60000))
            << "the client answered";
        for (int n = 0; n < 20; ++n)
            c.lane.clock.advance(150);
        ADD_FAILURE() << "the lane read the approval and was not stopped: " << s.edMessage.toStdString();
    });
}

// The purchases the client took, by their amount in cents.
QList<qint64> purchasesTaken(const NzEftposClient& client)
{
    QList<qint64> cents;
    for (const QByteArray& r : client.taken())
        if (r.startsWith('E') && r.mid(18, 1) == "P")
            cents << r.mid(19, 12).toLongLong();
    return cents;
}

class NzAnswerKill : public ::testing::TestWithParam<Stop> {};

} // namespace

// Regression: the approval's answer file was deleted before the result was
// noted anywhere a restart looks, and the lane noted it nowhere until the
// sale was journalled: a lane stopped after the delete came back with a
// request in its ledger and no answer for it; "To pinpad" could only ask
// the cashier to guess, and the card's 10.00 was recorded nowhere.  Now
// the result is in the ledger before the file goes, and the restart records
// the approval once.
TEST_P(NzAnswerKill, TheApprovalIsRecordedOnceAfterTheRestart)
{
    const Stop stop = GetParam();
    NzCounter nz;
    CardCounter& c = nz.c;

    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::fflush(nullptr);
    const pid_t lane = fork();
    ASSERT_GE(lane, 0);
    if (lane == 0) {
        ::close(go[1]);
        char ch = 0;
        if (::read(go[0], &ch, 1) == 1)
            laneUntilStopped(nz, stop);
        _exit(3);
    }
    ::close(go[0]);
    // The client is started once the lane is forked: none of it is the lane's.
    NzEftposClient client(nz.folder, NzScript{});
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    ::close(go[1]);
    int status = 0;
    ASSERT_EQ(waitpid(lane, &status, 0), lane);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the lane was not stopped at the step";

    // What the stop left: the approval noted in the ledger, the answer file
    // there or gone, nothing journalled or stored.
    const std::optional<HeldRequest> held = HeldRequestFile(c.lane.programDir).read();
    ASSERT_TRUE(held.has_value());
    EXPECT_EQ(held->result, HeldRequest::Result::Approved) << "the result is noted before the answer file goes";
    EXPECT_EQ(nz.has("TXN.OUT"), stop == Stop::BeforeTheAnswerGoes);
    EXPECT_FALSE(QFileInfo::exists(pos::SaleJournal(c.lane.programDir).path()));
    EXPECT_TRUE(paymentRows(c.lane.dataDir).empty());

    // The lane starts again; the docket is taken up through the review and
    // its "EFTPOS" key opens the tender screen.
    c.start(c.screens);
    ASSERT_TRUE(c.counter->bLoggedOn);
    FakeDocketScreens dockets;
    dockets.reviews.push_back(pos::ReviewChoice{pos::docketKey(kSlip, 1), pos::docketNumberText(kSlip), true});
    pos::CounterReview(*c.counter, dockets).ReviewSale(false);
    ASSERT_EQ(c.counter->dCurrSlipNo, kSlip);
    c.tenderKey([&](EftposTender& s) {
        press(s, "10.00", {});
        for (int n = 0; n < 20 && !s.closed(); ++n)
            c.lane.clock.advance(150);
        if (!s.closed()) {
            ADD_FAILURE() << "not settled: " << s.edMessage.toStdString() << " | told: "
                          << c.lane.dialogs.texts().join('|').toStdString();
            s.Button13Click();
        } else if (s.amounts.bAccept) {
            c.lane.fakes.prompts.answerConfirm(false);   // no receipt
        }
    });

    // The card's one approval is the docket's one payment.
    EXPECT_EQ(purchasesTaken(client), QList<qint64>{1000}) << "no second purchase";
    const DocketRecord r = docketRecord(c.lane, c.counter->records(), kSlip);
    ASSERT_TRUE(r.header.has_value());
    EXPECT_EQ(r.rows, 1);
    EXPECT_EQ(r.eftpos, 1000) << "the payment row";
    EXPECT_EQ(cents(r.header->tendered), 1000) << "the docket";
    EXPECT_EQ(r.header->saleType, pos::SaleType::Eftpos);
    EXPECT_EQ(dayTotals(c.lane).eftpos, 1000) << "the day's card money";
    EXPECT_FALSE(HeldRequestFile(c.lane.programDir).read().has_value()) << "the ledger holds nothing";
    EXPECT_FALSE(QFileInfo::exists(pos::SaleJournal(c.lane.programDir).path()));
    EXPECT_FALSE(nz.has("TXN.OUT"));
    EXPECT_FALSE(nz.has("TXN.INP"));
}

INSTANTIATE_TEST_SUITE_P(Stops, NzAnswerKill, ::testing::Values(Stop::BeforeTheAnswerGoes, Stop::AfterTheAnswerWent),
                         [](const ::testing::TestParamInfo<Stop>& info) { return std::string(stopName(info.param)); });

} // namespace nz_answer_kill_test
