// The job sheet: what a blank sheet, a customer without jobs and a job's
// sheet print, and the dialog's choices.
#include "customers/jobs/JobSheet.h"
#include "job_fixture.h"
#include "report/ReportExport.h"
#include "report/ReportLayout.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::customers::jobs;
using brindle::testing::JobFolder;
using brindle::testing::ScriptedDialogs;

namespace job_sheet_test {

// One set of records shared by the tests below: SMITH has an open job SMITH-1 with a bar code and
// the WOF service, and a closed job SMITH-2 without a bar code, while JONES has no job. Tests that
// need more add their own rows.
struct SheetFolder : JobFolder {
    SheetFolder()
    {
        customer("SMITH", 1, "John", "Smith");
        customer("JONES", 1, "Ann", "Jones");
        {
            data::Table t;
            t.open(path(), "Cliwip.DBF");
            // Record 1 is SMITH, the first customer written above; swapping those two calls would
            // give the address and phone to JONES.
            t.goTo(1);
            t.edit();
            t.field("ADDRESS1").setString("1 Quay St");
            t.field("PHONENUM").setString("09 555 1234");
            t.post();
        }
        job("SMITH", 1, "1", "9400000000019", 1, "WOF");
        job("SMITH", 1, "2", "", 0);
        data.insert("Timcode.DBF", {{"COYCODE", 1}, {"EMPCODE", "BOB"}, {"EMPFULLNA", "Bob Hay"}});
        data::Table t;
        t.open(path(), "cliJobs.DBF");
        t.goTo(1);
        t.edit();
        t.field("EMPCODE").setString("BOB");
        // No Timcode row has the code GONE, so the sheet meets an employee code it cannot turn
        // into a name. BOB does have a row and prints as Bob Hay.
        t.field("CHECKBY").setString("GONE");
        t.field("LOCATION1").setString("Site 4");
        t.field("JOBNOTES").setString("Bring the key");
        t.post();
        // Three checklist items for company 1, then one for company 2 under the same service code.
        // Matching on the service alone would print four tick boxes instead of three.
        for (const char* item : {"Tyres", "Lights", "Brakes"})
            data.insert("WZMENU.DBF", {{"COYCODE", 1}, {"SERVCODE", "WOF"}, {"MENDESC", item}});
        data.insert("WZMENU.DBF", {{"COYCODE", 2}, {"SERVCODE", "WOF"}, {"MENDESC", "Other company"}});
    }

    // Reads the records for company 1, builds the report, lays it out and turns it into text, so a
    // check on the result covers all of these steps. An empty code asks for the blank sheet, an
    // empty job number for the customer alone.
    QString sheet(const QString& code, const QString& jobNo, bool notes)
    {
        report::Report r = jobSheetReport(readJobSheet(path(), 1, code, jobNo, notes), kJobSheetTitle);
        return report::toText(report::layoutReport(r));
    }
};

TEST(JobSheet, ABlankSheetHasTheCaptionsAndWritingLinesOnly)
{
    SheetFolder f;
    const QString text = f.sheet({}, {}, false);
    EXPECT_TRUE(text.contains("Job sheet for Harbour Hardware")) << text.toStdString();
    EXPECT_TRUE(text.contains("Work by : [________]"));
    EXPECT_TRUE(text.contains("Tested by : [________]"));
    EXPECT_EQ(text.count(kWritingLine), 4);
    EXPECT_FALSE(text.contains("SMITH"));
    // Tick boxes come from the checklist of a job's service, so a sheet without a job has none.
    EXPECT_FALSE(text.contains(kTickBox));
    EXPECT_FALSE(text.contains("Open job"));
}

TEST(JobSheet, ACustomerWithoutAJobPrintsTheCustomerAndPhysicalAddress)
{
    SheetFolder f;
    const QString text = f.sheet("SMITH", {}, false);
    EXPECT_TRUE(text.contains("Code/Name : SMITH " + customers::fullName("John", "", "Smith"))) << text.toStdString();
    EXPECT_TRUE(text.contains("1 Quay St"));
    EXPECT_TRUE(text.contains("Phone : 09 555 1234"));
    EXPECT_TRUE(text.contains("Job card :"));
    // SMITH does have jobs in this folder, so this shows that none is picked when the caller names
    // none.
    EXPECT_FALSE(text.contains("Job card : SMITH"));
    EXPECT_FALSE(text.contains(kTickBox));
}

TEST(JobSheet, AJobsSheetHasItsPeopleChecklistStateAndNotes)
{
    SheetFolder f;
    f.data.insert("INVNOTES.DBF", {{"COYCODE", 1}, {"DEPTCODE", "JOB"}, {"NOTE", "All work guaranteed"}});
    f.data.insert("INVNOTES.DBF", {{"COYCODE", 1}, {"DEPTCODE", "SALE"}, {"NOTE", "Not this one"}});
    const QString text = f.sheet("SMITH", "SMITH-1", true);
    EXPECT_TRUE(text.contains("Job card : SMITH-1")) << text.toStdString();
    EXPECT_TRUE(text.contains("Open job"));
    EXPECT_TRUE(text.contains("Site 4"));
    EXPECT_FALSE(text.contains("1 Quay St"));   // the job's delivery address, not the customer's
    EXPECT_TRUE(text.contains("Work by : Bob Hay"));
    // GONE has no name to print, yet the line must not fall back to the empty brackets, which mean
    // that nobody was entered.
    EXPECT_TRUE(text.contains("Checked by : ") && !text.contains("Checked by : [________]"));
    EXPECT_TRUE(text.contains("Tested by : [________]"));
    EXPECT_TRUE(text.contains("Priority : Low"));
    EXPECT_TRUE(text.contains("Standard service : WOF"));
    EXPECT_TRUE(text.contains("Additional information : Bring the key"));
    EXPECT_EQ(text.count(kTickBox), 3);
    EXPECT_TRUE(text.contains("Brakes"));
    EXPECT_FALSE(text.contains("Other company"));
    EXPECT_TRUE(text.contains("All work guaranteed"));
    EXPECT_FALSE(text.contains("Not this one"));

    const QString closed = f.sheet("SMITH", "SMITH-2", false);
    EXPECT_TRUE(closed.contains("Closed job"));
    // The JOB note is still in the table; passing false for notes is what keeps it off this sheet.
    EXPECT_FALSE(closed.contains("All work guaranteed"));
}

// Regression: the sheet of a customer's job printed the company's first job
// of the code, another customer's (a code two customers were given before
// codes were the company's).
TEST(JobSheet, ACustomersSheetPrintsThatCustomersJob)
{
    SheetFolder f;
    f.job("JONES", 1, "1");
    // This row follows the one for JONES and has the same job number, so a search by company and
    // JOBNO alone would stop at the wrong row. CLIENTCOY joins the customer code to the company
    // number: SMITH-1 here is a customer key, not a job number.
    f.data.insert("cliJobs.DBF", {{"CLICODE", "SMITH"}, {"JOBNO", "JONES-1"}, {"COYCODE", "1"},
                                  {"CLIENTCOY", "SMITH-1"}, {"DESC", "Smith's own"}, {"JOBOPEN", 1}});
    const JobSheetContent c = readJobSheet(f.path(), 1, "SMITH", "JONES-1", false);
    ASSERT_TRUE(c.job);
    EXPECT_EQ(c.job->clientCoy, "SMITH-1");
    EXPECT_EQ(c.job->desc, "Smith's own");
}

TEST(JobSheet, TheBarCodeIsDrawnOnlyForAJobThatHasOne)
{
    SheetFolder f;
    for (const auto& [jobNo, drawn] : {std::pair{"SMITH-1", true}, std::pair{"SMITH-2", false}}) {
        report::Report r = jobSheetReport(readJobSheet(f.path(), 1, "SMITH", jobNo, false), kJobSheetTitle);
        // A null item shows that the bar code is left out of the title band, not merely drawn
        // empty.
        EXPECT_EQ(r.titleBand->item("BarCode") != nullptr, drawn) << jobNo;
    }
}

TEST(JobSheet, DialogChoosesTheCustomerAndTheHighlightedJob)
{
    SheetFolder f;
    ScriptedDialogs dialogs;
    JobSheetDialog d(f.path(), 1);
    d.activate("SMITH");
    EXPECT_EQ(d.type, JobSheetType::Customer);
    EXPECT_TRUE(d.customerGroupShown());
    EXPECT_TRUE(d.gridShown());
    EXPECT_TRUE(d.bHasProj());
    // Rows count from 0, so 1 is SMITH's second job.
    d.highlight(1);
    EXPECT_EQ(d.reportCustomer(), "SMITH");
    EXPECT_EQ(d.reportJob(), "SMITH-2");
    // JONES has no jobs, so the row highlighted for SMITH must not carry over.
    d.next();
    EXPECT_EQ(d.code(), "JONES");
    EXPECT_FALSE(d.bHasProj());
    EXPECT_EQ(d.reportJob(), "");
    d.setCode("NOBODY");
    EXPECT_EQ(d.nameText(), JobSheetText::NotFound);
    EXPECT_FALSE(d.gridShown());
    d.type = JobSheetType::Blank;
    EXPECT_EQ(d.reportCustomer(), "");

    JobSheetDialog blank(f.path(), 1);
    blank.activate({});
    EXPECT_EQ(blank.type, JobSheetType::Blank);
    // Opened without a customer, the dialog still stands on the first one. That is SMITH, who was
    // written first, although JONES comes first by alphabet.
    EXPECT_EQ(blank.code(), "SMITH");

    JobFolder empty;
    JobSheetDialog none(empty.path(), 1);
    none.activate({});
    EXPECT_EQ(dialogs.texts().last(), JobSheetText::NoCustomers);
}

} // namespace job_sheet_test
