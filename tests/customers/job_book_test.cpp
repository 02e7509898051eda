// Saving job cards: numbering in the locked step, the refusals, the contact
// link and bar codes no other job or item of the company carries.
#include "customers/jobs/JobBook.h"
#include "data/LaneProcesses.h"
#include "job_fixture.h"
#include "support/SyncedDisk.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace brindle;
using namespace brindle::customers::jobs;
using brindle::testing::JobFolder;

namespace job_book_test {

JobEntry entryFor(const QString& jobNo, const QString& barCode = {})
{
    JobEntry e;
    e.jobNo = jobNo;
    e.cliJobNo = barCode;
    e.desc = QStringLiteral("Service the mower");
    e.regioId = QStringLiteral("abc123");
    e.startDate = QDate(2026, 12, 15);
    e.endDate = QDate(2027, 1, 14);
    e.budget = 120.5;
    e.priority = 2;
    return e;
}

TEST(JobBook, NewJobsAreNumberedFromTheCustomersLastJobNumber)
{
    JobFolder f;
    f.customer("SMITH", 1, "John", "Smith");
    JobBook book(f.path(), 1);
    const JobSaveResult r = book.addJob("SMITH-1", entryFor("SMITH-1"), "1");
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(r.jobNo, "SMITH-1");
    EXPECT_TRUE(r.counterWritten);
    EXPECT_EQ(f.data.value("Clients.DBF", 1, "LASTJOBNO").toString().trimmed(), "1");

    const auto job = book.jobOf("SMITH-1", "SMITH-1");
    ASSERT_TRUE(job);
    EXPECT_EQ(job->cliJobLink, "SMITH-1-1-0");
    EXPECT_EQ(job->linkCode, "1-0");
    EXPECT_EQ(job->coyCode, "1");
    EXPECT_EQ(job->cliCode, "SMITH");
    EXPECT_EQ(job->regioId, "ABC123");
    EXPECT_EQ(job->enabled, 1);
    EXPECT_EQ(job->jobOpen, 1);
    EXPECT_EQ(job->priority, 2);
    EXPECT_DOUBLE_EQ(job->budget, 120.5);
    EXPECT_EQ(job->endDate, QDate(2027, 1, 14));
    for (const QString& total : newJobZeroTotals())
        EXPECT_EQ(f.data.value("cliJobs.DBF", job->recNo, total).toDouble(), 0.0) << total.toStdString();
    EXPECT_EQ(newJobZeroTotals().size(), 29);

    // The next proposal follows; an edit leaves the counter alone.
    EXPECT_TRUE(book.addJob("SMITH-1", entryFor("SMITH-2"), "2").saved());
    JobEntry edit = entryFor("SMITH-1");
    edit.desc = QStringLiteral("Sharpen the blades");
    edit.closed = true;
    ASSERT_TRUE(book.updateJob("SMITH-1", "SMITH", "SMITH-1", edit).saved());
    EXPECT_EQ(f.data.value("Clients.DBF", 1, "LASTJOBNO").toString().trimmed(), "2");
    EXPECT_EQ(book.jobOf("SMITH-1", "SMITH-1")->desc, "Sharpen the blades");
    EXPECT_TRUE(book.jobOf("SMITH-1", "SMITH-1")->closed());
    EXPECT_EQ(book.jobsOf("SMITH-1").size(), 2u);
}

TEST(JobBook, AProposedNumberAnotherLaneTookIsDrawnAgainAtTheSave)
{
    JobFolder f;
    f.customer("SMITH", 1, "John", "Smith");
    JobBook here(f.path(), 1), there(f.path(), 1);
    // Both lanes pressed "New" on LASTJOBNO 0 and were shown SMITH-1.
    ASSERT_TRUE(there.addJob("SMITH-1", entryFor("SMITH-1"), "1").saved());
    const JobSaveResult r = here.addJob("SMITH-1", entryFor("SMITH-1"), "1");
    ASSERT_TRUE(r.saved());
    EXPECT_EQ(r.jobNo, "SMITH-2");
    EXPECT_EQ(f.data.value("Clients.DBF", 1, "LASTJOBNO").toString().trimmed(), "2");
}

TEST(JobBook, RefusedSavesWriteNothing)
{
    JobFolder f;
    f.customer("SMITH", 1, "John", "Smith");
    f.customer("JONES", 1, "Ann", "Jones");
    // A code longer than the form takes (a file from before it limited them):
    // its key is wider than the details and ledger rows hold, so it has
    // only its customer row.
    for (const int coy : {1, 100})
        f.data.insert("Clients.DBF", {{"CLICODE", "ABCDEFGHIJKLMNOPQR"}, {"COYCODE", QString::number(coy)},
                                      {"CLIENTCOY", customers::clientKey("ABCDEFGHIJKLMNOPQR", coy)},
                                      {"FNAME", "Long"}, {"LNAME", "Code"}, {"CANBILL", 1}, {"OPEN", 1},
                                      {"LASTJOBNO", "0"}});
    f.job("SMITH", 1, "7", "9400000000001");
    f.job("JONES", 1, "1", "9400000000002");
    JobBook book(f.path(), 1), book100(f.path(), 100);
    const uint32_t before = f.data.recordCount("cliJobs.DBF");

    const struct {
        int coy;
        const char* customer;
        const char* jobNo;
        const char* barCode;
        JobSaveOutcome outcome;
    } cases[] = {
        {1, "SMITH-1", "SMITH-7", "", JobSaveOutcome::Duplicate},                  // a code the customer has
        {1, "SMITH-1", "JONES-1", "", JobSaveOutcome::Duplicate},                  // another customer's code
        {1, "SMITH-1", "", "", JobSaveOutcome::Duplicate},                         // no code
        {1, "SMITH-1", "SMITH-8", "9400000000001", JobSaveOutcome::Duplicate},     // the customer's bar code
        {1, "ABCDEFGHIJKLMNOPQR-1", "ABCDEFGHIJKLMNOPQR-10", "", JobSaveOutcome::CodeTooLong},
        {100, "ABCDEFGHIJKLMNOPQR-100", "ABCDEFGHIJKLMNOPQR-1", "", JobSaveOutcome::LinkTooLong},   // 20 + "-100-0"
    };
    for (const auto& c : cases) {
        const JobSaveResult r = (c.coy == 1 ? book : book100).addJob(c.customer, entryFor(c.jobNo, c.barCode), {});
        EXPECT_EQ(int(r.outcome), int(c.outcome)) << c.jobNo;
    }
    EXPECT_EQ(f.data.recordCount("cliJobs.DBF"), before);
    EXPECT_EQ(f.data.value("Clients.DBF", 1, "LASTJOBNO").toString().trimmed(), "0");

    // Another customer's bar code is accepted.
    EXPECT_TRUE(book.addJob("SMITH-1", entryFor("SMITH-8", "9400000000002"), {}).saved());
    // An edit is refused when the link would not fit.
    EXPECT_EQ(book100.updateJob("ABCDEFGHIJKLMNOPQR-100", "ABCDEFGHIJKLMNOPQR", "ABCDEFGHIJKLMNOPQR-1", entryFor("")).outcome,
              JobSaveOutcome::LinkTooLong);
    // With a one-digit company the 20 characters fit.
    EXPECT_TRUE(book.addJob("ABCDEFGHIJKLMNOPQR-1", entryFor("ABCDEFGHIJKLMNOPQR-1"), {}).saved());
}

TEST(JobBook, ACounterWriteCutShortLeavesTheJobAndTheNextAddSkipsItsNumber)
{
    JobFolder f;
    f.customer("SMITH", 1, "John", "Smith");
    JobBook book(f.path(), 1);
    book.afterJobWritten = [] { throw std::runtime_error("cut"); };
    const JobSaveResult r = book.addJob("SMITH-1", entryFor("SMITH-1"), "1");
    ASSERT_TRUE(r.saved());
    EXPECT_FALSE(r.counterWritten);
    EXPECT_EQ(f.data.value("Clients.DBF", 1, "LASTJOBNO").toString().trimmed(), "0");
    book.afterJobWritten = {};
    const JobSaveResult again = book.addJob("SMITH-1", entryFor("SMITH-1"), "1");
    ASSERT_TRUE(again.saved());
    EXPECT_EQ(again.jobNo, "SMITH-2");
    EXPECT_EQ(f.data.value("Clients.DBF", 1, "LASTJOBNO").toString().trimmed(), "2");
}

// Caught: a saved job and the customer's LASTJOBNO stayed off the disk until
// another flush, so after a power cut the job was gone and its number was
// drawn again for another job.
TEST(JobBook, ASavedJobIsOnTheDiskWithItsNumber)
{
    JobFolder f;
    f.customer("SMITH", 1, "John", "Smith");
    const QString cut = f.data.root() + "/cut";
    {
        brindle::testing::SyncedDisk disk(f.path());
        ASSERT_TRUE(JobBook(f.path(), 1).addJob("SMITH-1", entryFor("SMITH-1"), "1").saved());
        disk.cutTo(cut);
    }
    JobBook after(cut, 1);
    EXPECT_TRUE(after.jobOf("SMITH-1", "SMITH-1").has_value());
    const JobSaveResult next = after.addJob("SMITH-1", entryFor("SMITH-2"), "2");
    ASSERT_TRUE(next.saved()) << next.message.toStdString();
    EXPECT_EQ(next.jobNo, "SMITH-2");
}

TEST(JobBook, ContactLinkIsOneRowPerJobAndGoesWithItsContact)
{
    JobFolder f;
    f.customer("SMITH", 1, "John", "Smith");
    f.contact("SMITH", 1, "C1", "Lee");
    f.contact("SMITH", 1, "C2", "Hay");
    f.job("SMITH", 1, "1");
    JobBook book(f.path(), 1);
    EXPECT_FALSE(book.contactLink("SMITH-1", "SMITH-1"));
    book.setContactLink("SMITH-1", "SMITH", "SMITH-1", "SMITH-1-SMITH", "C1");
    book.setContactLink("SMITH-1", "SMITH", "SMITH-1", "SMITH-1-SMITH", "C2");
    EXPECT_EQ(f.liveRows("JXInvCon.DBF"), 1);
    const auto link = book.contactLink("SMITH-1", "SMITH-1");
    ASSERT_TRUE(link);
    EXPECT_EQ(link->conCode, "C2");
    EXPECT_EQ(link->invClient, "SMITH-1-SMITH");
    EXPECT_EQ(link->coyCode, 1);
    EXPECT_EQ(book.showContact("SMITH-1", "SMITH-1").name, " Hay");

    // The contact is deleted: none shown, and the link row is gone.
    {
        data::Table c;
        c.open(f.path(), "Contacts.DBF");
        for (c.first(); !c.eof(); c.next())
            if (c.field("CONTCODE").asString() == "C2") {
                c.deleteRecord();
                break;
            }
    }
    const ShownJobContact shown = book.showContact("SMITH-1", "SMITH-1");
    EXPECT_TRUE(shown.name.isEmpty());
    EXPECT_EQ(f.liveRows("JXInvCon.DBF"), 0);

    book.setContactLink("SMITH-1", "SMITH", "SMITH-1", "SMITH-1-SMITH", "C1");
    book.clearContactLink("SMITH-1", "SMITH-1");
    EXPECT_EQ(f.liveRows("JXInvCon.DBF"), 0);
}

TEST(JobBook, GeneratedBarCodesAvoidCodesTheCompanyUses)
{
    JobFolder f;
    f.customer("SMITH", 1, "John", "Smith");
    f.customer("JONES", 1, "Ann", "Jones");
    // Two generators from one seed draw the same codes: the first code is
    // given to another customer's job, so the second draw must differ.
    std::mt19937 a(77), b(77);
    const QString first = drawJobBarCode(a);
    f.job("JONES", 1, "1", first);
    JobBook book(f.path(), 1);
    EXPECT_TRUE(book.barCodeInUse(first));
    const QString drawn = book.generateBarCode(b);
    EXPECT_NE(drawn, first);
    EXPECT_EQ(drawn, drawJobBarCode(a));
    EXPECT_FALSE(book.barCodeInUse(drawn));
    // The same code in another company does not count.
    JobBook other(f.path(), 2);
    EXPECT_FALSE(other.barCodeInUse(first));
}

// Each lane waits for the go signal, then adds `count` jobs for SMITH,
// each with the number its screen proposed from LASTJOBNO as read then.
pid_t jobLane(const QString& dir, brindle::testing::Signal& ready, brindle::testing::Signal& go, int count)
{
    return brindle::testing::startLane([=, &ready, &go] {
        JobBook book(dir, 1);
        ready.send();
        go.wait();
        int failures = 0;
        for (int i = 0; i < count; ++i) {
            const auto header = customers::findByCode(dir, 1, QStringLiteral("SMITH"));
            const QString proposed = nextJobNumber(header ? header->lastJobNo : QString());
            const JobSaveResult r = book.addJob(QStringLiteral("SMITH-1"), entryFor(jobCode("SMITH", proposed)), proposed);
            if (!r.saved()) {
                std::fprintf(stderr, "add failed: %d %s\n", int(r.outcome), qPrintable(r.message));
                ++failures;
            }
        }
        return failures;
    });
}

TEST(JobLanes, TwoLanesAddingJobsForOneCustomerGetTheirOwnNumbers)
{
    JobFolder f;
    f.customer("SMITH", 1, "John", "Smith");
    constexpr int kEach = 12;
    brindle::testing::Signal readyA, readyB, goA, goB;
    const pid_t a = jobLane(f.path(), readyA, goA, kEach);
    const pid_t b = jobLane(f.path(), readyB, goB, kEach);
    readyA.wait();
    readyB.wait();
    goA.send();
    goB.send();
    EXPECT_EQ(brindle::testing::laneResult(a), "done");
    EXPECT_EQ(brindle::testing::laneResult(b), "done");

    JobBook book(f.path(), 1);
    const auto jobs = book.jobsOf("SMITH-1");
    ASSERT_EQ(jobs.size(), size_t(2 * kEach));
    QSet<QString> codes;
    for (const JobCard& j : jobs)
        codes.insert(j.jobNo);
    for (int n = 1; n <= 2 * kEach; ++n)
        EXPECT_TRUE(codes.contains(QStringLiteral("SMITH-%1").arg(n))) << n;
    EXPECT_EQ(f.data.value("Clients.DBF", 1, "LASTJOBNO").toString().trimmed(), QString::number(2 * kEach));
}

} // namespace job_book_test
