// The job card forms: the maintenance screen's "Jobs" opens the job card
// screen, which adds a job through its buttons, and the job list's Select
// guard and red closed jobs.
#include "customers/CustomerScreens.h"
#include "customers/forms/CustomerForm.h"
#include "customers/forms/CustomerScreenOpeners.h"
#include "customers/forms/GridParts.h"
#include "customers/forms/JobCardForms.h"
#include "customers/forms/JobPickerForms.h"
#include "customers/forms/JobSheetForm.h"
#include "customers/jobs/JobBook.h"
#include "customers/jobs/JobCardScreen.h"
#include "customers/jobs/JobList.h"
#include "customers/jobs/JobSheet.h"
#include "customers/jobs/ServiceScreen.h"
#include "report/ReportPreview.h"
#include "job_fixture.h"
#include "labels/forms/LabelPrinterForm.h"
#include "platform/Paths.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::customers;
using brindle::testing::JobFolder;
using brindle::testing::ScriptedDialogs;

namespace job_forms_test {

// Points the program at a throwaway customer folder for one test. `folder` must stay declared
// before `paths`, which is built from it, since members are initialised in declaration order. The
// global path pointer refers to this object's own member, so the destructor clears it before the
// member goes. Tests declare the lane first, so that forms and dialogs declared after it are
// destroyed while the paths are still set.
struct JobLane {
    JobFolder folder;
    platform::Paths paths;
    JobLane() : paths(folder.data.programDir(), folder.path()) { platform::setPaths(&paths); }
    ~JobLane() { platform::setPaths(nullptr); }
};

TEST(JobForms, JobsButtonOpensTheJobCardScreenWhichAddsAJob)
{
    JobLane lane;
    lane.folder.customer("SMITH", 1, "John", "Smith");
    installCustomerScreens();
    ScriptedDialogs dialogs;
    // Set from inside the dialog handler. If no dialog came up, none of the handler's checks would
    // run, and only this flag would show it.
    bool opened = false;
    dialogs.onModal(
        [&](QDialog& d) {
            opened = true;
            // The cast is unchecked: the class name passed along with the handler has to name this
            // same form type.
            auto& form = static_cast<TVUXJobsForm&>(d);
            // isVisible() is false for every child of a hidden window, so without show() the
            // checks for hidden buttons would pass for the wrong reason.
            form.show();
            EXPECT_EQ(form.windowTitle(), "Maintaining customer job cards for :  Harbour Hardware");
            EXPECT_EQ(form.CustCodeEdit->text(), "SMITH");
            EXPECT_FALSE(form.CustPickButton->isEnabled());
            EXPECT_FALSE(form.GenerateButton->isVisible());
            QTest::mouseClick(form.NewButton, Qt::LeftButton);
            // The customer has no jobs yet, so the new one takes number 1, giving SMITH-1.
            EXPECT_EQ(form.JobNoEdit->text(), "SMITH-1");
            EXPECT_TRUE(form.GenerateButton->isVisible());
            // Exit is off while a job is being added and comes back once Save returns the screen
            // to browsing.
            EXPECT_FALSE(form.ExitButton->isEnabled());
            form.DescEdit->setText("Mower service");
            QTest::mouseClick(form.GenerateButton, Qt::LeftButton);
            EXPECT_EQ(form.BarCodeEdit->text().size(), 13);
            QTest::mouseClick(form.SaveButton, Qt::LeftButton);
            EXPECT_TRUE(form.screen()->browsing());
            EXPECT_TRUE(form.ExitButton->isEnabled());
            QTest::mouseClick(form.ExitButton, Qt::LeftButton);
            return int(QDialog::Accepted);
        },
        "brindle::customers::TVUXJobsForm");
    EXPECT_TRUE(openJobCards(1, "SMITH", false, nullptr));
    EXPECT_TRUE(opened);
    removeCustomerScreens();
    // With the screens removed there is nothing to open the form, and the call reports that by
    // returning false.
    EXPECT_FALSE(openJobCards(1, "SMITH", false, nullptr));

    // A new JobBook reads the job back from the folder, so these checks cover what was stored, not
    // what the form still holds. Job 1 of SMITH and customer SMITH of company 1 both come out as
    // the text SMITH-1.
    jobs::JobBook book(lane.folder.path(), 1);
    const auto job = book.jobOf("SMITH-1", "SMITH-1");
    ASSERT_TRUE(job);
    EXPECT_EQ(job->desc, "Mower service");
    EXPECT_EQ(job->cliJobNo.size(), 13);
}

// The job's notes box takes what the job's notes column holds (250
// characters), so the notes are stored as the box shows them.
TEST(JobForms, TheNotesBoxTakesNoMoreThanItsColumnHolds)
{
    JobLane lane;
    lane.folder.customer("SMITH", 1, "John", "Smith");
    installCustomerScreens();
    ScriptedDialogs dialogs;
    dialogs.onModal(
        [&](QDialog& d) {
            auto& form = static_cast<TVUXJobsForm&>(d);
            form.show();
            QTest::mouseClick(form.NewButton, Qt::LeftButton);
            form.DescEdit->setText("Chainsaw");
            // Text set by code must be cut as well: of 300 characters the last 50 are dropped,
            // leaving 250.
            form.NotesMemo->setPlainText(QString(300, QLatin1Char('j')));
            EXPECT_EQ(form.NotesMemo->toPlainText(), QString(250, QLatin1Char('j')));
            QTest::mouseClick(form.SaveButton, Qt::LeftButton);
            QTest::mouseClick(form.ExitButton, Qt::LeftButton);
            return int(QDialog::Accepted);
        },
        "brindle::customers::TVUXJobsForm");
    EXPECT_TRUE(openJobCards(1, "SMITH", false, nullptr));
    removeCustomerScreens();
    jobs::JobBook book(lane.folder.path(), 1);
    const auto job = book.jobOf("SMITH-1", "SMITH-1");
    ASSERT_TRUE(job);
    EXPECT_EQ(job->jobNotes, QString(250, QLatin1Char('j')));
}

TEST(JobForms, JobLabelButtonHandsTheJobCodeToTheJobLabelDialog)
{
    JobLane lane;
    lane.folder.customer("SMITH", 1, "John", "Smith");
    lane.folder.job("SMITH", 1, "3");
    ScriptedDialogs dialogs;
    TVUXJobsForm form;
    // The form is built directly here, not through openJobCards, so the test fills in the company
    // and customer itself, before show() loads the job.
    form.iCoyCode = 1;
    form.sCliCode = "SMITH";
    form.bFromClient = true;
    form.show();
    ASSERT_EQ(form.JobNoEdit->text(), "SMITH-3");
    QString handed;
    dialogs.onModal(
        [&](QDialog& d) {
            auto& label = static_cast<labels::forms::TJobChangePrinterForm&>(d);
            // Copied out so that it can be checked after the click; it stays empty if the label
            // dialog never opens.
            handed = label.sJobNo;
            EXPECT_EQ(label.iCoyCode, 1);
            return int(QDialog::Rejected);
        },
        "brindle::labels::forms::TJobChangePrinterForm");
    QTest::mouseClick(form.LabelButton, Qt::LeftButton);
    EXPECT_EQ(handed, "SMITH-3");
}

TEST(JobForms, JobListSelectsOnlyTheCustomersRowsAndDrawsClosedJobsRed)
{
    JobLane lane;
    lane.folder.customer("SMITH", 1, "John", "Smith");
    lane.folder.customer("JONES", 1, "Ann", "Jones");
    // The last argument is jobOpen: 0 makes this the closed job that the grid must paint red. The
    // JONES job keeps the default of 1.
    lane.folder.job("SMITH", 1, "1", "", 0);
    lane.folder.job("JONES", 1, "1");
    ScriptedDialogs dialogs;
    TListJobsForm list;
    list.iCoyCode = 1;
    list.sClientCoy = "SMITH-1";
    list.show();
    EXPECT_EQ(list.windowTitle(), "Jobs list for a selected customer.");
    ASSERT_EQ(list.JobGrid->model()->rowCount(), 1);
    EXPECT_EQ(list.JobGrid->model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_TRUE(list.SelectButton->isEnabled());
    // A search reaches beyond the customer the list was opened for, so JONES-1 appears, but Select
    // goes off because the row belongs to someone else.
    list.LNameSrchEdit->setText("jones");
    ASSERT_EQ(list.JobGrid->model()->rowCount(), 1);
    EXPECT_EQ(list.JobGrid->model()->index(0, 1).data().toString(), "JONES-1");
    EXPECT_FALSE(list.SelectButton->isEnabled());
    list.BarCodeSrchEdit->setText("");
    // Emptying the search brings back SMITH's own job, and with it the Select button.
    list.LNameSrchEdit->setText("");
    ASSERT_EQ(list.JobGrid->model()->rowCount(), 1);
    QTest::mouseClick(list.SelectButton, Qt::LeftButton);
    // This is the job's code, not its bar code: the fixture left CLIJOBNO empty for this job.
    EXPECT_EQ(list.sCliJobNo, "SMITH-1");
}

// A search lists a page at a time: the grid reads on as it scrolls, to
// the search's last row.
TEST(JobForms, JobListGridReadsASearchsRowsAsItScrolls)
{
    JobLane lane;
    lane.folder.customer("JONES", 1, "Ann", "Jones");
    // Six jobs more than a page, so the first page can't hold them all.
    const int jobs = jobs::JobList::kJobPage + 6;
    for (int i = 1; i <= jobs; ++i)
        lane.folder.job("JONES", 1, QString::number(i));
    ScriptedDialogs dialogs;
    TListJobsForm list;
    list.iCoyCode = 1;
    list.show();
    list.LNameSrchEdit->setText("jones");
    QAbstractItemModel& model = *list.JobGrid->model();
    ASSERT_GE(model.rowCount(), 1);
    EXPECT_EQ(model.index(0, 1).data().toString(), "JONES-1");
    // Only an upper bound, because a grid on screen may already have fetched more rows by itself.
    EXPECT_LE(model.rowCount(), jobs);
    // The guard stops the loop if canFetchMore() never turns false; at one row or more a fetch,
    // `jobs` rounds are enough.
    for (int guard = 0; model.canFetchMore({}) && guard < jobs; ++guard)
        model.fetchMore({});
    ASSERT_EQ(model.rowCount(), jobs);
    EXPECT_EQ(model.index(jobs - 1, 1).data().toString(), QStringLiteral("JONES-%1").arg(jobs));
    EXPECT_FALSE(model.canFetchMore({}));
}

TEST(JobForms, EmployeePickerSelectIsTheCallersToEnable)
{
    JobLane lane;
    lane.folder.data.insert("Timcode.DBF", {{"COYCODE", 1}, {"EMPCODE", "BOB"}, {"EMPFULLNA", "Bob Hay"}});
    ScriptedDialogs dialogs;
    TEmpListForm pick;
    pick.iCoyCode = 1;
    // Turned off before show() to prove that showing the picker does not turn it back on; enabling
    // it is left to the caller.
    pick.SelectButton->setEnabled(false);
    pick.show();
    EXPECT_EQ(pick.windowTitle(), "List/select employees and vehicles for :Harbour Hardware");
    EXPECT_FALSE(pick.SelectButton->isEnabled());
    pick.SelectButton->setEnabled(true);
    QTest::mouseClick(pick.SelectButton, Qt::LeftButton);
    EXPECT_TRUE(pick.bSelected);
    EXPECT_EQ(pick.CodeHolder, "BOB");
}

TEST(JobForms, JobSheetPreviewIsRefusedWhileOneIsOpen)
{
    JobLane lane;
    lane.folder.customer("SMITH", 1, "John", "Smith");
    lane.folder.job("SMITH", 1, "1", "9400000000019");
    ScriptedDialogs dialogs;
    TJobSheetForm form;
    form.iCoyCode = 1;
    form.sCliCode = "SMITH";
    form.show();
    EXPECT_TRUE(form.CustomerRadio->isChecked());
    EXPECT_TRUE(form.CustGroup->isVisible());
    EXPECT_EQ(form.JobGrid->model()->rowCount(), 1);
    QTest::mouseClick(form.PreviewButton, Qt::LeftButton);
    // The preview is a separate window found by its title, and it stays open after the click,
    // which is what makes the second click a refusal.
    report::ReportPreview* preview = report::ReportPreview::find(jobs::kJobSheetTitle);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->pageCount(), 1);
    QTest::mouseClick(form.PreviewButton, Qt::LeftButton);
    EXPECT_EQ(dialogs.beeps(), 2);
    EXPECT_EQ(dialogs.texts().last(), jobs::kJobSheetPreviewActive);
    preview->close();
    // The test deletes the preview itself, while the form and the folder still exist.
    delete preview;
    // setChecked() emits toggled but not clicked, so the customer group has to follow the button's
    // state, not a mouse click.
    form.BlankRadio->setChecked(true);
    EXPECT_FALSE(form.CustGroup->isVisible());
}

TEST(JobForms, ServicesScreenKeysAndNoClosingWhileAdding)
{
    JobLane lane;
    lane.folder.data.insert("WZService.dbf",
                            {{"COYCODE", 1}, {"SERVCODE", "WOF"}, {"SERVDESCR", "Warrant"}, {"SERVTYPE", "POS"}});
    ScriptedDialogs dialogs;
    TPOSServiceForm form;
    form.iCoyCode = 1;
    form.show();
    EXPECT_EQ(form.windowTitle(), "Maintain booking reasons for : Harbour Hardware");
    EXPECT_FALSE(form.EditPanel->isVisible());
    QTest::keyClick(&form, Qt::Key_F2);
    EXPECT_TRUE(form.EditPanel->isVisible());
    EXPECT_FALSE(form.SaveButton->isEnabled());
    EXPECT_FALSE(form.BackButton->isEnabled());
    form.reject();   // Escape and the close box are refused while adding
    EXPECT_TRUE(form.isVisible());
    // Leaving the code box tests the code.
    QApplication::setActiveWindow(&form);
    // The code is tested when focus leaves this box, so it must have the focus first; setText()
    // alone moves none.
    form.CodeEdit->setFocus();
    form.CodeEdit->setText("WOF");
    form.DescEdit->setFocus();
    EXPECT_EQ(dialogs.texts().last(), jobs::ServiceText::Duplicated);
    EXPECT_FALSE(form.SaveButton->isEnabled());
    // The code box is not focused again here. setFocus() on a widget that already has focus sends
    // no event, so the next test of the code relies on the refusal having put focus back in this
    // box.
    form.CodeEdit->setText("OIL");
    form.DescEdit->setFocus();
    EXPECT_TRUE(form.SaveButton->isEnabled());
    form.DescEdit->setText("Oil change");
    QTest::keyClick(&form, Qt::Key_F4);
    EXPECT_TRUE(form.screen()->browsing());
    // WOF from the fixture and the OIL just saved, read again from the table.
    EXPECT_EQ(jobs::posServices(lane.folder.path(), 1).size(), 2u);
    // F6 asks before it deletes.
    dialogs.answer(platform::Answer::No);
    QTest::keyClick(&form, Qt::Key_F6);
    EXPECT_EQ(jobs::posServices(lane.folder.path(), 1).size(), 2u);
    // The same call that was refused during adding closes the form now that it is browsing.
    form.reject();
    EXPECT_FALSE(form.isVisible());
}

} // namespace job_forms_test
