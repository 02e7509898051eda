// The credit and debit note dialog: the tax it offers, what Save stores and
// how the invoice's totals move; refusals store nothing.
#include "payables/InvoiceLedger.h"
#include "payables/forms/NoteForm.h"
#include "payables_fixture.h"
#include "support/FakeClock.h"
#include "support/ScriptedDialogs.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace note_form_test {

using namespace brindle;
using namespace brindle::payables;
using brindle::testing::PayablesShop;

// Matches the whole caption, including the key name in "Save F2". It returns null when no button
// has that text, and the tests click the result unchecked, so a changed caption must be changed in
// them too.
QPushButton* noteButton(QDialog& d, const QString& caption)
{
    for (QPushButton* b : d.findChildren<QPushButton*>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

TEST(SuppCrDrForm, DebitNoteStoredNegativeAndRaisesTotDebit)
{
    PayablesShop shop;
    // No date is entered in the form, so the stored note takes its date from this clock: 10 March
    // 2024.
    brindle::testing::FakeClock clock(QDateTime(QDate(2024, 3, 10), QTime(9, 0)));
    brindle::testing::ScriptedDialogs dialogs;
    const QString key = InvoiceLedger(shop.dataDir(), 1).addInvoice({.suppCode = "ACME", .invoiceNo = "N1"}).invoice->invSupCoy;

    TSuppCrDrForm form(shop.dataDir(), 1);
    form.sInvSupCoy = key;
    form.sLinkCode = "1";
    // Setting the text is enough to refresh the tax, with no button pressed. The amount includes
    // the tax at 15 per cent: 115 is 100 plus 15.00, and 11.50 is 10 plus 1.50.
    form.AmountEdit->setText("115");
    EXPECT_EQ(form.TaxEdit->text(), "15.00");
    form.AmountEdit->setText("11.50");
    EXPECT_EQ(form.TaxEdit->text(), "1.50");
    form.DebitRadio->setChecked(true);
    form.DescEdit->setText("Freight");
    noteButton(form, "Save F2")->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.sTranType, "DR");
    // The form hands back the amount as typed, without a sign; sTranType tells that it is a debit.
    EXPECT_DOUBLE_EQ(form.dCreditAmt, 11.50);
    const auto notes = purchasing::SupplierInvoices(shop.dataDir()).notes(key);
    ASSERT_EQ(notes.size(), 1u);
    // In the stored note the debit shows as a minus sign on all three amounts, in hundredths:
    // 11.50 becomes -1150 and its tax -150. The invoice's totDebit below grows by the positive
    // 1150.
    EXPECT_EQ(notes[0].crDrAmount, -1150);
    EXPECT_EQ(notes[0].busAmt, -1150);
    EXPECT_EQ(notes[0].gstAmt, -150);
    EXPECT_EQ(notes[0].crDrDate, QDate(2024, 3, 10));
    EXPECT_EQ(notes[0].linkCode, "1");
    EXPECT_EQ(purchasing::SupplierInvoices(shop.dataDir()).invoice(key)->totDebit, 1150);
}

// Regression: the note took the company's rate alone, so a credit of 115.00
// from a supplier not registered for GST stored 15.00 of GST that none of
// the invoice's lines carry.
TEST(SuppCrDrForm, TaxFollowsTheGstOfTheInvoicesSupplier)
{
    struct Case {
        const char* supplier;
        int coy;
        const char* typedTax;      // overwritten by the user; blank keeps the offered one
        const char* taxShown;
        // In hundredths, so a shown "15.00" is 1500 here.
        qint64 taxStored;
    };
    // Tax is offered only for ACME in company 1: PLAIN gets none there, and ACME gets none in
    // company 2. The third case types 15.00 over the offered 0.00, and the stored note must still
    // carry no tax.
    for (const Case& c : {Case{"ACME", 1, "", "15.00", 1500}, Case{"PLAIN", 1, "", "0.00", 0},
                          Case{"PLAIN", 1, "15.00", "0.00", 0}, Case{"ACME", 2, "", "0.00", 0}}) {
        SCOPED_TRACE(std::string(c.supplier) + " " + c.typedTax);
        // A new shop for each case lets all of them use invoice number G1 and expect exactly one
        // note.
        PayablesShop shop;
        brindle::testing::ScriptedDialogs dialogs;
        const LedgerResult made = InvoiceLedger(shop.dataDir(), c.coy).addInvoice({.suppCode = c.supplier, .invoiceNo = "G1"});
        ASSERT_TRUE(made.ok()) << made.refusal.toStdString();
        const QString key = made.invoice->invSupCoy;
        TSuppCrDrForm form(shop.dataDir(), c.coy);
        form.sSuppCoy = made.invoice->suppCoy;
        form.sInvSupCoy = key;
        form.AmountEdit->setText("115");
        EXPECT_EQ(form.TaxEdit->text(), c.taxShown);
        if (*c.typedTax)
            form.TaxEdit->setText(c.typedTax);
        noteButton(form, "Save F2")->click();
        // If the save is refused, the failure message shows the texts of the dialogs that came up.
        ASSERT_EQ(form.result(), QDialog::Accepted) << dialogs.texts().join("|").toStdString();
        const auto notes = purchasing::SupplierInvoices(shop.dataDir()).notes(key);
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0].crDrAmount, 11500);
        EXPECT_EQ(notes[0].gstAmt, c.taxStored);
    }
}

// The note's description box takes what the notes' description column holds
// (240 characters), so the note keeps the description the box shows.
TEST(SuppCrDrForm, TheDescriptionBoxTakesNoMoreThanItsColumnHolds)
{
    PayablesShop shop;
    brindle::testing::ScriptedDialogs dialogs;
    const QString key = InvoiceLedger(shop.dataDir(), 1).addInvoice({.suppCode = "ACME", .invoiceNo = "N2"}).invoice->invSupCoy;
    TSuppCrDrForm form(shop.dataDir(), 1);
    form.sInvSupCoy = key;
    form.sLinkCode = "1";
    form.AmountEdit->setText("10");
    // Five characters more than the column holds; the box must drop the last five as they are
    // typed. Comparing both the box and the stored note with the same 240 characters shows that
    // nothing more is cut on the way to the table.
    QTest::keyClicks(form.DescEdit, QString(245, QLatin1Char('d')));
    EXPECT_EQ(form.DescEdit->text(), QString(240, QLatin1Char('d')));
    noteButton(form, "Save F2")->click();
    const auto notes = purchasing::SupplierInvoices(shop.dataDir()).notes(key);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].desc, QString(240, QLatin1Char('d')));
}

TEST(SuppCrDrForm, RefusedAmountsStoreNothing)
{
    PayablesShop shop;
    brindle::testing::ScriptedDialogs dialogs;
    // All the cases share this invoice, so the two checks after the loop cover every refused save
    // at once.
    const QString key = InvoiceLedger(shop.dataDir(), 1).addInvoice({.suppCode = "ACME", .invoiceNo = "N2"}).invoice->invSupCoy;
    struct Case {
        const char* amount;
        QString message;
    };
    // Regression: 0 or less was dropped without a word.
    for (const Case& c : {Case{"", kNoteAmountPositive}, Case{"0", kNoteAmountPositive},
                          Case{"-5", kNoteAmountPositive}, Case{"12x", "'12x' is not a valid number."}}) {
        // A new form for each case, so that no result is carried over from the one before.
        TSuppCrDrForm form(shop.dataDir(), 1);
        form.sInvSupCoy = key;
        form.AmountEdit->setText(c.amount);
        noteButton(form, "Save F2")->click();
        // Compared with a list of one, so a second dialog for the same attempt would fail too.
        EXPECT_EQ(dialogs.texts(), QStringList{c.message}) << c.amount;
        EXPECT_NE(form.result(), QDialog::Accepted);
        // Without this the next case would also find this case's message in the record.
        dialogs.clearRecord();
    }
    EXPECT_TRUE(purchasing::SupplierInvoices(shop.dataDir()).notes(key).empty());
    // The invoice's credit total must stay at 0 as well, as a refused note may not reach the
    // header either.
    EXPECT_EQ(purchasing::SupplierInvoices(shop.dataDir()).invoice(key)->totCredit, 0);
}

} // namespace note_form_test
