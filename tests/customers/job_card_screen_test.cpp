// The job card screen's rules: numbering at New and Save, the defaults of a
// new job, the refusals, the contact, the fixed price and the delete.
#include "customers/jobs/JobCardScreen.h"
#include "data/LaneProcesses.h"
#include "job_fixture.h"
#include "support/FakeClock.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::customers::jobs;
using brindle::testing::JobFolder;
using brindle::testing::ScriptedDialogs;

namespace job_card_screen_test {

// Sets one column of the first row of table whose column `where` holds `is`.
void setColumn(const QString& dir, const QString& table, const QString& where, const QVariant& is,
               const QString& column, const QVariant& value)
{
    data::Table t;
    t.open(dir, table);
    for (t.first(); !t.eof(); t.next()) {
        const QVariant v = t.field(where).value();
        // Both sides are compared as text, so the number 1 passed for COYCODE matches a column
        // holding 1. Only the column's value is trimmed.
        if (v.toString().trimmed() != is.toString())
            continue;
        t.edit();
        t.field(column).setValue(value);
        t.post();
        // The first match ends the helper, so FAIL is reached only when no row matched. FAIL
        // leaves just this helper, and the calling test carries on with its column unchanged.
        return;
    }
    FAIL() << "no row";
}

// Three customers of company 1 cover the screen's cases: SMITH is open and has only a postal
// address, JONES owns the jobs of "another customer", and SHUT is closed by the final 0.
struct ScreenFolder : JobFolder {
    ScreenFolder()
    {
        customer("SMITH", 1, "John", "Smith", "PO Box 12");
        customer("JONES", 1, "Ann", "Jones");
        customer("SHUT", 1, "Closed", "Shop", {}, {}, 0);
    }
    // Opens the table afresh on each call, so the tests compare what was written to the file and
    // not what the screen holds. A missing customer gives "?", which no expected number equals.
    QString lastJobNo(const QString& key) const
    {
        data::Table t;
        t.open(path(), "Clients.DBF");
        for (t.first(); !t.eof(); t.next())
            if (t.field("CLIENTCOY").asString().trimmed() == key)
                return t.field("LASTJOBNO").asString().trimmed();
        return "?";
    }
};

// A screen of company 1 opened from a customer. The dialogs and the clock are declared before the
// screen, so they exist before it is built and outlive it.
struct Screen {
    ScriptedDialogs dialogs;
    // The fixed day makes the default dates exact: 15 December 2026 plus 30 days is the 14 January
    // 2027 the first test expects.
    brindle::testing::FakeClock clock{QDateTime(QDate(2026, 12, 15), QTime(9, 0))};
    JobCardScreen s;
    Screen(const QString& dir, const QString& code) : s(dir, 1)
    {
        // The code and the flag must be in place before activate(), since the tests expect the
        // customer to be loaded as soon as the constructor returns.
        s.sCliCode = code;
        s.bFromClient = true;
        s.activate();
    }
};

TEST(JobCardScreen, NewProposesTheNextNumberAndSaveWritesTheCounter)
{
    ScreenFolder f;
    Screen sc(f.path(), "SMITH");
    JobCardScreen& s = sc.s;
    EXPECT_EQ(s.caption(), "Maintaining customer job cards for :  Harbour Hardware");
    EXPECT_EQ(s.customerName(), customers::fullName("John", "", "Smith"));
    EXPECT_TRUE(s.jobs().empty());
    EXPECT_FALSE(s.customerPickerEnabled());

    s.New();
    ASSERT_EQ(s.mode(), JobCardMode::Adding);
    EXPECT_EQ(s.boxes().jobNo, "SMITH-1");
    EXPECT_EQ(s.boxes().location1, "PO Box 12");   // no physical address: the postal one
    EXPECT_EQ(s.boxes().startDate, QDate(2026, 12, 15));
    EXPECT_EQ(s.boxes().endDate, QDate(2027, 1, 14));
    EXPECT_EQ(s.boxes().budget, "0.00");
    EXPECT_TRUE(s.generateShown());
    s.boxes().regioId = "abc123";
    s.boxes().desc = "Mower service";
    ASSERT_TRUE(s.Save());
    EXPECT_TRUE(s.browsing());
    // The counter has moved to 1 only now that the job is saved. The cancelled New below shows
    // that a proposal alone leaves it as it was.
    EXPECT_EQ(f.lastJobNo("SMITH-1"), "1");
    ASSERT_EQ(s.jobs().size(), 1u);
    EXPECT_EQ(s.currentJob()->regioId, "ABC123");
    EXPECT_EQ(s.boxes().jobNo, "SMITH-1");

    s.New();
    EXPECT_EQ(s.boxes().jobNo, "SMITH-2");
    s.Cancel();   // nothing written
    EXPECT_EQ(f.lastJobNo("SMITH-1"), "1");
    EXPECT_EQ(f.data.recordCount("cliJobs.DBF"), 1u);
    // Cancel drops the proposed SMITH-2 and puts the current job back in the boxes.
    EXPECT_EQ(s.boxes().jobNo, "SMITH-1");

    s.Edit();
    s.boxes().desc = "Mower and trimmer";
    ASSERT_TRUE(s.Save());
    // An edit keeps the job's number, so the counter must still be 1 after this second save.
    EXPECT_EQ(f.lastJobNo("SMITH-1"), "1");
    EXPECT_EQ(s.currentJob()->desc, "Mower and trimmer");
}

TEST(JobCardScreen, NewIsRefusedWithoutACustomerOrForAClosedOne)
{
    ScreenFolder f;
    Screen sc(f.path(), "SHUT");
    EXPECT_EQ(sc.s.customerName(), customers::fullName("Closed", "", "Shop") + " is closed.");
    EXPECT_TRUE(sc.s.bCustClosed);
    sc.s.New();
    EXPECT_TRUE(sc.s.browsing());
    EXPECT_EQ(sc.dialogs.texts().last(), JobCardText::ClosedCustomer);
    EXPECT_EQ(sc.dialogs.beeps(), 2);
    // An unknown code is refused with a different message from a closed customer, and with no job
    // to show, Edit is refused as well.
    sc.s.setCustomerCode("NOBODY");
    EXPECT_EQ(sc.s.customerName(), JobCardText::NotFound);
    sc.s.New();
    EXPECT_EQ(sc.dialogs.texts().last(), JobCardText::NoCustomer);
    sc.s.Edit();
    EXPECT_EQ(sc.dialogs.texts().last(), JobCardText::NothingToEdit);
}

TEST(JobCardScreen, PhysicalAddressIsTheDeliveryAddressWhenItHasAFirstLine)
{
    ScreenFolder f;
    // The postal "PO Box 12" stays on file, so the result shows that the physical address wins
    // when both are there.
    setColumn(f.path(), "Cliwip.DBF", "CLIENTCOY", "SMITH-1", "ADDRESS1", "1 Quay St");
    Screen sc(f.path(), "SMITH");
    sc.s.New();
    EXPECT_EQ(sc.s.boxes().location1, "1 Quay St");
}

TEST(JobCardScreen, DuplicateBarCodeOfTheCustomerIsRefusedAnotherCustomersAccepted)
{
    ScreenFolder f;
    f.job("SMITH", 1, "9", "9400000000001");
    f.job("JONES", 1, "1", "9400000000002");
    Screen sc(f.path(), "SMITH");
    JobCardScreen& s = sc.s;
    s.New();
    s.boxes().cliJobNo = "9400000000001";
    EXPECT_FALSE(s.Save());
    // A refused save stays in Adding with the boxes kept, which lets the next lines correct the
    // bar code and save again without another New.
    EXPECT_EQ(s.mode(), JobCardMode::Adding);
    // Only the last two messages are compared, and their order matters: the reason comes first,
    // then the general failure.
    EXPECT_EQ(sc.dialogs.texts().mid(sc.dialogs.texts().size() - 2),
              (QStringList{JobCardText::Duplicate, JobCardText::SaveFailed}));
    s.boxes().cliJobNo = "9400000000002";
    EXPECT_TRUE(s.Save());

    // A generated code is a fresh EAN-13 no job of the company has.
    s.New();
    s.GenerateBarCode();
    EXPECT_EQ(s.boxes().cliJobNo.size(), 13);
    EXPECT_FALSE(s.book().barCodeInUse(s.boxes().cliJobNo));
}

TEST(JobCardScreen, FixedPriceOnlyWithBudgets)
{
    for (const bool budgets : {false, true}) {
        ScreenFolder f;
        if (budgets)
            setColumn(f.path(), "JXCntrl.DBF", "COYCODE", 1, "BUDGETON", 1);
        // The screen is built after the setting is written, so it opens with budgets already on or
        // off. Each pass has its own folder.
        Screen sc(f.path(), "SMITH");
        JobCardScreen& s = sc.s;
        EXPECT_EQ(s.bHasBudgets(), budgets);
        s.New();
        s.boxes().budget = "abc";
        // Without budgets "abc" is ignored and the job is saved with price 0. With budgets the
        // save is refused and the job is still being added, so 150.5 can be typed and saved below.
        EXPECT_EQ(s.Save(), !budgets) << budgets;   // not a number: refused where shown
        if (budgets) {
            s.boxes().budget = "150.5";
            ASSERT_TRUE(s.Save());
        }
        EXPECT_DOUBLE_EQ(s.currentJob()->budget, budgets ? 150.5 : 0.0);
        EXPECT_EQ(s.boxes().budget, budgets ? "150.50" : "0.00");
    }
}

// Regression: the fixed price took "nan", "inf" and "-inf" as numbers and
// stored them.
TEST(JobCardScreen, FixedPriceRefusesWhatIsNotAFiniteNumber)
{
    ScreenFolder f;
    setColumn(f.path(), "JXCntrl.DBF", "COYCODE", 1, "BUDGETON", 1);
    Screen sc(f.path(), "SMITH");
    JobCardScreen& s = sc.s;
    // "1e308" still fits in a double, yet it is refused with the same message as the others.
    for (const char* typed : {"nan", "inf", "-inf", "NaN", "1e308", "abc"}) {
        SCOPED_TRACE(typed);
        s.New();
        s.boxes().budget = typed;
        // Clearing the record here lets the whole list be compared below, which proves that this
        // save gave exactly one message.
        sc.dialogs.clearRecord();
        EXPECT_FALSE(s.Save());
        EXPECT_EQ(sc.dialogs.texts(), QStringList{QString("'%1' is not a valid number.").arg(typed)});
        s.Cancel();
    }
    EXPECT_EQ(f.liveRows("cliJobs.DBF"), 0);
    s.New();
    s.boxes().budget = " ";
    ASSERT_TRUE(s.Save()) << "an empty price is 0";
    EXPECT_DOUBLE_EQ(s.currentJob()->budget, 0.0);
}

TEST(JobCardScreen, ContactChosenIsLinkedAndShownFromTheLink)
{
    ScreenFolder f;
    f.contact("SMITH", 1, "C1", "Lee");
    f.job("SMITH", 1, "1");
    setColumn(f.path(), "cliJobs.DBF", "JOBNO", "SMITH-1", "CONTACT", "Stale text");
    Screen sc(f.path(), "SMITH");
    JobCardScreen& s = sc.s;
    EXPECT_EQ(s.boxes().contact, "");   // no link: the stored text is not shown
    s.Edit();
    s.contactChosen("C1");
    EXPECT_EQ(s.boxes().contact, " Lee");
    ASSERT_TRUE(s.Save());
    EXPECT_EQ(s.boxes().contact, " Lee");
    // The arguments are the customer key and then the job code. Both read SMITH-1 here; they
    // differ further down, where the job is SMITH-2.
    ASSERT_TRUE(s.book().contactLink("SMITH-1", "SMITH-1"));
    EXPECT_EQ(s.book().contactLink("SMITH-1", "SMITH-1")->invClient, "SMITH-1-SMITH");

    // A new job's contact is linked when it is saved, under the code saved.
    s.New();
    s.contactChosen("C1");
    EXPECT_FALSE(s.book().contactLink("SMITH-1", "SMITH-2"));
    ASSERT_TRUE(s.Save());
    // The fixture's job does not move LASTJOBNO, so a number drawn from the counter alone would be
    // SMITH-1, which is taken. The link has to carry SMITH-2, the code the job was really saved
    // under.
    EXPECT_TRUE(s.book().contactLink("SMITH-1", "SMITH-2"));

    s.Edit();
    s.contactCleared();
    EXPECT_FALSE(s.book().contactLink("SMITH-1", "SMITH-2"));
    // Clearing the contact of a saved job removes the link at once, before any Save, so Cancel
    // does not bring it back.
    s.Cancel();
    EXPECT_EQ(s.boxes().contact, "");
}

TEST(JobCardScreen, DeleteIsRefusedWithUnbilledRowsAndAsksFirst)
{
    ScreenFolder f;
    f.job("SMITH", 1, "1");
    f.job("SMITH", 1, "2");
    // The record number is kept so that this same row can be marked as billed later.
    const uint32_t ts = f.data.insert(
        "Tsledger.DBF", {{"COYCODE", "1"}, {"CLIENTCOY", "SMITH-1"}, {"JOBNO", "SMITH-1"}, {"BILLED", 0}});
    Screen sc(f.path(), "SMITH");
    JobCardScreen& s = sc.s;
    ASSERT_EQ(s.boxes().jobNo, "SMITH-1");
    // No answer has been scripted yet, because the refusal for unbilled rows comes before the
    // question.
    EXPECT_FALSE(s.Delete());
    EXPECT_EQ(sc.dialogs.texts().last(), JobCardText::Unbilled);

    {
        data::Table t;
        t.open(f.path(), "Tsledger.DBF");
        t.goTo(ts);
        t.edit();
        t.field("BILLED").setInteger(1);
        t.post();
    }
    sc.dialogs.answer(platform::Answer::No, confirmJobDeleteText("SMITH-1"));
    EXPECT_FALSE(s.Delete());
    EXPECT_EQ(s.jobs().size(), 2u);
    sc.dialogs.answer(platform::Answer::Yes, confirmJobDeleteText("SMITH-1"));
    ASSERT_TRUE(s.Delete());
    ASSERT_EQ(s.jobs().size(), 1u);
    EXPECT_EQ(s.boxes().jobNo, "SMITH-2");
    // The timesheet row, now billed, no longer blocks the delete and goes with its job.
    EXPECT_EQ(f.liveRows("Tsledger.DBF"), 0);
    EXPECT_EQ(f.liveRows("cliJobs.DBF"), 1);
}

// Regression: the refusal was looked at only before the question: a time
// entry another lane posted to the job while it was open was deleted with
// the job, unbilled.
TEST(JobCardScreen, DeleteLooksAgainAfterTheQuestion)
{
    ScreenFolder f;
    f.job("SMITH", 1, "1");
    Screen sc(f.path(), "SMITH");
    JobCardScreen& s = sc.s;
    ASSERT_EQ(s.boxes().jobNo, "SMITH-1");
    // The callback runs while the question is open, after the first check found nothing unbilled,
    // and only then is Yes returned.
    sc.dialogs.answerAfter(
        [&f] {
            // "done" confirms that the other lane's insert succeeded. Without that row there would
            // be nothing for the second check to find.
            EXPECT_EQ(brindle::testing::inAnotherLane([&f] {
                          f.data.insert("Tsledger.DBF", {{"COYCODE", "1"}, {"CLIENTCOY", "SMITH-1"},
                                                         {"JOBNO", "SMITH-1"}, {"BILLED", 0}});
                      }),
                      "done");
        },
        platform::Answer::Yes, confirmJobDeleteText("SMITH-1"));
    EXPECT_FALSE(s.Delete());
    EXPECT_EQ(sc.dialogs.texts().last(), JobCardText::Unbilled);
    EXPECT_EQ(f.liveRows("cliJobs.DBF"), 1);
    EXPECT_EQ(f.liveRows("Tsledger.DBF"), 1) << "the new entry stays";
}

TEST(JobCardScreen, LookupsBesideTheBoxes)
{
    ScreenFolder f;
    f.data.insert("Timcode.DBF", {{"COYCODE", 1}, {"EMPCODE", "BOB"}, {"EMPFULLNA", "Bob Hay"}});
    f.data.insert("Jobtype.DBF", {{"COYCODE", 1}, {"TYPECODE", "REP"}, {"TYPEDESC", "Repair"}});
    Screen sc(f.path(), "SMITH");
    const JobCardScreen& s = sc.s;
    EXPECT_EQ(s.employeeText("BOB"), "Bob Hay");
    EXPECT_EQ(s.employeeText("ZED"), JobCardText::EmployeeNotFound);
    // An empty code gives empty text and not the "not found" message, so a box left blank shows no
    // error.
    EXPECT_EQ(s.employeeText(""), "");
    EXPECT_EQ(s.workTypeText("REP"), "Repair");
    EXPECT_EQ(s.workTypeText("X"), JobCardText::WorkTypeNotFound);
    EXPECT_EQ(s.serviceText("WOF"), "");   // a company without services
    // This row is added while the screen is open and is found by the next call, so the lookup does
    // not depend on what was there at opening. Once the company has a service, an unknown code
    // such as OIL is reported as not found.
    f.data.insert("WZService.dbf", {{"COYCODE", 1}, {"SERVCODE", "WOF"}, {"SERVDESCR", "Warrant"}, {"SERVTYPE", "POS"}});
    EXPECT_EQ(s.serviceText("WOF"), "Warrant");
    EXPECT_EQ(s.serviceText("OIL"), JobCardText::ServiceNotFound);
}

} // namespace job_card_screen_test
