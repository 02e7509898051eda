// The shelf-label printer dialogs: which label form each printer and size
// prints in each dialog, where the labels go, the refusals while a label's
// preview is open, and the hub's label buttons as the program opens them.
#include "labels/LabelPrinterDialogs.h"
#include "labels/forms/BarCodesForm.h"
#include "labels/forms/LabelPrinterForm.h"
#include "labels/forms/LabelScreens.h"
#include "labels_fixture.h"
#include "report/ReportPreview.h"
#include "stock/forms/LabelScreenOpeners.h"
#include "stock/forms/StockHubForm.h"
#include "support/QtPrinting.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace label_dialogs_test {

using namespace brindle;
using namespace brindle::labels;
using namespace brindle::labels::forms;
using brindle::testing::LabelShop;
using brindle::testing::times;

namespace {

// labelFor reports the three-across sheet by a flag instead of a table member, so this name stands
// for it in the comparisons.
const QString kThreeAcross = QStringLiteral("TZebraMaterialsLabelForm");

// The label form a dialog prints for a printer and size, by name.
QString formFor(LabelDialog dialog, LabelPrinter printer, int size)
{
    // The answer is one of three: the three-across flag, a table member, or neither. Neither gives
    // an empty string, so a hole in the table fails as a readable mismatch and not as a null
    // dereference.
    const ChosenLabel chosen = labelFor(dialogConfig(dialog), printer, size);
    return chosen.threeAcross ? kThreeAcross : chosen.member ? chosen.member->name() : QString();
}

// The preview titled "Label", closed by the test.
report::ReportPreview* labelPreview()
{
    // The search goes by window title, whichever dialog opened the preview. The hub's sheet
    // previews carry kHorizontalLabels and are not found here.
    return report::ReportPreview::find(kLabelWindowTitle);
}

void closeAllPreviews()
{
    // Both titles are covered because a preview left open would make the next dialog or sheet
    // refuse.
    for (const QString& title : {kLabelWindowTitle, kHorizontalLabels})
        while (report::ReportPreview* p = report::ReportPreview::find(title)) {
            // Closing comes first because that is when a preview takes its rows off the print
            // queue. The delete then removes the object at once, so the loop does not depend on a
            // deferred deletion that would need the event loop.
            p->close();
            delete p;
        }
}

void clickPrint(report::ReportPreview* preview)
{
    // The action is found by its text. If no action says "Print" nothing happens here, so callers
    // check the number of jobs afterwards. The preview must not be null.
    for (QAction* action : preview->findChildren<QAction*>())
        if (action->text() == QLatin1String("Print"))
            action->trigger();
}

template <class Dialog>
std::unique_ptr<Dialog> dialogFor(LabelShop& shop, const QString& code)
{
    // The company and code are set between construction and show(), as the opener would do it. The
    // dialog is shown without a modal loop, so the test can click its buttons directly, and the
    // caller owns it.
    auto d = std::make_unique<Dialog>(shop.dataDir());
    d->iCoyCode = 1;
    d->sMatCode = code;
    d->show();
    return d;
}

void chooseSize(TLabelPrinterForm& d, LabelPrinter printer, int size)
{
    // The printer is clicked first because each printer has its own group of sizes. The size is an
    // index into that group, and at() throws if the dialog does not offer it.
    d.PrinterButtons[int(printer)]->click();
    d.SizeButtons[int(printer)].at(size_t(size))->click();
}

}  // namespace

// Every printer and size of every dialog, against the table of forms.
TEST(LabelDialogs, EachChoicePrintsItsLabelForm)
{
    using P = LabelPrinter;
    using D = LabelDialog;
    // One row per printer and size, where size is the index in that printer's list. A nullptr
    // means the dialog does not offer the size.
    const struct {
        P printer;
        int size;
        const char* forms[5];   // price labels, bar code and price, bar code no price, item details, job labels
    } table[] = {
        {P::Brother, 0, {"TQL2930MaterialsTicketForm", "TQL2930MaterialsBarTicketForm", "TQL2930NPBarTicketForm",
                         "TQL2930ItemsTicketForm", "TQL2930JobBarTicketForm"}},
        {P::Brother, 1, {"TMaterialsQL6230TicketForm", "TMaterialsQL6230BarTicketForm", "TQL6230NPBarTicketForm",
                         "TItemsQL6230TicketForm", "TJobQL6230BarTicketForm"}},
        {P::Zebra, 0, {"TMaterialsTicketForm", "TMaterialsBarTicketForm", "TNoPriceBarTicketForm",
                       "TMaterialsItemTicketForm", "TJobPB2840BarTicketForm"}},
        {P::Zebra, 1, {"TMaterialsPB6136TicketForm", "TMaterialsPB6136BarTicketForm", "TPB6136NPBarTicketForm",
                       "TItemPB6136TicketForm", "TJobPB6136TicketForm"}},
        {P::Zebra, 2, {nullptr, "TZebraMaterialsLabelForm", nullptr, nullptr, nullptr}},
        {P::Dymo, 0, {"TMaterialsDY3257TicketForm", "TMaterialsDY3257BarTicketForm", "TMaterialsDY3257NPTicketForm",
                      "TItemsDY3257TicketForm", "TJobDY3257BarTicketForm"}},
        {P::Dymo, 1, {"TMaterialsDy3689TicketForm", "TMaterialsDy3689BarTicketForm",
                      "TMaterialsDy3689BarNPTicketForm", "TItemsDy3689TicketForm", "TJobDy3689BarTicketForm"}},
        {P::Dymo, 2, {"TDy1950MaterialsTicketForm", nullptr, nullptr, "TDy1950ItemsTicketForm", nullptr}},
    };
    // This order must match the columns of forms in the table, since d indexes both.
    const D dialogs[] = {D::PriceLabels, D::BarcodePrice, D::BarcodeNoPrice, D::ItemDetails, D::JobLabels};
    for (const auto& row : table)
        for (int d = 0; d < 5; ++d) {
            const auto& sizes = dialogConfig(dialogs[d]).sizes[int(row.printer)];
            SCOPED_TRACE(dialogConfig(dialogs[d]).className);
            // A missing size must lie past the end of the dialog's list, not leave a gap in it.
            // For Zebra size 2 in the price dialog, the list may hold at most two entries, indexes
            // 0 and 1.
            if (!row.forms[d]) {
                EXPECT_LE(int(sizes.size()), row.size) << "no such size in this dialog";
                continue;
            }
            // An ASSERT, because the next line indexes the list with row.size.
            ASSERT_LT(row.size, int(sizes.size()));
            EXPECT_EQ(formFor(dialogs[d], row.printer, row.size), row.forms[d]) << sizes[size_t(row.size)].caption.toStdString();
        }
    // back() is the last size in the list, here index 2, the three-across sheet. The blanks around
    // " Label size/type " belong to the expected caption.
    EXPECT_EQ(dialogConfig(D::BarcodePrice).sizes[int(P::Zebra)].back().caption, "37mm * 28mm (* 3) GC420 series");
    EXPECT_EQ(dialogConfig(D::BarcodePrice).sizeGroupCaptions[int(P::Zebra)], " Label size/type ");
    EXPECT_EQ(dialogConfig(D::BarcodePrice).printerCaptions[int(P::Zebra)], "Zebra label printers");
    EXPECT_EQ(dialogConfig(D::ItemDetails).sizes[int(P::Dymo)].back().caption, "# 11355 (19 * 51mm)");
}

TEST(LabelDialogs, WithoutAChoiceTheLabelGoesToTheDefaultPrinter)
{
    // The shop is declared before the dialog and so is destroyed after it; the dialog works on the
    // shop's data folder and printers until its end.
    LabelShop shop;
    auto d = dialogFor<TMatChangePrinterForm>(shop, "APPLE");
    EXPECT_EQ(d->windowTitle(), "Select printer to print price label(s) - no bar codes.");
    EXPECT_EQ(d->StatusLine->text(), "Current default printer is : Office A4");
    // A highlighted list entry is not yet a chosen printer. Until the Choose button or its key is
    // used, labels go to the default, which is why the job below names Office A4 and not the
    // Brother.
    EXPECT_EQ(d->PrinterList->currentText(), "Brother QL-570") << "the first printer is selected";
    EXPECT_TRUE(d->SizeGroups[0]->isVisibleTo(d.get()));
    EXPECT_FALSE(d->SizeGroups[1]->isVisibleTo(d.get()));
    d->PrintButton->click();
    // This is a reference to the driver's own list, so jobs printed later in the test show up in
    // it without fetching it again.
    auto& jobs = shop.printers.driver().jobs;
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].printer, "Office A4");
    EXPECT_EQ(jobs[0].title, "Label") << "this dialog titles the label form";
    // No size was clicked, so this is the Brother group's first size.
    EXPECT_EQ(jobs[0].pageSizeMm, QSizeF(29, 30.5));
    EXPECT_TRUE(brindle::testing::pdfText(jobs[0].pdf).contains("APPLE"));

    // the preview's own print goes there too
    d->PreviewButton->click();
    ASSERT_NE(labelPreview(), nullptr);
    clickPrint(labelPreview());
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[1].printer, "Office A4");
    // The previews go before Exit is clicked, because an open label preview makes the dialog
    // refuse to close.
    closeAllPreviews();
    d->ExitButton->click();
}

TEST(LabelDialogs, AChosenPrinterTakesEveryLabelAndExitPutsBackTheCurrentPrinter)
{
    LabelShop shop;
    auto& printers = platform::Printers::instance();
    // A printer other than the default is selected beforehand, so the last check can tell "put
    // back" from "reset to the default".
    printers.selectByName("Zebra GC420");   // the application's printer before the dialog
    auto d = dialogFor<TMatBarNPChangePrinterForm>(shop, "APPLE");
    // Index -1 means that no printer is selected, and printing then falls to the default one.
    // Opening the dialog has cleared the Zebra selected above.
    EXPECT_EQ(printers.currentIndex(), -1) << "the dialog starts on the default printer";
    // Setting the text only moves the list's selection; the click on the next line makes it the
    // current printer.
    d->PrinterList->setCurrentText("DYMO LabelWriter 450");
    d->ChooseButton->click();
    EXPECT_EQ(d->StatusLine->text(), "Current printer is:  DYMO LabelWriter 450");
    EXPECT_EQ(printers.currentName(), "DYMO LabelWriter 450");
    chooseSize(*d, LabelPrinter::Dymo, 1);
    d->PrintButton->click();
    d->PreviewButton->click();
    clickPrint(labelPreview());
    auto& jobs = shop.printers.driver().jobs;
    ASSERT_EQ(jobs.size(), 2u);
    // The direct print and the preview's print must agree on printer and size: 38.1 * 90.8 mm is
    // the Dymo group's second size, index 1.
    for (const auto& job : jobs) {
        EXPECT_EQ(job.printer, "DYMO LabelWriter 450");
        EXPECT_EQ(job.pageSizeMm, QSizeF(38.1, 90.8));
    }
    EXPECT_EQ(jobs[0].title, "Horizontal Labels") << "this dialog leaves the form's own title when printing";
    EXPECT_EQ(jobs[1].title, "Label") << "a preview is always titled Label";
    closeAllPreviews();
    d->ExitButton->click();
    EXPECT_FALSE(d->isVisible());
    // The name is the one selected before the dialog opened, so neither the DYMO nor the cleared
    // index may survive Exit.
    EXPECT_EQ(printers.currentName(), "Zebra GC420") << "Exit puts back the printer it found";
}

TEST(LabelDialogs, AnOpenPreviewRefusesAsEachDialogSays)
{
    LabelShop shop;
    auto price = dialogFor<TMatChangePrinterForm>(shop, "APPLE");
    price->PreviewButton->click();
    ASSERT_NE(labelPreview(), nullptr);
    // With the preview still open, Preview, Print and Exit are clicked in turn. Each refuses with
    // its own text, and the texts below are in click order.
    price->PreviewButton->click();
    price->PrintButton->click();
    price->ExitButton->click();
    // Two beeps for each of the three refusals.
    EXPECT_EQ(shop.dialogs.beeps(), 6);
    EXPECT_EQ(shop.dialogs.texts(), (QStringList{"The report is already running.  Reselect it.",
                                                 "The label is already running.  Reselect it.",
                                                 "The label is still running.  Close it."}));
    EXPECT_TRUE(price->isVisible()) << "exit refused";
    EXPECT_TRUE(shop.printers.driver().jobs.empty());

    // the bar-code dialog without prices prints without that test
    shop.dialogs.clearRecord();
    auto noPrices = dialogFor<TMatBarNPChangePrinterForm>(shop, "APPLE");
    noPrices->PrintButton->click();
    // The job count goes from 0 to 1 although a label preview is open; the price dialog refused
    // the same click above.
    EXPECT_EQ(shop.printers.driver().jobs.size(), 1u);
    noPrices->PreviewButton->click();
    auto details = dialogFor<TItemChangePrinterForm>(shop, "2000000000015");
    // This dialog opened no preview itself. It refuses because the open one is found by its shared
    // title, so one dialog's preview holds up the others too.
    details->ExitButton->click();
    EXPECT_EQ(shop.dialogs.texts(), (QStringList{"The label is already active.  Reselect it.",
                                                 "The label preview is still active.  Close it."}));
    closeAllPreviews();
    // The same click that was refused before now closes the dialog, since the preview is gone.
    price->ExitButton->click();
    EXPECT_FALSE(price->isVisible());
    noPrices->ExitButton->click();
    details->ExitButton->click();
}

TEST(LabelDialogs, FunctionKeysActOnlyWhereTheDialogHasThem)
{
    LabelShop shop;
    auto bar = dialogFor<TMatBarChangePrinterForm>(shop, "APPLE");
    // The blank at the end is part of the caption.
    EXPECT_EQ(bar->PrintButton->text(), "Print ");
    // Qt matches shortcuts against the active window. Without this line the empty job list below
    // could come from a key that went nowhere.
    QApplication::setActiveWindow(bar.get());
    QTest::keyClick(bar.get(), Qt::Key_F7);
    EXPECT_TRUE(shop.printers.driver().jobs.empty()) << "F7 on the bar-code price dialog does nothing";
    bar->ExitButton->click();
    EXPECT_EQ(bar->palette().color(QPalette::Window), QColor(245, 222, 179));

    // The same key on the price dialog does print, which shows that the silence above belongs to
    // the bar-code dialog and not to the way the key is sent.
    auto price = dialogFor<TMatChangePrinterForm>(shop, "APPLE");
    QApplication::setActiveWindow(price.get());
    QTest::keyClick(price.get(), Qt::Key_F7);
    EXPECT_EQ(shop.printers.driver().jobs.size(), 1u);
    price->PrinterList->setCurrentText("Zebra LP2844");
    // F2 does the work of the Choose button: the status line changes to the printer selected in
    // the list.
    QTest::keyClick(price.get(), Qt::Key_F2);
    EXPECT_EQ(price->StatusLine->text(), "Current printer is:  Zebra LP2844");
    price->ExitButton->click();
}

TEST(LabelDialogs, TheLastSizeClickedIsSelectedAgainInThePrintersGroup)
{
    LabelShop shop;
    auto d = dialogFor<TMatChangePrinterForm>(shop, "APPLE");
    // Size index 2 is now the remembered one. The Brother group has two sizes, indexes 0 and 1, so
    // it cannot show that index.
    chooseSize(*d, LabelPrinter::Dymo, 2);   // 11355
    d->PrinterButtons[int(LabelPrinter::Brother)]->click();
    // The first print goes out at index 0, the size the Brother group showed. Afterwards the
    // remembered 2 is applied to this group and cut down to its last index, 1, which the second
    // print then uses: 29 mm wide first, 62 mm next.
    d->PrintButton->click();
    EXPECT_TRUE(d->SizeButtons[int(LabelPrinter::Brother)][1]->isChecked())
        << "one remembered size for the three groups, the group's last when it has fewer";
    d->PrintButton->click();
    const auto& jobs = shop.printers.driver().jobs;
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].pageSizeMm, QSizeF(29, 30.5)) << "the print used the size shown before it";
    EXPECT_EQ(jobs[1].pageSizeMm, QSizeF(62, 30.5));
    d->ExitButton->click();
}

TEST(LabelDialogs, ThreeAcrossPrintsTheZebraSheetAndTakesItsRows)
{
    LabelShop shop;
    // Two rows wait in company 1's queue before the run. They stand for labels set aside for a
    // sheet, which the three-across run must not print or remove.
    shop.queue(1, "APPLE", 2);
    auto d = dialogFor<TMatBarChangePrinterForm>(shop, "CHEESE");
    chooseSize(*d, LabelPrinter::Zebra, 2);
    d->PrintButton->click();
    auto& jobs = shop.printers.driver().jobs;
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].pageSizeMm, QSizeF(96, 28));
    // One click fills the three columns with the same item, hence three times the code on one
    // page.
    EXPECT_EQ(brindle::testing::pdfText(jobs[0].pdf).count("CHEESE"), 3);
    EXPECT_EQ(shop.queued(), times(2, "APPLE")) << "the run's three rows are gone, the sheet's stay";

    d->PreviewButton->click();
    ASSERT_NE(labelPreview(), nullptr);
    // The run works through the print queue: it adds three rows of its own behind the two that
    // were there, and they stay for as long as its preview is open.
    EXPECT_EQ(shop.queued(), times(2, "APPLE") + times(3, "CHEESE")) << "queued while the preview is open";
    // Closing takes the run's rows off although nothing was printed from this preview and no
    // question is scripted. The hub's sheets differ: they ask first.
    labelPreview()->close();
    EXPECT_EQ(shop.queued(), times(2, "APPLE"));
    closeAllPreviews();
    d->ExitButton->click();
}

TEST(LabelDialogs, ACodeThatCannotBeDrawnIsToldOncePerPrint)
{
    LabelShop shop;
    // The item's bar code ends in 6 where the check digit would be 5, so no symbol can be drawn
    // for it.
    auto d = dialogFor<TMatBarChangePrinterForm>(shop, "BADCHK");
    d->PrintButton->click();
    d->PrintButton->click();
    // Two clicks give two messages, one each. The message does not stop the label: the first job
    // still carries the digits as text.
    EXPECT_EQ(shop.dialogs.texts(),
              times(2, "The bar code 9400001000016 is not a valid EAN-13 code: it prints as text without bars."));
    EXPECT_TRUE(brindle::testing::pdfText(shop.printers.driver().jobs.at(0).pdf).contains("9400001000016"));
    d->ExitButton->click();
}

// --- the stock hub's buttons ---------------------------------------------------------

class HubLabels : public ::testing::Test {
protected:
    // The hub reaches the label screens through openers that are registered at run time, so they
    // must be installed before its buttons are clicked.
    HubLabels() { installLabelScreens(); }
    ~HubLabels() override
    {
        // The registration outlives a single test and is undone here. The body runs before the
        // shop member is destroyed, so previews still open are closed while the shop's queue and
        // printers exist.
        removeLabelScreens();
        closeAllPreviews();
    }

    // Opens the hub on the company's items and runs step on it; the forms
    // the step opens take the steps scripted after it.
    void withHub(const std::function<void(stock::forms::TMaterialsForm&)>& step,
                 const std::vector<brindle::testing::ScriptedDialogs::ModalStep>& then = {})
    {
        // The step is tied to the hub's class name, which is what makes the unchecked cast valid.
        // Capturing by reference is enough, because the step runs inside runStockHub below, before
        // withHub returns.
        shop.dialogs.onModal(
            [&](QDialog& d) {
                step(static_cast<stock::forms::TMaterialsForm&>(d));
                // Returning a result ends the hub's modal run, and with it the runStockHub call.
                return int(QDialog::Rejected);
            },
            "brindle::stock::forms::TMaterialsForm");
        // These steps carry no class name and are taken in the order given, so a test must list
        // them in the order in which its clicks open the forms.
        for (const auto& next : then)
            shop.dialogs.onModal(next);
        stock::forms::runStockHub(shop.dataDir(), shop.request(), nullptr);
    }

    // The search is by object name. An unknown name gives null, and the callers click without a
    // check.
    static QPushButton* button(QWidget& w, const char* name) { return w.findChild<QPushButton*>(name); }

    LabelShop shop;
};

TEST_F(HubLabels, PrinterButtonsOpenTheirDialogsOnTheCurrentItem)
{
    QStringList seen;
    // One step serves three dialog classes because they share the base class that holds the code,
    // the company and the Exit button.
    const auto look = [&](QDialog& d) {
        auto& dialog = static_cast<TLabelPrinterForm&>(d);
        // Gives for example "brindle::labels::forms::TMatChangePrinterForm CHEESE 1"; Qt's class
        // name includes the namespaces.
        seen << QString::fromLatin1(d.metaObject()->className()) + " " + dialog.sMatCode + " " +
                    QString::number(dialog.iCoyCode);
        dialog.ExitButton->click();
        return int(QDialog::Rejected);
    };
    withHub(
        [&](stock::forms::TMaterialsForm& hub) {
            hub.StockGrid->selectRow(2);   // CHEESE
            // Each click returns after its dialog has closed, so the order of this list is the
            // order of the entries in seen.
            for (const char* name : {"No bar code", "Bar codes (prices)", "Bar codes (no prices)"})
                button(hub, name)->click();
        },
        {look, look, look});
    EXPECT_EQ(seen, (QStringList{"brindle::labels::forms::TMatChangePrinterForm CHEESE 1",
                                 "brindle::labels::forms::TMatBarChangePrinterForm CHEESE 1",
                                 "brindle::labels::forms::TMatBarNPChangePrinterForm CHEESE 1"}));
}

TEST_F(HubLabels, TheCheckBoxQueuesLabelsOfTheCurrentItem)
{
    QString title;
    // The first form changes the suggested 3 labels to 6. After saving, the Save button is
    // disabled, so a second click cannot queue the same labels again.
    const auto six = [&](QDialog& d) {
        auto& form = static_cast<TBarCodesForm&>(d);
        title = form.windowTitle();
        EXPECT_EQ(form.SpinEdit1->value(), 3);
        form.SpinEdit1->setValue(6);
        form.SaveButton->click();
        EXPECT_FALSE(form.SaveButton->isEnabled());
        form.ExitButton->click();
        return int(QDialog::Rejected);
    };
    // The second form keeps the suggested 3 and ends without a click on Exit. Its rows are queued
    // all the same, which shows that Save writes them at once.
    const auto three = [&](QDialog& d) {
        auto& form = static_cast<TBarCodesForm&>(d);
        EXPECT_EQ(form.windowTitle(), "Setting labels to print for : NOBAR") << "the stock code without a bar code";
        form.SaveButton->click();
        return int(QDialog::Rejected);
    };
    withHub(
        [&](stock::forms::TMaterialsForm& hub) {
            hub.StockGrid->selectRow(0);   // APPLE
            // The click opens the form and returns once it is closed, so the next line already
            // sees the box as it is left.
            hub.PriceLabelsBox->click();
            EXPECT_FALSE(hub.PriceLabelsBox->isChecked()) << "unticked afterwards";
            hub.StockGrid->selectRow(3);   // NOBAR
            hub.PriceLabelsBox->click();
        },
        {six, three});
    EXPECT_EQ(title, "Setting labels to print for : 9400001000015");
    // The queue holds one row per label, under the same text as in the form's title: the bar code
    // if the item has one, otherwise the stock code.
    EXPECT_EQ(shop.queued(), times(6, "9400001000015") + times(3, "NOBAR"));
}

// Fault: the hub emptied the company's queue after every sheet preview,
// printed or not.
TEST_F(HubLabels, ASheetPreviewTakesItsRowsOnlyWhenPrintedOrConfirmed)
{
    shop.queue(1, "9400001000015", 3);
    // The answer is scripted before the hub opens, since the question comes up inside
    // preview->close().
    shop.dialogs.answer(platform::Answer::No,
                        "The labels of this sheet were not printed.  Take them off the print queue anyway?");
    withHub([&](stock::forms::TMaterialsForm& hub) {
        button(hub, "A4 sheet")->click();
        report::ReportPreview* preview = report::ReportPreview::find(kHorizontalLabels);
        // A failing ASSERT leaves just this lambda; the hub's modal step then still returns and
        // the hub closes.
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->pageCount(), 1);
        EXPECT_EQ(preview->pages().pages[0].heightMm, 323);
        // Both sheets use the same preview title, so the second button finds the first sheet's
        // preview and refuses. The pointer from above stays valid for the close below.
        button(hub, "A4 sheet no bar codes")->click();   // one sheet preview at a time
        preview->close();
        EXPECT_EQ(shop.queued().size(), 3) << "not printed, answered No";

        button(hub, "A4 sheet no bar codes")->click();
        preview = report::ReportPreview::find(kHorizontalLabels);
        ASSERT_NE(preview, nullptr);
        // The page length tells the two sheets apart: 323 mm with bar codes, 297 mm without.
        EXPECT_EQ(preview->pages().pages[0].heightMm, 297);
        clickPrint(preview);
        // These rows arrive after the sheet was made up but before its preview closes. They must
        // survive, so the close may remove the rows the sheet printed and not the company's whole
        // queue.
        shop.queue(1, "CHEESE", 3);   // another lane, meanwhile
        preview->close();
    });
    // Two previews were closed but the question appears once: the printed sheet takes its rows
    // without asking.
    EXPECT_EQ(shop.dialogs.texts(), (QStringList{"The preview is already active.  Reselect it.",
                                                 "The labels of this sheet were not printed.  Take them off the "
                                                 "print queue anyway?"}));
    ASSERT_EQ(shop.printers.driver().jobs.size(), 1u);
    EXPECT_EQ(shop.printers.driver().jobs[0].printer, "Office A4");
    EXPECT_EQ(shop.queued(), times(3, "CHEESE")) << "the printed rows are gone, the new ones stay";
}

TEST_F(HubLabels, WithoutTheOpenerTheButtonsSayTheScreenIsNotBuilt)
{
    // Undoes the fixture's installation. The destructor calls it a second time, so removal has to
    // work with nothing installed.
    removeLabelScreens();
    withHub([&](stock::forms::TMaterialsForm& hub) { button(hub, "A4 sheet")->click(); });
    EXPECT_EQ(shop.dialogs.texts(),
              QStringList{"The A4 label sheet is not part of this version of Brindle Cash Register yet."});
}

TEST_F(HubLabels, TheItemDetailsEntryPointOpensTheItemLabelDialog)
{
    QString seen;
    // Scripted before openLabelScreen, because that call does not return until the dialog has
    // closed.
    shop.dialogs.onModal([&](QDialog& d) {
        auto& dialog = static_cast<TLabelPrinterForm&>(d);
        seen = dialog.windowTitle() + " / " + dialog.sMatCode;
        dialog.PrintButton->click();
        dialog.ExitButton->click();
        return int(QDialog::Rejected);
    }, "brindle::labels::forms::TItemChangePrinterForm");
    stock::forms::LabelScreenCall call;
    call.dataFolder = shop.dataDir();
    call.iCoyCode = 1;
    // For item details the stock code field carries a bar code, since details are looked up by
    // nothing else.
    call.sMatCode = "2000000000015";
    EXPECT_TRUE(stock::forms::openLabelScreen(stock::forms::LabelScreen::ItemDetailLabels, call));
    EXPECT_EQ(seen, "Select printer to print price label(s) - no bar codes. / 2000000000015");
    ASSERT_EQ(shop.printers.driver().jobs.size(), 1u);
    const QString text = brindle::testing::pdfText(shop.printers.driver().jobs[0].pdf);
    // The text of the second detail is in the same job, so one print covers both labels.
    EXPECT_TRUE(text.contains("second piece")) << "two details with the bar code, two labels";
}

}  // namespace label_dialogs_test
