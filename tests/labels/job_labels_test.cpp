// Job-number labels: every printer and size of the job label dialog prints
// the job's number, description and bar code on its own label form; the
// dialog's keys and refusals; which job cards are found.
#include "labels/LabelItems.h"
#include "labels/LabelPrinterDialogs.h"
#include "labels/LabelRuns.h"
#include "labels/forms/LabelPrinterForm.h"
#include "labels_fixture.h"
#include "report/ReportPreview.h"
#include "support/QtPrinting.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace job_labels_test {

using namespace brindle;
using namespace brindle::labels;
using namespace brindle::labels::forms;

// Stored on the job card and searched for in the printed text. Its last digit fits the EAN-13
// check sum: 9 + 3×4 + 3×1 = 24, and 6 brings it to 30.
const QString kJobBar = QStringLiteral("9400000000016");

struct JobShop : brindle::testing::LabelShop {
    JobShop()
    {
        job(1, "SMITH-1", "Mower service and blades", kJobBar);
        job(1, "SMITH-2", "No bar code yet", "");
        job(2, "OTHER-1", "Other company's job", "9400000000023");
    }
};

// The company and job number are set before show(), so the dialog has its job when it opens. The
// tests declare the shop first, so the dialog is destroyed before the shop whose data folder it
// uses.
std::unique_ptr<TJobChangePrinterForm> jobDialog(JobShop& shop, const QString& jobNo)
{
    auto d = std::make_unique<TJobChangePrinterForm>(shop.dataDir());
    d->iCoyCode = 1;
    d->sJobNo = jobNo;
    d->show();
    return d;
}

// The loop ends only when find() returns null, so each window is deleted as well as closed; one
// that was merely hidden could be found again.
void closeJobPreviews()
{
    while (report::ReportPreview* p = report::ReportPreview::find(kLabelWindowTitle)) {
        p->close();
        delete p;
    }
}

TEST(JobLabels, EveryPrinterAndSizePrintsTheJobOnItsLabelForm)
{
    JobShop shop;
    const struct {
        LabelPrinter printer;
        int size;
        const char* form;
    } table[] = {
        {LabelPrinter::Brother, 0, "TQL2930JobBarTicketForm"}, {LabelPrinter::Brother, 1, "TJobQL6230BarTicketForm"},
        {LabelPrinter::Zebra, 0, "TJobPB2840BarTicketForm"},   {LabelPrinter::Zebra, 1, "TJobPB6136TicketForm"},
        {LabelPrinter::Dymo, 0, "TJobDY3257BarTicketForm"},    {LabelPrinter::Dymo, 1, "TJobDy3689BarTicketForm"},
    };
    // One dialog serves all six rows, so each row also shows that a new printer and size replace
    // the choice before it.
    auto d = jobDialog(shop, "SMITH-1");
    EXPECT_EQ(d->windowTitle(), "Select printer to print project label(s)");
    EXPECT_EQ(d->ChooseButton->text(), "Select F2");
    const auto& config = dialogConfig(LabelDialog::JobLabels);
    EXPECT_EQ(config.sizes[int(LabelPrinter::Dymo)].size(), 2u);
    auto& jobs = shop.printers.driver().jobs;
    for (const auto& row : table) {
        SCOPED_TRACE(row.form);
        d->PrinterButtons[int(row.printer)]->click();
        // The size buttons are kept per printer, so the row's printer picks the list and its size
        // is the index within it.
        d->SizeButtons[int(row.printer)].at(size_t(row.size))->click();
        const ChosenLabel chosen = d->choice().chosenLabel();
        ASSERT_NE(chosen.member, nullptr);
        EXPECT_EQ(chosen.member->name(), row.form);
        // jobs refers to the driver's own list, which grows with each print. Comparing with the
        // count before the click shows that one click sends exactly one job.
        const size_t before = jobs.size();
        d->PrintButton->click();
        ASSERT_EQ(jobs.size(), before + 1);
        const auto& job = jobs.back();
        EXPECT_EQ(job.pageSizeMm, QSizeF(chosen.member->pageWidth, chosen.member->pageLength));
        EXPECT_EQ(job.title, chosen.member->title()) << "printed under the form's own title";
        const QString text = brindle::testing::pdfText(job.pdf);
        EXPECT_TRUE(text.contains("SMITH-1")) << text.toStdString();
        // Only the first word of the description is looked for, so the check holds wherever a
        // narrow label breaks the line.
        EXPECT_TRUE(text.contains("Mower")) << text.toStdString();
        EXPECT_TRUE(text.contains(kJobBar)) << text.toStdString();
    }
    EXPECT_TRUE(shop.dialogs.texts().isEmpty()) << shop.dialogs.texts().join("|").toStdString();
    d->ExitButton->click();
}

TEST(JobLabels, F7PrintsF8PreviewsAndASecondPreviewIsRefused)
{
    JobShop shop;
    auto d = jobDialog(shop, "SMITH-1");
    // The dialog is made active before a key is sent, and again before the second F8, because the
    // preview opened in between may have become the active window.
    QApplication::setActiveWindow(d.get());
    QTest::keyClick(d.get(), Qt::Key_F7);
    auto& jobs = shop.printers.driver().jobs;
    ASSERT_EQ(jobs.size(), 1u);
    QTest::keyClick(d.get(), Qt::Key_F8);
    report::ReportPreview* preview = report::ReportPreview::find(kLabelWindowTitle);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->pageCount(), 1);
    QApplication::setActiveWindow(d.get());
    QTest::keyClick(d.get(), Qt::Key_F8);
    d->ExitButton->click();
    // Counted over everything so far: F7, both F8 presses and the refused Exit. Adding a step
    // above changes the number.
    EXPECT_EQ(shop.dialogs.beeps(), 4);
    EXPECT_EQ(shop.dialogs.texts(), (QStringList{"The preview is already active.  Reselect it.",
                                                 "The preview is still active.  Close it."}));
    EXPECT_TRUE(d->isVisible());
    // The open preview is all that held the dialog: once it is gone, the same Exit button closes
    // it.
    closeJobPreviews();
    d->ExitButton->click();
    EXPECT_FALSE(d->isVisible());
}

TEST(JobLabels, OnlyTheCompanysJobIsFoundAndAJobWithoutBarCodePrintsWithoutIt)
{
    JobShop shop;
    LabelLookup lookup(shop.dataDir(), 1);
    // The lookup was made for company 1, so company 2's job is not found even by its exact number,
    // and an empty number finds nothing either.
    EXPECT_TRUE(lookup.jobCards("OTHER-1").empty());
    EXPECT_TRUE(lookup.jobCards("").empty());
    ASSERT_EQ(lookup.jobCards("SMITH-1").size(), 1u);
    EXPECT_EQ(lookup.jobCards("SMITH-1")[0].barCode, kJobBar);
    const LabelMember& m = *findMember(QStringLiteral("TJobDY3257BarTicketForm"));
    const LabelPages none = singleLabelRun(lookup, m, "OTHER-1", QDate(2026, 12, 15), "Label");
    // A job that is not found gives a run without pages, not a blank label.
    EXPECT_EQ(none.pages.pageCount(), 0);
    const LabelPages bare = singleLabelRun(lookup, m, "SMITH-2", QDate(2026, 12, 15), "Label");
    ASSERT_EQ(bare.pages.pageCount(), 1);
    // An empty bar code is not reported as one that could not be drawn; the label still gets its
    // page.
    EXPECT_TRUE(bare.undrawnCodes.isEmpty());
}

}  // namespace job_labels_test
