// The supplier charges screen driven as a user drives it: GST of each line
// after a dialog has come and gone, the header's totals after line and note
// changes, the refusals, and the screen's timer and modes.
#include "data/Table.h"
#include "payables/InvoiceLedger.h"
#include "payables/forms/AccountForms.h"
#include "payables/forms/InvoiceListForm.h"
#include "payables/forms/NoteForm.h"
#include "payables/forms/SuppReportForm.h"
#include "payables/forms/NotesListForm.h"
#include "payables/forms/PayablesScreens.h"
#include "payables/forms/SuppChargesForm.h"
#include "payables_fixture.h"
#include "pos/Money.h"
#include "shell/forms/SettingsPickers.h"
#include "stock/SupplierLookups.h"
#include "stock/forms/SupplierForms.h"
#include "support/FakeClock.h"
#include "support/ScriptedDialogs.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace supp_charges_form_test {

using namespace brindle;
using namespace brindle::payables;
using brindle::testing::PayablesShop;
using brindle::testing::ScriptedDialogs;

struct HeaderTotals {
    qint64 amount, busAmt, gstAmount, totCredit, totDebit;
    bool operator==(const HeaderTotals&) const = default;
};

HeaderTotals totalsOfInvoice(const QString& dir, const QString& key)
{
    const auto inv = purchasing::SupplierInvoices(dir).invoice(key);
    if (!inv)
        return {-1, -1, -1, -1, -1};
    return {inv->amount, inv->busAmt, inv->gstAmount, inv->totCredit, inv->totDebit};
}

void setInvoiceField(const QString& dir, const QString& key, const char* field, double value)
{
    data::Table t;
    t.open(dir, "Creditors.DBF");
    ASSERT_TRUE(t.locate({"INVSUPCOY"}, {key}));
    t.edit();
    t.field(field).setFloat(value);   // as the accounting product marks it
    t.post();
}

std::unique_ptr<TSuppChargesForm> openCharges(const PayablesShop& shop, int coy, const QString& supp,
                                              const QString& invoiceNo = {})
{
    auto screen = std::make_unique<TSuppChargesForm>(shop.dataDir());
    screen->iCoyCode = coy;
    screen->sSuppCode = supp;
    screen->sInvoiceNo = invoiceNo;
    screen->show();
    return screen;
}

// "Add F2", the number, "Save F4".
void addInvoiceOnScreen(TSuppChargesForm& s, const QString& number)
{
    s.AddBtn->click();
    s.InvRefEdit->setText(number);
    s.InvDescEdit->setText("Charges " + number);
    s.SaveBtn->click();
}

// A dialog of the screen opened and closed (the notes list), as the user
// goes away and comes back.
void roundTrip(TSuppChargesForm& s, ScriptedDialogs& dialogs)
{
    dialogs.onModal([](QDialog&) { return int(QDialog::Rejected); }, "brindle::payables::TCrDrNotesListForm");
    s.ListNotesBtn->click();
}

struct GstCase {
    const char* name;
    int coy;
    const char* supplier;
    const char* account;
    const char* amount;       // typed into "Amount :" ("Line  Charge: " for a domestic account)
    bool addTax;
    const char* taxShown;
    LineAmounts stored;
    int hasGst;
};

TEST(SuppChargesForm, GstOfEachLineSurvivesADialog)
{
    // Regression: each activation reset the GST state, charging GST for an
    // unregistered supplier and dividing by a zero rate with company GST off.
    const GstCase cases[] = {
        {"registered, GST account", 1, "ACME", "POWER", "115", false, "15.00", {11500, 11500, 1500}, 1},
        {"add tax", 1, "ACME", "POWER", "100", true, "15.00", {11500, 11500, 1500}, 1},
        {"unregistered supplier", 1, "PLAIN", "POWER", "115", false, "00.00", {11500, 11500, 0}, 0},
        {"account without GST", 1, "ACME", "BANKFEE", "115", false, "00.00", {11500, 11500, 0}, 1},
        {"department without GST", 1, "ACME", "FEED", "115", false, "00.00", {11500, 11500, 0}, 1},
        {"department with GST", 1, "ACME", "STOCK", "115", false, "15.00", {11500, 11500, 1500}, 1},
        {"company GST off", 2, "ACME", "POWER", "115", false, "00.00", {11500, 11500, 0}, 0},
        {"40 % domestic", 1, "ACME", "CAR", "100", false, "07.83", {10000, 6000, 783}, 1},
    };
    for (const GstCase& c : cases) {
        SCOPED_TRACE(c.name);
        PayablesShop shop;
        shop.data.insert("JXAccDet.DBF", {{"COYCODE", "2"}, {"ACCTCODE", "POWER"}, {"TYPECODE", "EXP"},
                                          {"LINKCODE", "0"}, {"DESCR", "POWER costs"}, {"GSTAPPLIES", 1}});
        brindle::testing::FakeClock clock;
        ScriptedDialogs dialogs;
        auto s = openCharges(shop, c.coy, c.supplier);
        addInvoiceOnScreen(*s, "G1");
        ASSERT_TRUE(s->shownInvoice().has_value());
        const QString key = s->shownInvoice()->invSupCoy;
        EXPECT_EQ(s->shownInvoice()->hasGst, c.hasGst);
        roundTrip(*s, dialogs);
        s->NewLineBtn->click();
        ASSERT_EQ(s->mode(), TSuppChargesForm::Mode::AddLine);
        s->AcctEdit->setText(c.account);
        EXPECT_EQ(s->NarrativeEdit->text(), QString(c.account) + " costs");
        if (QString(c.account) == "CAR") {
            EXPECT_FALSE(s->AddTaxCheck->isVisible()) << "no added tax on a domestic account";
            s->LineChargeEdit->setText(c.amount);
            EXPECT_EQ(s->AmountEdit->text(), "60.00");
        } else {
            s->AmountEdit->setText(c.amount);
        }
        if (c.addTax) {
            ASSERT_TRUE(s->AddTaxCheck->isVisible());
            s->AddTaxCheck->setChecked(true);
        }
        EXPECT_EQ(s->LineTaxEdit->text(), c.taxShown);
        s->LineSaveBtn->click();
        EXPECT_EQ(s->mode(), TSuppChargesForm::Mode::Browse);
        const auto lines = purchasing::SupplierInvoices(shop.dataDir()).lines(key);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ((LineAmounts{lines[0].charAmt, lines[0].busAmt, lines[0].gstAmt}), c.stored);
        EXPECT_EQ(lines[0].totAmt, c.stored.busAmt);
        EXPECT_EQ(lines[0].hasGst, c.hasGst);
        EXPECT_EQ(totalsOfInvoice(shop.dataDir(), key),
                  (HeaderTotals{c.stored.charAmt, c.stored.busAmt, c.stored.gstAmt, 0, 0}));
        EXPECT_EQ(s->ToPayEdit->text(), pos::Money::textOfCents(c.stored.charAmt));
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("|").toStdString();
    }
}

TEST(SuppChargesForm, DepartmentWithoutGstTurnsOffOnlyItsOwnLines)
{
    // Regression: one department without GST turned GST off for every later line.
    PayablesShop shop;
    brindle::testing::FakeClock clock;
    ScriptedDialogs dialogs;
    auto s = openCharges(shop, 1, "ACME");
    addInvoiceOnScreen(*s, "D1");
    const QString key = s->shownInvoice()->invSupCoy;
    for (const char* account : {"FEED", "STOCK"}) {
        s->NewLineBtn->click();
        s->AcctEdit->setText(account);
        s->AmountEdit->setText("115");
        s->LineSaveBtn->click();
        roundTrip(*s, dialogs);
    }
    const auto lines = purchasing::SupplierInvoices(shop.dataDir()).lines(key);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].gstAmt, 0);
    EXPECT_EQ(lines[0].linkCode, "FM1");
    EXPECT_EQ(lines[1].gstAmt, 1500);
    EXPECT_EQ(lines[1].linkCode, "SH1");
    EXPECT_EQ(lines[1].lineNo, 2);
    EXPECT_EQ(totalsOfInvoice(shop.dataDir(), key), (HeaderTotals{23000, 23000, 1500, 0, 0}));
}

TEST(SuppChargesForm, LockedInvoiceStaysLockedAfterADialog)
{
    // Regression: returning from a dialog unlocked an invoice whose GST was calculated.
    PayablesShop shop;
    brindle::testing::FakeClock clock;
    ScriptedDialogs dialogs;
    InvoiceLedger ledger(shop.dataDir(), 1);
    const QString key = ledger.addInvoice({.suppCode = "ACME", .invoiceNo = "L1"}).invoice->invSupCoy;
    ledger.addLine(key, {.acctCode = "POWER", .amounts = {11500, 11500, 1500}});
    setInvoiceField(shop.dataDir(), key, "GSTCALC", 1);
    const HeaderTotals before = totalsOfInvoice(shop.dataDir(), key);

    auto s = openCharges(shop, 1, "ACME", "L1");
    EXPECT_EQ(s->GstCalcLabel->text(), "G.S.T. calculated.");
    roundTrip(*s, dialogs);
    EXPECT_TRUE(s->gst().invoiceLocked());
    s->NewLineBtn->click();
    s->EditLineBtn->click();
    s->DeleteLineBtn->click();
    s->DeleteBtn->click();
    s->EditBtn->click();
    EXPECT_EQ(dialogs.texts(), (QStringList{kLockedAdd, kLockedEdit, kLockedDelete, kLockedDelete}));
    EXPECT_EQ(s->mode(), TSuppChargesForm::Mode::Browse) << "Edit F3 does nothing on a locked invoice";
    EXPECT_EQ(totalsOfInvoice(shop.dataDir(), key), before);
    EXPECT_EQ(purchasing::SupplierInvoices(shop.dataDir()).lines(key).size(), 1u);
}

TEST(SuppChargesForm, HeaderTotalsFollowLinesAndNotes)
{
    PayablesShop shop;
    brindle::testing::FakeClock clock;
    ScriptedDialogs dialogs;
    auto s = openCharges(shop, 1, "ACME");
    addInvoiceOnScreen(*s, "T1");
    const QString key = s->shownInvoice()->invSupCoy;

    s->NewLineBtn->click();
    s->AcctEdit->setText("POWER");
    s->AmountEdit->setText("100");
    s->AddTaxCheck->setChecked(true);
    s->LineSaveBtn->click();
    EXPECT_EQ(totalsOfInvoice(shop.dataDir(), key), (HeaderTotals{11500, 11500, 1500, 0, 0}));

    // Regression: changing a line with "Add tax" took the old tax off twice.
    s->EditLineBtn->click();
    ASSERT_EQ(s->mode(), TSuppChargesForm::Mode::EditLine);
    s->AcctEdit->setText("POWE");
    s->AcctEdit->setText("POWER");
    s->AmountEdit->setText("200");
    s->AddTaxCheck->setChecked(true);
    EXPECT_EQ(s->LineTaxEdit->text(), "30.00");
    s->LineSaveBtn->click();
    EXPECT_EQ(totalsOfInvoice(shop.dataDir(), key), (HeaderTotals{23000, 23000, 3000, 0, 0}));
    EXPECT_EQ(s->ToPayEdit->text(), "230.00");
    EXPECT_EQ(s->InvTaxEdit->text(), "30.00");

    // A second line, then a debit note through the note dialog.
    s->NewLineBtn->click();
    s->AcctEdit->setText("BANKFEE");
    s->AmountEdit->setText("5");
    s->LineSaveBtn->click();
    EXPECT_EQ(totalsOfInvoice(shop.dataDir(), key), (HeaderTotals{23500, 23500, 3000, 0, 0}));
    dialogs.onModal(
        [&](QDialog& d) {
            auto& note = dynamic_cast<TSuppCrDrForm&>(d);
            EXPECT_EQ(note.windowTitle(), "Enter credit/debit note from : ACME Ltd");
            EXPECT_EQ(note.ChargeEdit->text(), "235.00");
            EXPECT_EQ(note.sInvSupCoy, key);
            EXPECT_FALSE(s->dateTimerActive()) << "the date timer pauses while the note dialog shows";
            note.DebitRadio->setChecked(true);
            note.AmountEdit->setText("11.50");
            for (QPushButton* b : note.findChildren<QPushButton*>())
                if (b->text() == "Save F2")
                    b->click();
            return int(QDialog::Rejected);
        },
        "brindle::payables::TSuppCrDrForm");
    s->CrDrBtn->click();
    EXPECT_TRUE(s->dateTimerActive());
    EXPECT_EQ(totalsOfInvoice(shop.dataDir(), key), (HeaderTotals{23500, 23500, 3000, 0, 1150}));
    EXPECT_EQ(s->DebitsEdit->text(), "11.50");

    // Deleting the lines returns the header to nothing, a line at a time.
    s->showLineAt(1);
    s->DeleteLineBtn->click();
    EXPECT_EQ(totalsOfInvoice(shop.dataDir(), key), (HeaderTotals{23000, 23000, 3000, 0, 1150}));
    s->DeleteLineBtn->click();
    EXPECT_EQ(totalsOfInvoice(shop.dataDir(), key), (HeaderTotals{0, 0, 0, 0, 1150}));
    EXPECT_TRUE(s->shownLines().empty());
    EXPECT_FALSE(s->CrDrBtn->isEnabled());
    EXPECT_EQ(s->ToPayEdit->text(), "0.00");
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("|").toStdString();
}

TEST(SuppChargesForm, LineButtonsOffWhileTheSupplierHasNoInvoice)
{
    // Regression: a line could be saved with no invoice header to belong to.
    PayablesShop shop;
    brindle::testing::FakeClock clock;
    ScriptedDialogs dialogs;
    auto s = openCharges(shop, 1, "PLAIN");
    EXPECT_FALSE(s->shownInvoice().has_value());
    EXPECT_EQ(s->DeptLabel->text(), "All departments.");
    EXPECT_FALSE(s->LinesGrid->isVisible());
    for (QPushButton* b : {s->NewLineBtn, s->EditLineBtn, s->DeleteLineBtn, s->CrDrBtn, s->EditBtn, s->DeleteBtn})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    EXPECT_TRUE(s->AddBtn->isEnabled());
    QTest::keyClick(s.get(), Qt::Key_F10);
    EXPECT_EQ(s->mode(), TSuppChargesForm::Mode::Browse);
    EXPECT_EQ(shop.data.recordCount("JXCrDet.DBF"), 0u);
    // The function key acts as its button once there is an invoice.
    addInvoiceOnScreen(*s, "P1");
    QTest::keyClick(s.get(), Qt::Key_F10);
    EXPECT_EQ(s->mode(), TSuppChargesForm::Mode::AddLine);
    EXPECT_EQ(s->LineNoEdit->text(), "1");
}

TEST(SuppChargesForm, HeaderAddRefusesADuplicateOfTheSupplierOnly)
{
    PayablesShop shop;
    brindle::testing::FakeClock clock(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
    ScriptedDialogs dialogs;
    auto s = openCharges(shop, 1, "ACME");
    s->AddBtn->click();
    EXPECT_EQ(s->StatusPanel1->text(), "Adding charge.");
    EXPECT_FALSE(s->SaveBtn->isEnabled()) << "no number, no save";
    EXPECT_EQ(s->DueDateEdit->date(), QDate(2024, 4, 4));
    EXPECT_EQ(s->ChargedEdit->date(), QDate(2024, 3, 15));
    s->InvRefEdit->setText("  D7 ");
    s->DeptEdit->setText("SHOP");
    EXPECT_EQ(s->DeptLabel->text(), "Invoice is for department :  Shop floor");
    s->SaveBtn->click();
    ASSERT_TRUE(s->shownInvoice().has_value());
    EXPECT_EQ(s->shownInvoice()->invSupCoy, "D7-ACME-1");
    EXPECT_EQ(s->shownInvoice()->linkCode, "SH1");
    EXPECT_EQ(s->shownInvoice()->supTrNo, "1");
    EXPECT_EQ(s->StatusPanel1->text(), "Browsing supplier invoices.");

    addInvoiceOnScreen(*s, "D7");
    EXPECT_EQ(dialogs.texts(), QStringList{kDuplicateInvoice});
    EXPECT_EQ(dialogs.beeps(), 1);
    EXPECT_EQ(s->mode(), TSuppChargesForm::Mode::AddHeader);
    s->CancelBtn->click();
    EXPECT_EQ(s->InvRefEdit->text(), "D7");

    // A department code that names none is refused rather than saved as the company's.
    dialogs.clearRecord();
    s->AddBtn->click();
    s->InvRefEdit->setText("D8");
    s->DeptEdit->setText("NOPE");
    EXPECT_EQ(s->DeptLabel->text(), "Department not found.");
    s->SaveBtn->click();
    EXPECT_EQ(dialogs.texts(), QStringList{"Department not found."});
    s->CancelBtn->click();

    // The same number for another supplier is its own invoice.
    s->SuppSearchEdit->setText("ACME2");
    s->SuppSearchBtn->click();
    EXPECT_EQ(s->SuppCodeEdit->text(), "ACME2");
    addInvoiceOnScreen(*s, "D7");
    EXPECT_EQ(s->shownInvoice()->invSupCoy, "D7-ACME2-1");
    EXPECT_EQ(shop.data.recordCount("Creditors.DBF"), 2u);
}

TEST(SuppChargesForm, DeleteRefusedOnceAnythingIsPaid)
{
    // Regression: rounding to whole dollars let an invoice with 0.40 paid be deleted.
    struct Case {
        double paid;
        bool deleted;
    };
    for (const Case& c : {Case{0.40, false}, Case{0.0, true}}) {
        SCOPED_TRACE(c.paid);
        PayablesShop shop;
        brindle::testing::FakeClock clock;
        ScriptedDialogs dialogs;
        InvoiceLedger ledger(shop.dataDir(), 1);
        const QString key = ledger.addInvoice({.suppCode = "ACME", .invoiceNo = "X1"}).invoice->invSupCoy;
        ledger.addLine(key, {.acctCode = "POWER", .amounts = {1000, 1000, 130}});
        ledger.addNote(key, {.credit = true, .amount = 100});
        setInvoiceField(shop.dataDir(), key, "AMTPAID", c.paid);
        auto s = openCharges(shop, 1, "ACME");
        if (c.deleted)
            dialogs.answer(platform::Answer::Yes, "Confirm you wish to delete this invoice.");
        s->DeleteBtn->click();
        purchasing::SupplierInvoices invoices(shop.dataDir());
        EXPECT_EQ(invoices.invoice(key).has_value(), !c.deleted);
        EXPECT_EQ(invoices.notes(key).empty(), c.deleted) << "the notes go with the invoice";
        if (c.deleted) {
            EXPECT_FALSE(s->shownInvoice().has_value());
            EXPECT_FALSE(s->NewLineBtn->isEnabled());
        } else {
            EXPECT_EQ(dialogs.texts(), QStringList{kPaidDelete});
            EXPECT_EQ(dialogs.beeps(), 1);
        }
    }
}

TEST(SuppChargesForm, OpeningNavigationAndSearches)
{
    PayablesShop shop;
    brindle::testing::FakeClock clock(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
    ScriptedDialogs dialogs;
    InvoiceLedger ledger(shop.dataDir(), 1);
    for (const char* n : {"B2", "A1", "C3"})
        ledger.addInvoice({.suppCode = "ACME", .invoiceNo = n, .desc = QString("desc ") + n});
    shop.data.insert("Creditors.DBF", {{"COYCODE", "1"}, {"SUPPCODE", "ACME"}, {"SUPPCOY", "1-ACME"},
                                       {"INVOICENO", "O9"}, {"INVSUPCOY", "O9-ACME-1"}, {"LINKCODE", "0"}});

    auto s = openCharges(shop, 1, "ACME", "A1");
    EXPECT_EQ(s->windowTitle(), "Supplier charges maintenance for : Corner Shop");
    EXPECT_EQ(s->SuppNameLabel->text(), "ACME Ltd");
    EXPECT_EQ(s->InvRefEdit->text(), "A1");
    EXPECT_EQ(s->DeptLabel->text(), "Company level invoice.");
    EXPECT_EQ(s->StatusPanel1->text(), "Browsing supplier invoices.");
    EXPECT_TRUE(s->StatusPanel2->text().isEmpty());
    clock.advance(1000);
    EXPECT_EQ(s->StatusPanel2->text(), QLocale().toString(QDate(2024, 3, 15), QLocale::ShortFormat));

    // Invoices go in the order they were stored.
    s->InvFirstBtn->click();
    EXPECT_EQ(s->InvRefEdit->text(), "B2");
    s->InvNextBtn->click();
    s->InvNextBtn->click();
    EXPECT_EQ(s->InvRefEdit->text(), "C3");
    s->InvLastBtn->click();
    EXPECT_EQ(s->InvRefEdit->text(), "O9");
    EXPECT_EQ(s->DeptLabel->text(), "Company level invoice.") << "a link of \"0\" is the company's";

    s->InvSearchEdit->setText(" b2 ");
    s->InvSearchBtn->click();
    EXPECT_EQ(dialogs.texts(), QStringList{kInvoiceNotFound});
    EXPECT_EQ(s->InvRefEdit->text(), "O9");
    s->InvSearchEdit->setText(" B2 ");
    s->InvSearchBtn->click();
    EXPECT_EQ(s->InvRefEdit->text(), "B2");

    s->SuppSearchEdit->setText("NOBODY");
    s->SuppSearchBtn->click();
    EXPECT_EQ(s->SuppSearchLabel->text(), "Not found!");
    EXPECT_EQ(s->SuppCodeEdit->text(), "ACME");
    s->SuppNextBtn->click();
    EXPECT_EQ(s->SuppCodeEdit->text(), "ACME2");
    s->SuppLastBtn->click();
    EXPECT_EQ(s->SuppCodeEdit->text(), "PLAIN");
    EXPECT_EQ(s->SuppNameLabel->text(), "PLAIN Ltd Not G.S.T. registered.");
    EXPECT_FALSE(s->gst().hasGst());

    // The invoice list beside "Invoice Ref :" picks an invoice of the supplier shown.
    s->SuppFirstBtn->click();
    dialogs.onModal(
        [](QDialog& d) {
            auto& list = dynamic_cast<TSupplierChargesForm&>(d);
            EXPECT_EQ(list.sSuppCoy, "1-ACME");
            EXPECT_TRUE(list.SelectBtn->isVisible());
            list.InvGrid->setCurrentCell(1, 0);   // by number, descending: O9, C3, B2, A1
            list.SelectBtn->click();
            return int(QDialog::Rejected);
        },
        "brindle::payables::TSupplierChargesForm");
    s->InvListBtn->click();
    EXPECT_EQ(s->InvRefEdit->text(), "C3");
    EXPECT_EQ(s->InvDescEdit->text(), "desc C3");
}

TEST(SuppChargesForm, ExitOnlyFromBrowsingAndOpenedForOtherScreens)
{
    PayablesShop shop;
    brindle::testing::FakeClock clock;
    ScriptedDialogs dialogs;
    InvoiceLedger(shop.dataDir(), 1).addInvoice({.suppCode = "ACME2", .invoiceNo = "E1"});
    bool opened = false;
    dialogs.onModal(
        [&](QDialog& d) {
            auto& s = dynamic_cast<TSuppChargesForm&>(d);
            opened = true;
            EXPECT_EQ(s.SuppCodeEdit->text(), "ACME2");
            EXPECT_EQ(s.InvRefEdit->text(), "E1");
            s.NewLineBtn->click();
            EXPECT_FALSE(s.ExitBtn->isEnabled());
            s.reject();
            EXPECT_TRUE(s.isVisible()) << "no closing while a line is entered";
            EXPECT_FALSE(s.close());
            s.LineCancelBtn->click();
            EXPECT_TRUE(s.dateTimerActive());
            s.ExitBtn->click();
            EXPECT_FALSE(s.isVisible());
            EXPECT_FALSE(s.dateTimerActive()) << "the date timer stops with the screen";
            return int(QDialog::Rejected);
        },
        "brindle::payables::TSuppChargesForm");
    showSupplierCharges(shop.dataDir(), 1, "ACME2", "E1", nullptr);
    EXPECT_TRUE(opened);
}

TEST(SuppChargesForm, AmountKeysAreFiltered)
{
    PayablesShop shop;
    brindle::testing::FakeClock clock;
    ScriptedDialogs dialogs;
    InvoiceLedger(shop.dataDir(), 1).addInvoice({.suppCode = "ACME", .invoiceNo = "K1"});
    auto s = openCharges(shop, 1, "ACME");
    s->NewLineBtn->click();
    s->AcctEdit->setText("POWER");
    s->AmountEdit->clear();
    s->AmountEdit->setFocus();
    QTest::keyClicks(s->AmountEdit, "1a2.5.0-");
    EXPECT_EQ(s->AmountEdit->text(), "12.50");
    EXPECT_EQ(dialogs.texts(), (QStringList{"Not a valid part of a number.", "Not a valid part of a number.",
                                            "'-' is only allowed at beginning of number."}));
    dialogs.clearRecord();
    s->AmountEdit->clear();
    s->LineSaveBtn->click();
    EXPECT_EQ(dialogs.texts(), QStringList{"A blank field is not a valid line amount!"});
    dialogs.clearRecord();
    s->AmountEdit->setText("0");
    s->LineSaveBtn->click();
    EXPECT_EQ(dialogs.texts(), QStringList{kLineAmountPositive});
    EXPECT_EQ(s->mode(), TSuppChargesForm::Mode::AddLine);
    dialogs.clearRecord();
    // A leading "-" passes the keys of "Tax :"; the line cannot store it.
    s->AmountEdit->setText("20.00");
    s->LineTaxEdit->clear();
    s->LineTaxEdit->setFocus();
    QTest::keyClicks(s->LineTaxEdit, "-5.00");
    EXPECT_EQ(s->LineTaxEdit->text(), "-5.00");
    s->LineSaveBtn->click();
    EXPECT_EQ(dialogs.texts(), QStringList{kLineTaxOutOfRange});
    EXPECT_EQ(s->mode(), TSuppChargesForm::Mode::AddLine);
    EXPECT_EQ(shop.data.recordCount("JXCrDet.DBF"), 0u);
    dialogs.clearRecord();
    s->AcctEdit->setText("SALES");
    EXPECT_EQ(s->AcctLabel->text(), "SALES costs This is an income account.  Enter another.");
    EXPECT_FALSE(s->LineSaveBtn->isEnabled());
    s->AcctEdit->setText("NOPE");
    EXPECT_EQ(s->AcctLabel->text(), "Account not found!");
    s->AcctEdit->setText("CAR");
    EXPECT_EQ(s->AcctLabel->text(), "CAR costs 40 percent is domestic.");
    EXPECT_EQ(s->AcctDeptLabel->text(), "Account is at company level.");
    s->AcctEdit->setText("FEED");
    EXPECT_EQ(s->AcctDeptLabel->text(), "Account belongs to department : FARM Home farm");
    EXPECT_EQ(shop.data.recordCount("JXCrDet.DBF"), 0u);
}

// The units and amounts are numbers as a person types them: finite, not
// below 0 for the units, the locale's thousands separator taken.
TEST(SuppChargesForm, UnitsAndAmountsAreReadAsTypedNumbers)
{
    PayablesShop shop;
    brindle::testing::FakeClock clock;
    ScriptedDialogs dialogs;
    auto s = openCharges(shop, 1, "ACME");
    addInvoiceOnScreen(*s, "U1");
    const QString key = s->shownInvoice()->invSupCoy;
    const struct {
        const char* units;
        const char* amount;
        const char* message;
    } refused[] = {
        {"inf", "10", "'inf' is not a valid number."},
        {"nan", "10", "'nan' is not a valid number."},
        {"1e308", "10", "'1e308' is not a valid number."},
        {"-2", "10", "'-2' is not 0 or more."},
        {"2", "1e3", "'1e3' is not a valid number."},
    };
    for (const auto& k : refused) {
        dialogs.clearRecord();
        s->NewLineBtn->click();
        s->AcctEdit->setText("FEED");
        s->UnitsEdit->setText(k.units);
        s->AmountEdit->setText(k.amount);
        s->LineSaveBtn->click();
        EXPECT_EQ(dialogs.texts(), QStringList{k.message}) << k.units << " " << k.amount;
        s->LineCancelBtn->click();
    }
    EXPECT_EQ(shop.data.recordCount("JXCrDet.DBF"), 0u);
    s->NewLineBtn->click();
    s->AcctEdit->setText("FEED");
    s->UnitsEdit->setText("2");
    s->AmountEdit->setText("1,250.00");
    dialogs.clearRecord();
    s->LineSaveBtn->click();
    EXPECT_EQ(dialogs.texts(), QStringList{});
    const auto lines = purchasing::SupplierInvoices(shop.dataDir()).lines(key);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(lines[0].units, 2);
    EXPECT_EQ(lines[0].charAmt, 125000);
}

TEST(SuppChargesForm, LookupsFillTheirFieldsWithTheTimerPaused)
{
    PayablesShop shop;
    brindle::testing::FakeClock clock;
    ScriptedDialogs dialogs;
    auto s = openCharges(shop, 1, "ACME");

    // "View/Select": the supplier lookup for the company.
    dialogs.onModal(
        [&](QDialog& d) {
            auto& lookup = dynamic_cast<stock::forms::TSupplierViewForm&>(d);
            EXPECT_EQ(lookup.windowTitle(), "View/select Suppliers for : Corner Shop");
            EXPECT_EQ(lookup.model().iCoyNo, 1);
            EXPECT_FALSE(s->dateTimerActive());
            lookup.model().sSelCode = "PLAIN";
            return int(QDialog::Accepted);
        },
        "brindle::stock::forms::TSupplierViewForm");
    s->ViewSelectBtn->click();
    EXPECT_EQ(s->SuppCodeEdit->text(), "PLAIN");
    EXPECT_FALSE(s->gst().hasGst());
    EXPECT_TRUE(s->dateTimerActive());

    // The department picker chooses only while a header is added or edited.
    const auto pickFarm = [&](bool selectExpected) {
        dialogs.onModal(
            [&, selectExpected](QDialog& d) {
                auto& picker = dynamic_cast<shell::TDeptViewForm&>(d);
                EXPECT_EQ(picker.iCoyCode, 1);
                EXPECT_EQ(picker.findChild<QPushButton*>("SelectBtn")->isEnabled(), selectExpected);
                EXPECT_FALSE(s->dateTimerActive());
                picker.bSelected = true;
                picker.CodeHolder = "FARM";
                return int(QDialog::Accepted);
            },
            "brindle::shell::TDeptViewForm");
        s->DeptBtn->click();
    };
    pickFarm(false);
    EXPECT_TRUE(s->DeptEdit->text().isEmpty());
    s->AddBtn->click();
    s->InvRefEdit->setText("F1");
    pickFarm(true);
    EXPECT_EQ(s->DeptEdit->text(), "FARM");
    EXPECT_EQ(s->DeptLabel->text(), "Invoice is for department :  Home farm");
    s->SaveBtn->click();
    ASSERT_TRUE(s->shownInvoice().has_value());
    EXPECT_EQ(s->shownInvoice()->linkCode, "FM1");
    EXPECT_EQ(s->shownInvoice()->hasGst, 0) << "PLAIN is not registered";
    EXPECT_EQ(s->DeptLabel->text(), "Invoice is for department  Home farm");
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("|").toStdString();
}

// "Ledger account :"'s button opens the account list: it chooses only while
// a line is entered, and the chosen account is entered as if typed.
TEST(SuppChargesForm, AccountButtonChoosesThroughTheAccountList)
{
    PayablesShop shop;
    brindle::testing::FakeClock clock;
    ScriptedDialogs dialogs;
    auto s = openCharges(shop, 1, "ACME");
    addInvoiceOnScreen(*s, "K1");
    const auto chooseInList = [&](const QString& code, bool selectExpected) {
        dialogs.onModal(
            [&, code, selectExpected](QDialog& d) {
                auto& list = dynamic_cast<TAcctsListForm&>(d);
                EXPECT_EQ(list.SelectButton->isEnabled(), selectExpected);
                EXPECT_FALSE(s->dateTimerActive());
                QAbstractItemModel* m = list.AcctGrid->model();
                for (int row = 0; row < m->rowCount(); ++row)
                    if (m->index(row, 0).data().toString().trimmed() == code)
                        list.AcctGrid->setCurrentIndex(m->index(row, 0));
                if (list.SelectButton->isEnabled())
                    list.SelectButton->click();
                return list.bSelected ? int(QDialog::Accepted) : int(QDialog::Rejected);
            },
            "brindle::payables::TAcctsListForm");
        s->AcctBtn->click();
    };
    chooseInList("POWER", false);   // browsing: the list only shows
    EXPECT_TRUE(s->dateTimerActive());

    s->NewLineBtn->click();
    chooseInList("POWER", true);
    EXPECT_EQ(s->AcctEdit->text(), "POWER");
    EXPECT_FALSE(s->NarrativeEdit->text().isEmpty()) << "a valid account gives the narrative its description";
    s->AmountEdit->setText("115.00");
    EXPECT_EQ(s->LineTaxEdit->text(), "15.00");
    s->LineSaveBtn->click();
    const auto inv = purchasing::SupplierInvoices(shop.dataDir()).invoice("K1-ACME-1");
    ASSERT_TRUE(inv.has_value());
    EXPECT_EQ(inv->amount, 11500);
    EXPECT_EQ(inv->gstAmount, 1500);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("|").toStdString();
}

// "Print" opens the report selection for the screen's company.
TEST(SuppChargesForm, PrintOpensTheReportSelectionOfTheCompany)
{
    PayablesShop shop;
    brindle::testing::FakeClock clock;
    ScriptedDialogs dialogs;
    auto s = openCharges(shop, 2, "ACME");
    int opened = 0;
    dialogs.onModal(
        [&](QDialog& d) {
            auto& selection = dynamic_cast<TSuppRptDiaForm&>(d);
            EXPECT_EQ(selection.iCoyCode, 2);
            EXPECT_EQ(selection.windowTitle(), "Supplier charges report selection for : Other Shop");
            ++opened;
            return int(QDialog::Rejected);
        },
        "brindle::payables::TSuppRptDiaForm");
    s->PrintBtn->click();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("|").toStdString();
}

} // namespace supp_charges_form_test
