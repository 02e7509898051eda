// "Supplier charges report selection": the dialog's defaults and ticks, its
// refusals, the preview of each report under "Supplier charges" (saved from
// the preview as PDF and CSV and read back), and printing through the
// printer seam.
#include "payables/forms/PayablesScreens.h"
#include "payables/forms/SuppReportForm.h"
#include "payables_report_fixture.h"
#include "report/ReportPreview.h"
#include "stock/forms/SupplierForms.h"
#include "support/FakeClock.h"
#include "support/FakePrinters.h"
#include "support/QtPrinting.h"
#include "support/ScriptedDialogs.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace supp_report_form_test {

using namespace brindle;
using namespace brindle::payables;
using brindle::testing::ReportShop;

// The shop, a clock at the end of April 2024 and scripted dialogs.
struct ReportDialogCase {
    ReportShop shop;
    brindle::testing::FakeClock clock{QDateTime(QDate(2024, 4, 30), QTime(9, 0))};
    brindle::testing::ScriptedDialogs dialogs;
    ~ReportDialogCase() { delete report::ReportPreview::find(kSupplierChargesCaption); }

    // March 2024, with the from date ticked.
    std::unique_ptr<TSuppRptDiaForm> marchForm(int coy = 1)
    {
        auto form = std::make_unique<TSuppRptDiaForm>(shop.dataDir(), coy);
        form->FromDateBox->setChecked(true);
        form->FromDate->setDate(QDate(2024, 2, 1));
        form->ToDate->setDate(QDate(2024, 3, 31));
        return form;
    }
};

void clickNavigator(TSuppRptDiaForm& form, const char* button)
{
    auto* b = form.findChild<QPushButton*>(QStringLiteral("Supplier") + QLatin1String(button));
    ASSERT_NE(b, nullptr) << button;
    b->click();
}

TEST(SuppRptDiaForm, DefaultsAndTheTwoTicks)
{
    ReportDialogCase c;
    TSuppRptDiaForm form(c.shop.dataDir(), 1);
    EXPECT_EQ(form.windowTitle(), "Supplier charges report selection for : Corner Shop");
    EXPECT_EQ(form.objectName(), "SuppRptDiaForm");
    EXPECT_TRUE(form.AllRadio->isChecked());
    EXPECT_TRUE(form.DetailRadio->isChecked());
    EXPECT_FALSE(form.FromDateBox->isChecked());
    EXPECT_TRUE(form.FromDate->isHidden());
    EXPECT_TRUE(form.FromDateLabel->isHidden());
    EXPECT_EQ(form.ToDate->date(), QDate(2024, 4, 30));
    EXPECT_FALSE(form.SupplierBox->isChecked());
    for (QWidget* w : {static_cast<QWidget*>(form.SuppCodeEdit), static_cast<QWidget*>(form.SuppNameLabel),
                       static_cast<QWidget*>(form.LookupButton), form.SupplierNavigator})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    ReportChoice c0 = form.choice();
    EXPECT_EQ(c0.status, InvoiceStatus::All);
    EXPECT_TRUE(c0.details);
    EXPECT_FALSE(c0.from.has_value());
    EXPECT_EQ(c0.to, QDate(2024, 4, 30));
    EXPECT_TRUE(c0.suppCode.isEmpty());

    form.FromDateBox->setChecked(true);
    EXPECT_FALSE(form.FromDate->isHidden());
    EXPECT_FALSE(form.FromDateLabel->isHidden());
    form.FromDate->setDate(QDate(2024, 1, 15));
    form.UnpaidRadio->setChecked(true);
    form.SummaryRadio->setChecked(true);
    ReportChoice c1 = form.choice();
    EXPECT_EQ(c1.from, QDate(2024, 1, 15));
    EXPECT_EQ(c1.status, InvoiceStatus::Unpaid);
    EXPECT_FALSE(c1.details);
    form.FromDateBox->setChecked(false);
    EXPECT_TRUE(form.FromDate->isHidden());
    EXPECT_FALSE(form.choice().from.has_value());

    // Only company 1's suppliers; ticking fills the current one's code.
    EXPECT_EQ(form.supplierCodes(), (QStringList{"ACME", "ACME2", "PLAIN"}));
    form.SupplierBox->setChecked(true);
    EXPECT_FALSE(form.SuppCodeEdit->isHidden());
    EXPECT_FALSE(form.SupplierNavigator->isHidden());
    EXPECT_EQ(form.SuppCodeEdit->text(), "ACME");
    EXPECT_EQ(form.SuppNameLabel->text(), "ACME Ltd");
    struct Move {
        const char* button;
        const char* code;
    };
    for (const Move& m : {Move{"Next", "ACME2"}, Move{"Last", "PLAIN"}, Move{"Next", "PLAIN"},
                          Move{"Prior", "ACME2"}, Move{"First", "ACME"}, Move{"Prior", "ACME"}}) {
        clickNavigator(form, m.button);
        EXPECT_EQ(form.SuppCodeEdit->text(), m.code) << m.button;
    }
    form.SuppCodeEdit->setText("NOPE");
    EXPECT_EQ(form.SuppNameLabel->text(), "Cannot find this supplier code.");
    form.SuppCodeEdit->setText(" PLAIN ");
    EXPECT_EQ(form.SuppNameLabel->text(), "PLAIN Ltd");
    EXPECT_EQ(form.choice().suppCode, "PLAIN");

    // The lookup puts the chosen code in the field; closed without a choice, nothing changes.
    c.dialogs.onModal(
        [](QDialog& d) {
            static_cast<stock::forms::TSupplierViewForm&>(d).model().sSelCode = "ACME2";
            return int(QDialog::Accepted);
        },
        "brindle::stock::forms::TSupplierViewForm");
    c.dialogs.onModal([](QDialog&) { return int(QDialog::Rejected); }, "brindle::stock::forms::TSupplierViewForm");
    form.LookupClick();
    EXPECT_EQ(form.SuppCodeEdit->text(), "ACME2");
    EXPECT_EQ(form.SuppNameLabel->text(), "ACME2 Ltd");
    form.LookupClick();
    EXPECT_EQ(form.SuppCodeEdit->text(), "ACME2");

    // Regression: a supplier added from the lookup's "Suppliers" was "Cannot find this supplier code.".
    c.dialogs.onModal(
        [&](QDialog& d) {
            c.shop.supplier(1, "BRAND", 1);
            static_cast<stock::forms::TSupplierViewForm&>(d).model().sSelCode = "BRAND";
            return int(QDialog::Accepted);
        },
        "brindle::stock::forms::TSupplierViewForm");
    form.LookupClick();
    EXPECT_EQ(form.SuppNameLabel->text(), "BRAND Ltd");
    EXPECT_EQ(form.supplierCodes().size(), 4);
}

TEST(SuppRptDiaForm, RefusesWithoutChargesAndShowsNothing)
{
    ReportDialogCase c;
    struct Refusal {
        int coy;
        const char* supplier;   // empty: all suppliers
        QDate to;
        const char* message;
    };
    for (const Refusal& r :
         {Refusal{2, "", QDate(2024, 3, 31), "No supplier charges entered."},
          Refusal{1, "PLAIN", QDate(2024, 3, 31), "No charges entered for this supplier."},
          Refusal{1, " NOPE ", QDate(2024, 3, 31), "No charges entered for this supplier."},
          // invoices exist, none in the period: nothing to show, and the user is told
          Refusal{1, "ACME", QDate(2024, 1, 31), "No invoices to report for these choices."}}) {
        SCOPED_TRACE(r.message);
        c.dialogs.clearRecord();
        auto form = c.marchForm(r.coy);
        form->ToDate->setDate(r.to);
        if (*r.supplier) {
            form->SupplierBox->setChecked(true);
            form->SuppCodeEdit->setText(r.supplier);
        }
        form->PreviewClick();
        form->PrintClick();
        EXPECT_EQ(c.dialogs.texts(), (QStringList{r.message, r.message}));
        EXPECT_FALSE(report::ReportPreview::isActive(kSupplierChargesCaption));
        EXPECT_NE(form->result(), QDialog::Accepted) << "a refused Print leaves the dialog open";
    }
}

TEST(SuppRptDiaForm, PreviewsAllSuppliersOnceAndSavesItAsPdf)
{
    ReportDialogCase c;
    auto form = c.marchForm();
    form->PreviewClick();
    report::ReportPreview* preview = report::ReportPreview::find(kSupplierChargesCaption);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->windowTitle(), kSupplierChargesCaption);
    EXPECT_NEAR(preview->pages().pages.at(0).widthMm, 297, 0.1) << "A4 landscape";
    EXPECT_FALSE(preview->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));

    // A second run while it is open: two beeps each, no new report.
    brindle::testing::ScopedFakePrinters printers;
    form->PreviewClick();
    form->PrintClick();
    EXPECT_EQ(c.dialogs.texts(), (QStringList{"The preview is already active.  Reselect it.",
                                              "The preview is already active.  Reselect it."}));
    EXPECT_EQ(c.dialogs.beeps(), 4);
    EXPECT_TRUE(printers.driver().jobs.empty());
    EXPECT_EQ(report::ReportPreview::find(kSupplierChargesCaption), preview);

    QTemporaryDir dir;
    const QString pdf = dir.filePath("all.pdf");
    QString error;
    ASSERT_TRUE(preview->saveAs(pdf, &error)) << error.toStdString();
    const QString text = brindle::testing::pdfFileText(pdf).simplified();
    ASSERT_FALSE(text.isEmpty()) << "pdftotext gave nothing";
    for (const char* expected :
         {"Accounts payable report - all invoices.", "Corner Shop", "Due date between : 01/02/2024 and 31/03/2024",
          "JXSRptA1", "Printed on : 30/04/2024", "Page No:", "ACME ACME Ltd", "Invoice : INV1 Goods INV1",
          "30 May 2024 65.00", "Power March 115.00", "Invoice : INV2 Goods INV2", "ACME2 ACME2 Ltd",
          "Total this supplier : 165.00 100.00", "Total this supplier : 20.00 0.00",
          "Total supplier invoices this period : 185.00 100.00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains("Old power")) << "entered before the from date";

    preview->close();
    delete preview;
    c.dialogs.clearRecord();
    form->PreviewClick();   // free again
    EXPECT_TRUE(c.dialogs.texts().isEmpty()) << c.dialogs.texts().join('|').toStdString();
    EXPECT_TRUE(report::ReportPreview::isActive(kSupplierChargesCaption));
}

TEST(SuppRptDiaForm, PreviewsTheSelectedSupplierAndSavesItAsCsv)
{
    ReportDialogCase c;
    auto form = c.marchForm();
    form->SupplierBox->setChecked(true);
    form->SuppCodeEdit->setText("ACME");
    form->PreviewClick();
    report::ReportPreview* preview = report::ReportPreview::find(kSupplierChargesCaption);
    ASSERT_NE(preview, nullptr) << c.dialogs.texts().join('|').toStdString();
    EXPECT_NEAR(preview->pages().pages.at(0).widthMm, 210, 0.1) << "A4 portrait";

    QTemporaryDir dir;
    const QString csv = dir.filePath("acme.csv");
    QString error;
    ASSERT_TRUE(preview->saveAs(csv, &error)) << error.toStdString();
    const QList<QStringList> rows = brindle::testing::csvRowsByPython(csv);
    for (const QStringList& expected : QList<QStringList>{
             {"Supplier", "ACME", "ACME Ltd"},
             {"Invoice No.  INV1", "Goods INV1", "Date due:", "30/05/2024"},
             {"Power March", "POWER", "115.00"},
             {"Total Charged :", "165.00"},
             {"Payment Details", "Cheque No.", "Narrative", "Paid", "Pay Date"},
             {"CHQ1", "Part payment", "60.00", "10/04/2024"},
             {"Total Paid :", "60.00"},
             {"Late fee", "-5.00", "01/04/2024"},
             {"Overcharge", "10.00", "02/04/2024"},
             {"Total Credits/Debits :", "5.00"},
             {"Balance :", "100.00"},
             {"Invoice No.  INV2", "Goods INV2", "Date due:", "25/03/2024"},
             {"Total Charged :", "0.00"},
             {"Balance :", "0.00"},
             {"To pay :", "100.00"}})
        EXPECT_TRUE(rows.contains(expected)) << expected.join('|').toStdString();
    for (const QStringList& row : rows) {
        EXPECT_FALSE(row.join('|').contains("INV9") || row.join('|').contains("OLD")) << row.join('|').toStdString();
        EXPECT_FALSE(row.contains("Accounts payable report - selected supplier. All invoices"))
            << "the page furniture is not exported";
    }
}

TEST(SuppRptDiaForm, PrintSendsTheReportToTheCurrentPrinterAndCloses)
{
    ReportDialogCase c;
    brindle::testing::ScopedFakePrinters printers;
    auto form = c.marchForm();
    form->UnpaidRadio->setChecked(true);
    form->SummaryRadio->setChecked(true);
    form->SupplierBox->setChecked(true);
    form->SuppCodeEdit->setText("ACME");
    form->PrintClick();
    ASSERT_EQ(printers.driver().jobs.size(), 1u) << c.dialogs.texts().join('|').toStdString();
    const brindle::testing::FakePrintJob& job = printers.driver().jobs.front();
    EXPECT_EQ(job.printer, "Office A4");
    EXPECT_EQ(job.title, kSupplierChargesCaption);
    const QString text = brindle::testing::pdfText(job.pdf).simplified();
    EXPECT_TRUE(text.contains("Accounts payable report - selected supplier. Unpaid invoices.")) << text.toStdString();
    EXPECT_TRUE(text.contains("Total Charged : 165.00")) << text.toStdString();
    EXPECT_TRUE(text.contains("To pay : 100.00")) << text.toStdString();
    EXPECT_FALSE(text.contains("Power March")) << "Summary prints no charge lines";
    EXPECT_FALSE(text.contains("INV2")) << "0 charged, 0 paid counts as paid";
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_FALSE(report::ReportPreview::isActive(kSupplierChargesCaption));
}

TEST(SuppRptDiaForm, ShowPayablesReportsRunsTheDialogModally)
{
    ReportDialogCase c;
    QString caption;
    c.dialogs.onModal(
        [&](QDialog& d) {
            caption = d.windowTitle();
            static_cast<TSuppRptDiaForm&>(d).ExitClick();
            return int(QDialog::Rejected);
        },
        "brindle::payables::TSuppRptDiaForm");
    showPayablesReports(c.shop.dataDir(), 1, nullptr);
    EXPECT_EQ(caption, "Supplier charges report selection for : Corner Shop");
}

} // namespace supp_report_form_test
