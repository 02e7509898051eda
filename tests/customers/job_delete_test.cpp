// Deleting a job card: the refusals, the ordered delete over the eight
// ledger tables and the job, a run cut short and finished, and the packs.
#include "customers/CustomerContext.h"
#include "customers/CustomerDelete.h"
#include "customers/CustomerTables.h"
#include "customers/jobs/JobBook.h"
#include "customers/jobs/JobDelete.h"
#include "data/DataError.h"
#include "data/LaneProcesses.h"
#include "job_fixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

using namespace brindle;
using namespace brindle::customers::jobs;
using brindle::testing::JobFolder;

namespace job_delete_test {

const char* kJobLedgers[] = {"Writeoff.DBF", "JXInvoice.DBF", "InvDetail.DBF", "JXNotes.DBF",
                             "Debtors.DBF", "Tranjou.DBF", "MatLedg.dbf"};

// SMITH (companies 1 and 2) with jobs SMITH-1 and SMITH-2, each with one
// settled row in every ledger table.
struct JobLedgerFolder : JobFolder {
    JobLedgerFolder()
    {
        customer("SMITH", 1, "John", "Smith");
        customer("SMITH", 2, "John", "Smith");
        for (int coy : {1, 2}) {
            const QString key = customers::clientKey("SMITH", coy);
            for (const char* number : {"1", "2"}) {
                const QString jobNo = customers::jobs::jobCode("SMITH", number);
                job("SMITH", coy, number, "94000000000" + QString(number));
                ledgerRows(coy, key, jobNo);
            }
        }
    }

    void ledgerRows(int coy, const QString& key, const QString& jobNo)
    {
        const QString c = QString::number(coy);
        data.insert("Tsledger.DBF", {{"COYCODE", c}, {"CLIENTCOY", key}, {"JOBNO", jobNo}, {"BILLED", 1}});
        data.insert("MatLedg.dbf", {{"COYCODE", c}, {"CLIENTCOY", key}, {"CLIJOBNO", jobNo}, {"MATBILLED", 1}});
        data.insert("Writeoff.DBF", {{"COYCODE", c}, {"CLIENTCOY", key}, {"CLIJOBNO", jobNo}});
        data.insert("InvDetail.DBF", {{"COYCODE", double(coy)}, {"INVCLICOY", "INV-" + jobNo}, {"CLIJOBNO", jobNo}, {"NETAMT", 10.0}});
        data.insert("JXNotes.DBF", {{"COYCODE", c}, {"CLIENTCOY", key}, {"CLIJOBNO", jobNo}});
        data.insert("Tranjou.DBF", {{"COYCODE", c}, {"CLIENTCOY", key}, {"CLIJOBNO", jobNo}, {"DEPOSITED", 0}});
    }

    JobCard jobCard(int coy, const QString& jobNo)
    {
        JobBook book(path(), coy);
        return *book.jobOf(customers::clientKey("SMITH", coy), jobNo);
    }

    // Live rows of a table holding the job code (in JOBNO for the timesheet
    // ledger and the job table) for a company.
    int jobRows(const QString& table, const QString& jobNo, int coy) const
    {
        data::Table t;
        t.open(path(), table);
        const QString column = (table == "Tsledger.DBF" || table == "cliJobs.DBF") ? "JOBNO" : "CLIJOBNO";
        int n = 0;
        for (t.first(); !t.eof(); t.next()) {
            if (t.field(column).asString().trimmed() != jobNo)
                continue;
            const bool textCompany = table != "InvDetail.DBF";
            if (textCompany ? t.field("COYCODE").asString().trimmed() != QString::number(coy)
                            : t.field("COYCODE").asInteger() != coy)
                continue;
            ++n;
        }
        return n;
    }
};

TEST(JobDelete, RefusedWithUnbilledEntriesInvoicesDebtsOrBankedPayments)
{
    struct Case {
        const char* name;
        brindle::testing::Row row;
        const char* table;
        JobDeleteRefusal refusal;
    } cases[] = {
        {"unbilled timesheet row", {{"COYCODE", "1"}, {"CLIENTCOY", "SMITH-1"}, {"JOBNO", "SMITH-1"}, {"BILLED", 0}},
         "Tsledger.DBF", JobDeleteRefusal::Unbilled},
        // Regression: materials rows were matched on the bar code.
        {"unbilled materials row", {{"COYCODE", "1"}, {"CLIENTCOY", "SMITH-1"}, {"CLIJOBNO", "SMITH-1"}, {"MATBILLED", 0}},
         "MatLedg.dbf", JobDeleteRefusal::Unbilled},
        {"invoice", {{"COYCODE", "1"}, {"CLIENTCOY", "SMITH-1"}, {"CLIJOBNO", "SMITH-1"}}, "JXInvoice.DBF",
         JobDeleteRefusal::Accounts},
        {"debt", {{"COYCODE", "1"}, {"CLIENTCOY", "SMITH-1"}, {"CLIJOBNO", "SMITH-1"}}, "Debtors.DBF",
         JobDeleteRefusal::Accounts},
        {"banked payment", {{"COYCODE", "1"}, {"CLIENTCOY", "SMITH-1"}, {"CLIJOBNO", "SMITH-1"}, {"DEPOSITED", 1}},
         "Tranjou.DBF", JobDeleteRefusal::Accounts},
        {"unbilled row of another job", {{"COYCODE", "1"}, {"CLIENTCOY", "SMITH-1"}, {"JOBNO", "SMITH-2"}, {"BILLED", 0}},
         "Tsledger.DBF", JobDeleteRefusal::None},
        {"unbilled row of the other company's job", {{"COYCODE", "2"}, {"CLIENTCOY", "SMITH-2"}, {"JOBNO", "SMITH-1"}, {"BILLED", 0}},
         "Tsledger.DBF", JobDeleteRefusal::None},
        {"invoice of another job", {{"COYCODE", "1"}, {"CLIENTCOY", "SMITH-1"}, {"CLIJOBNO", "SMITH-2"}}, "JXInvoice.DBF",
         JobDeleteRefusal::None},
    };
    JobLedgerFolder f;
    EXPECT_EQ(jobDeleteRefusal(f.path(), f.jobCard(1, "SMITH-1")), JobDeleteRefusal::None);
    for (const Case& c : cases) {
        JobLedgerFolder g;
        g.data.insert(c.table, c.row);
        EXPECT_EQ(int(jobDeleteRefusal(g.path(), g.jobCard(1, "SMITH-1"))), int(c.refusal)) << c.name;
    }
}

TEST(JobDelete, DeletesTheJobsRowsOfEveryLedgerThenTheJobAndPacks)
{
    JobLedgerFolder f;
    f.contact("SMITH", 1, "C1", "Lee");
    JobBook(f.path(), 1).setContactLink("SMITH-1", "SMITH", "SMITH-1", "SMITH-1-SMITH", "C1");
    const JobCard job = f.jobCard(1, "SMITH-1");
    JobDeleteJournal journal(f.path(), job.cliJobLink);
    ASSERT_TRUE(journal.acquire());
    JobDeletePlan plan = planJobDelete(f.path(), 1, job);
    ASSERT_EQ(plan.steps.size(), 10u);
    EXPECT_EQ(plan.steps.back().step, JobDeleteStep::JobCard);
    const customers::DeleteOutcome out = runJobDelete(f.path(), plan, journal);
    ASSERT_TRUE(out.complete) << out.error.toStdString();
    EXPECT_FALSE(QFile::exists(journal.path()));
    EXPECT_TRUE(packAfterJobDelete(f.path()).empty());

    for (const char* t : kJobLedgers)
        EXPECT_EQ(f.jobRows(t, "SMITH-1", 1), 0) << t;
    EXPECT_EQ(f.jobRows("Tsledger.DBF", "SMITH-1", 1), 0);
    EXPECT_EQ(f.liveRows("JXInvCon.DBF"), 0);

    // Another reader sees the files packed: the other job's rows and the
    // other company's job are all that is left.
    const QString script = R"(
import sys, dbfread
d = sys.argv[1]
def rows(name):
    return list(dbfread.DBF(d + '/' + name, ignore_missing_memofile=True))
print(sorted((r['COYCODE'], r['JOBNO']) for r in rows('cliJobs.DBF')))
print(sorted((r['COYCODE'], r['JOBNO']) for r in rows('Tsledger.DBF')))
for t in ['MatLedg.dbf', 'Writeoff.DBF', 'JXNotes.DBF', 'Tranjou.DBF']:
    print(t, sorted((r['COYCODE'], r['CLIJOBNO']) for r in rows(t)))
print(sorted(r['CLIJOBNO'] for r in rows('InvDetail.DBF')))
)";
    QProcess py;
    py.start("/usr/bin/python3", {"-c", script, f.path()});
    ASSERT_TRUE(py.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()),
              "[('1', 'SMITH-2'), ('2', 'SMITH-1'), ('2', 'SMITH-2')]\n"
              "[('1', 'SMITH-2'), ('2', 'SMITH-1'), ('2', 'SMITH-2')]\n"
              "MatLedg.dbf [('1', 'SMITH-2'), ('2', 'SMITH-1'), ('2', 'SMITH-2')]\n"
              "Writeoff.DBF [('1', 'SMITH-2'), ('2', 'SMITH-1'), ('2', 'SMITH-2')]\n"
              "JXNotes.DBF [('1', 'SMITH-2'), ('2', 'SMITH-1'), ('2', 'SMITH-2')]\n"
              "Tranjou.DBF [('1', 'SMITH-2'), ('2', 'SMITH-1'), ('2', 'SMITH-2')]\n"
              "['SMITH-1', 'SMITH-2', 'SMITH-2']\n")
        << py.readAllStandardError().toStdString();
}

TEST(JobDelete, ARunCutShortIsFinishedFromTheJournal)
{
    JobLedgerFolder f;
    const JobCard job = f.jobCard(1, "SMITH-1");
    {
        JobDeleteJournal journal(f.path(), job.cliJobLink);
        ASSERT_TRUE(journal.acquire());
        JobDeletePlan plan = planJobDelete(f.path(), 1, job);
        const customers::DeleteOutcome out = runJobDelete(f.path(), plan, journal, [](JobDeleteStep s) {
            if (s == JobDeleteStep::Debtors)
                throw std::runtime_error("disk full");
        });
        EXPECT_FALSE(out.complete);
        EXPECT_EQ(out.failedTable, "Debtors.DBF");
        EXPECT_EQ(f.jobRows("JXInvoice.DBF", "SMITH-1", 1), 0);
        EXPECT_EQ(f.jobRows("Tranjou.DBF", "SMITH-1", 1), 1);
        EXPECT_EQ(f.jobRows("cliJobs.DBF", "SMITH-1", 1), 1);   // still shown: can be deleted again
    }
    JobDeleteJournal again(f.path(), job.cliJobLink);
    ASSERT_TRUE(again.acquire());
    const auto left = again.read();
    ASSERT_TRUE(left);
    EXPECT_EQ(left->jobNo, "SMITH-1");
    JobDeletePlan plan = *left;
    ASSERT_TRUE(runJobDelete(f.path(), plan, again).complete);
    EXPECT_EQ(f.jobRows("Tranjou.DBF", "SMITH-1", 1), 0);
    EXPECT_EQ(f.jobRows("cliJobs.DBF", "SMITH-1", 1), 0);
    EXPECT_EQ(f.jobRows("cliJobs.DBF", "SMITH-1", 2), 1);
}

TEST(JobDelete, PackingATableAnotherLaneHoldsIsReported)
{
    JobLedgerFolder f;
    const JobCard job = f.jobCard(1, "SMITH-2");
    JobDeleteJournal journal(f.path(), job.cliJobLink);
    ASSERT_TRUE(journal.acquire());
    JobDeletePlan plan = planJobDelete(f.path(), 1, job);
    ASSERT_TRUE(runJobDelete(f.path(), plan, journal).complete);
    data::Table held;
    held.open(f.path(), "Debtors.DBF");
    const auto notPacked = packAfterJobDelete(f.path());
    EXPECT_EQ(notPacked, std::vector<QString>{"Debtors.DBF"});
}

// Regression: a customer delete left its jobs' contact links and notes, so
// a new customer of the same code showed the old contact on its new job.
TEST(JobDelete, ACustomerDeleteTakesItsJobsContactLinksAndNotes)
{
    JobLedgerFolder f;
    f.customer("SMITHS", 1, "Jane", "Smiths");
    f.job("SMITHS", 1, "1");
    f.contact("SMITH", 1, "C1", "Lee");
    f.contact("SMITH", 2, "C1", "Lee");
    f.contact("SMITHS", 1, "C9", "Hay");
    for (int coy : {1, 2}) {
        JobBook book(f.path(), coy);
        const QString key = customers::clientKey("SMITH", coy);
        book.setContactLink(key, "SMITH", "SMITH-1", "SMITH-1-SMITH", "C1");
    }
    JobBook(f.path(), 1).setContactLink("SMITHS-1", "SMITHS", "SMITHS-1", "SMITHS-1-SMITHS", "C9");
    f.data.insert("JXNotes.DBF", {{"COYCODE", "1"}, {"CLIENTCOY", "SMITHS-1"}, {"CLIJOBNO", "SMITHS-1"}});
    ASSERT_EQ(f.liveRows("JXInvCon.DBF"), 3);

    customers::CustomerContext ctx(f.path(), 1);
    ASSERT_TRUE(ctx.hasJobs());
    customers::DeleteJournal journal(f.path(), "SMITH-1");
    ASSERT_TRUE(journal.acquire());
    customers::DeletePlan plan = customers::planDelete(ctx, customers::readCustomer(f.path(), "SMITH-1")->header);
    ASSERT_TRUE(customers::runDelete(f.path(), plan, journal).complete);

    for (const char* job : {"SMITH-1", "SMITH-2"}) {
        EXPECT_EQ(f.jobRows("JXNotes.DBF", job, 1), 0) << job;
        EXPECT_EQ(f.jobRows("JXNotes.DBF", job, 2), 1) << job << ": the other company's customer keeps its notes";
    }
    EXPECT_EQ(f.jobRows("JXNotes.DBF", "SMITHS-1", 1), 1);
    EXPECT_EQ(f.liveRows("JXInvCon.DBF"), 2) << "the other customers' links stay";
    EXPECT_TRUE(JobBook(f.path(), 2).contactLink("SMITH-2", "SMITH-1"));
    EXPECT_TRUE(JobBook(f.path(), 1).contactLink("SMITHS-1", "SMITHS-1"));

    // A new customer of the same code, with a new job of the same number.
    f.customer("SMITH", 1, "Sam", "Smith");
    f.job("SMITH", 1, "1");
    EXPECT_FALSE(JobBook(f.path(), 1).contactLink("SMITH-1", "SMITH-1"));
    EXPECT_EQ(f.jobRows("JXNotes.DBF", "SMITH-1", 1), 0);
}

// Regression: a job another lane added while the customer was being deleted
// outlived the customer, and a later customer of the same code inherited it.
TEST(JobDelete, NoLaneAddsAJobToACustomerBeingDeleted)
{
    JobLedgerFolder f;
    customers::CustomerContext ctx(f.path(), 1);
    customers::DeleteJournal journal(f.path(), "SMITH-1");
    ASSERT_TRUE(journal.acquire());
    customers::DeletePlan plan = customers::planDelete(ctx, customers::readCustomer(f.path(), "SMITH-1")->header);
    std::string otherLane;
    // The other lane tries its add once the job cards have gone, while the
    // rest of the customer is still being deleted.
    const auto out = customers::runDelete(f.path(), plan, journal, [&](customers::DeleteStep step) {
        if (step != customers::DeleteStep::Contacts)
            return;
        otherLane = brindle::testing::laneResult(brindle::testing::startLane([&] {
            customers::jobs::JobEntry late;
            late.jobNo = "SMITH-7";
            late.desc = "Late job";
            const JobSaveResult r = JobBook(f.path(), 1).addJob("SMITH-1", late, {});
            return r.saved() ? 1 : 0;
        }));
    });
    ASSERT_TRUE(out.complete) << out.error.toStdString();
    EXPECT_EQ(otherLane, "done") << "the add is refused while the customer is being deleted";
    EXPECT_EQ(f.jobRows("cliJobs.DBF", "SMITH-7", 1), 0);

    // A later customer of the same code starts with no jobs.
    f.customer("SMITH", 1, "Sam", "Smith");
    EXPECT_FALSE(JobBook(f.path(), 1).jobOf("SMITH-1", "SMITH-7"));
}

// Regression: a contact link another lane's job card screen wrote while the
// customer was being deleted (at once, under no lock the delete held)
// outlived the customer, and a later customer of the same code inherited it.
TEST(JobDelete, NoLaneLinksAContactToACustomerBeingDeleted)
{
    JobLedgerFolder f;
    f.contact("SMITH", 1, "C1", "Lee");
    customers::CustomerContext ctx(f.path(), 1);
    customers::DeleteJournal journal(f.path(), "SMITH-1");
    ASSERT_TRUE(journal.acquire());
    customers::DeletePlan plan = customers::planDelete(ctx, customers::readCustomer(f.path(), "SMITH-1")->header);
    std::string otherLane;
    // The other lane links the job once the job links have gone, while the
    // rest of the customer is still being deleted.
    const auto out = customers::runDelete(f.path(), plan, journal, [&](customers::DeleteStep step) {
        if (step != customers::DeleteStep::Contacts)
            return;
        otherLane = brindle::testing::laneResult(brindle::testing::startLane([&] {
            try {
                JobBook(f.path(), 1).setContactLink("SMITH-1", "SMITH", "SMITH-2", "SMITH-2-SMITH", "C1");
                return 1;
            } catch (const data::DataError&) {
                return 0;
            }
        }));
    });
    ASSERT_TRUE(out.complete) << out.error.toStdString();
    EXPECT_EQ(otherLane, "done") << "the link is refused while the customer is being deleted";
    EXPECT_EQ(f.keyRows("JXInvCon.DBF", "SMITH-1"), 0);

    // A later customer of the same code has no link.
    f.customer("SMITH", 1, "Sam", "Smith");
    EXPECT_FALSE(JobBook(f.path(), 1).contactLink("SMITH-1", "SMITH-2"));
}

} // namespace job_delete_test
