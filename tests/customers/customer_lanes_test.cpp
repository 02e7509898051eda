// Customers added by several lanes at once, each lane a process of its own.
#include "customers/CustomerContext.h"
#include "customers/CustomerList.h"
#include "customers/CustomerRecord.h"
#include "customers/jobs/JobBook.h"
#include "customers/jobs/JobCardScreen.h"
#include "data/LaneProcesses.h"
#include "job_fixture.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <functional>

using namespace brindle;
using namespace brindle::customers;
using brindle::testing::CustomerFolder;

namespace {

// Each lane waits for the go signal, then adds `count` customers.
pid_t addingLane(const QString& dir, brindle::testing::Signal& ready, brindle::testing::Signal& go, int count,
                 const QString& manualCode = {})
{
    return brindle::testing::startLane([=, &ready, &go] {
        CustomerContext ctx(dir, 1);
        ready.send();
        go.wait();
        int failures = 0;
        for (int i = 0; i < count; ++i) {
            CustomerEntry e;
            e.code = manualCode;
            e.lName = QStringLiteral("Lane %1").arg(getpid());
            const SaveResult r = ctx.addCustomer(e);
            if (!manualCode.isEmpty())
                return r.saved() ? 0 : (r.outcome == SaveOutcome::Duplicate ? 50 : 1);
            if (!r.saved()) {
                std::fprintf(stderr, "add failed: %s\n", qPrintable(r.message));
                ++failures;
            }
        }
        return failures;
    });
}

} // namespace

TEST(CustomerLanes, TwoLanesAddingWithAutomaticCodesGetTwoCodes)
{
    // Regression: the counter was raised when the form opened, so two lanes
    // could hold one number and the second add could only be cancelled.
    CustomerFolder f({}, true);
    constexpr int kEach = 15;
    brindle::testing::Signal readyA, readyB, goA, goB;
    const pid_t a = addingLane(f.path(), readyA, goA, kEach);
    const pid_t b = addingLane(f.path(), readyB, goB, kEach);
    readyA.wait();
    readyB.wait();
    goA.send();
    goB.send();
    EXPECT_EQ(brindle::testing::laneResult(a), "done");
    EXPECT_EQ(brindle::testing::laneResult(b), "done");

    CustomerList list(f.path(), 1);
    list.activate();
    ASSERT_EQ(list.rows().size(), size_t(2 * kEach));
    QSet<QString> codes;
    for (const CustomerRow& r : list.rows())
        codes.insert(r.cliCode);
    EXPECT_EQ(codes.size(), 2 * kEach);
    for (int n = 42; n < 42 + 2 * kEach; ++n)
        EXPECT_TRUE(codes.contains(QString::number(n))) << n;
    EXPECT_EQ(f.data.value("JXCntrl.DBF", 1, "SCHEDTABNO").toDouble(), 41 + 2 * kEach);
    EXPECT_EQ(f.data.recordCount("Cliwip.DBF"), uint32_t(2 * kEach));
    EXPECT_EQ(f.data.recordCount("Cliledg.DBF"), uint32_t(2 * kEach));
}

TEST(CustomerLanes, TwoLanesAddingOneTypedCodeStoreItOnce)
{
    for (int round = 0; round < 3; ++round) {
        CustomerFolder f;
        brindle::testing::Signal readyA, readyB, goA, goB;
        const pid_t a = addingLane(f.path(), readyA, goA, 1, "SAME");
        const pid_t b = addingLane(f.path(), readyB, goB, 1, "SAME");
        readyA.wait();
        readyB.wait();
        goA.send();
        goB.send();
        const std::string ra = brindle::testing::laneResult(a), rb = brindle::testing::laneResult(b);
        // One lane stored it, the other was told it is a duplicate.
        EXPECT_TRUE((ra == "done" && rb == "50 failed checks") || (rb == "done" && ra == "50 failed checks"))
            << ra << " / " << rb;
        EXPECT_EQ(f.keyRows("Clients.DBF", "SAME-1"), 1);
        EXPECT_EQ(f.keyRows("Cliwip.DBF", "SAME-1"), 1);
        EXPECT_EQ(f.keyRows("Cliledg.DBF", "SAME-1"), 1);
    }
}

TEST(CustomerLanes, AnotherLanesDeleteShowsInTheListAtOnce)
{
    CustomerFolder f;
    f.customer("KEEP", 1, "", "Keep");
    f.customer("GONE", 1, "", "Gone");
    CustomerList list(f.path(), 1);
    list.activate();
    ASSERT_EQ(list.rows().size(), 2u);
    EXPECT_EQ(brindle::testing::inAnotherLane([&] {
                  data::Table t;
                  t.open(f.path(), "Clients.DBF");
                  for (uint32_t r : keyRows(t, "CLIENTCOY", "GONE-1")) {
                      t.goTo(r);
                      t.deleteRecord();
                  }
              }),
              "done");
    list.search(ListSearch::LastName, "");
    ASSERT_EQ(list.rows().size(), 1u);
    EXPECT_EQ(list.rows()[0].cliCode, "KEEP");
}

namespace {

// The record form of SMITH-1 as a lane opens it for editing.
CustomerRecord editingSmith(CustomerContext& ctx)
{
    CustomerRecord rec(ctx, RecordForm::ViewClients, RecordMode::Editing, "SMITH-1");
    rec.setUp();
    return rec;
}

} // namespace

// Regression: the record form's save wrote every column from the copy read
// when it opened: a job another lane added meanwhile had LASTJOBNO put back
// (so the next job drew a number in use), and a value another lane's form
// changed went back to the old one.
TEST(CustomerLanes, ARecordFormSaveWritesOnlyWhatThePersonChanged)
{
    struct Case {
        const char* otherLane;
        std::function<void(const QString& dir)> write;
        const char* table;
        const char* column;
        const char* expected;
    };
    const Case cases[] = {
        {"adds a job",
         [](const QString& dir) {
             jobs::JobBook book(dir, 1);
             jobs::JobEntry e;
             e.jobNo = jobs::jobCode("SMITH", "1");
             e.desc = "Service";
             if (!book.addJob("SMITH-1", e, "1").saved())
                 _exit(1);
         },
         "Clients.DBF", "LASTJOBNO", "1"},
        {"changes the last name",
         [](const QString& dir) {
             CustomerContext ctx(dir, 1);
             CustomerRecord rec = editingSmith(ctx);
             rec.entry.lName = "Smythe";
             if (!rec.SaveClient())
                 _exit(1);
         },
         "Clients.DBF", "FULLNAME", "John  Smythe"},   // first name, initials (none), last name
        {"changes the mobile",
         [](const QString& dir) {
             CustomerContext ctx(dir, 1);
             CustomerRecord rec = editingSmith(ctx);
             rec.entry.details.descr = "021 555";
             if (!rec.SaveClient())
                 _exit(1);
         },
         "Cliwip.DBF", "DESCR", "021 555"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.otherLane);
        brindle::testing::JobFolder f;
        f.customer("SMITH", 1, "John", "Smith", "1 Quay St", "09 111");
        CustomerContext ctx(f.path(), 1);
        CustomerRecord mine = editingSmith(ctx);
        ASSERT_EQ(brindle::testing::inAnotherLane([&] { c.write(f.path()); }), "done");
        mine.entry.details.phoneNum = "09 222";
        ASSERT_TRUE(mine.SaveClient());
        EXPECT_EQ(f.data.value(c.table, 1, c.column).toString().trimmed(), c.expected) << "the other lane's value";
        EXPECT_EQ(f.data.value("Cliwip.DBF", 1, "PHONENUM").toString().trimmed(), "09 222") << "this lane's change";
        EXPECT_EQ(f.data.value("Clients.DBF", 1, "LNAME").toString().trimmed(),
                  QByteArray(c.otherLane) == "changes the last name" ? "Smythe" : "Smith");
    }
}

// Regression: a job card saved on one lane had its change put back by a lane
// that had read the job before and saved another change (every column was
// written from the screen's copy).
TEST(CustomerLanes, AJobCardSaveWritesOnlyWhatThePersonChanged)
{
    brindle::testing::ScriptedDialogs dialogs;
    brindle::testing::JobFolder f;
    f.customer("SMITH", 1, "John", "Smith");
    f.job("SMITH", 1, "1");
    const auto onSmith = [](jobs::JobCardScreen& s) {
        s.sCliCode = "SMITH";
        s.bFromClient = true;
        s.activate();
        s.Edit();
    };
    jobs::JobCardScreen mine(f.path(), 1);
    onSmith(mine);
    ASSERT_EQ(mine.mode(), jobs::JobCardMode::Editing);
    ASSERT_EQ(brindle::testing::inAnotherLane([&] {
                  jobs::JobCardScreen theirs(f.path(), 1);
                  onSmith(theirs);
                  theirs.boxes().desc = "Replace the pump";
                  if (!theirs.Save())
                      _exit(1);
              }),
              "done");
    mine.boxes().priority = 2;
    ASSERT_TRUE(mine.Save());
    EXPECT_EQ(f.data.value("cliJobs.DBF", 1, "DESC").toString().trimmed(), "Replace the pump");
    EXPECT_EQ(f.data.value("cliJobs.DBF", 1, "PRIORITY").toInt(), 2);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
}
