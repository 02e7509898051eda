// The notes list: every note of the company's suppliers by supplier code,
// joined to its supplier and invoice.
#include "payables/InvoiceLedger.h"
#include "payables/forms/NotesListForm.h"
#include "payables_fixture.h"
#include "support/ScriptedDialogs.h"

#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace notes_list_form_test {

using namespace brindle;
using namespace brindle::payables;
using brindle::testing::PayablesShop;

// Notes go in through the ledger and are read back twice, first as plain rows and then as the grid
// shows them, so a fault can be placed in the query or in the form.
TEST(CrDrNotesList, EveryNoteOfTheCompanysSuppliersBySupplierCode)
{
    PayablesShop shop;
    brindle::testing::ScriptedDialogs dialogs;
    InvoiceLedger ledger(shop.dataDir(), 1);
    // ACME2's invoice and note are stored before ACME's, so rows left in storage order would start
    // with ACME2; finding it last below shows the sort.
    const QString acme2 = ledger.addInvoice({.suppCode = "ACME2", .invoiceNo = "N2", .desc = "Freight"}).invoice->invSupCoy;
    const QString acme = ledger.addInvoice({.suppCode = "ACME", .invoiceNo = "N1", .desc = "Power"}).invoice->invSupCoy;
    ledger.addNote(acme2, {.credit = true, .amount = 2000, .tax = 261, .date = QDate(2024, 3, 1)});
    // Amounts are whole cents and a debit is entered as a positive figure. It comes back signed:
    // 1150 and 150 return as -1150 and -150, and the grid shows -11.50.
    ledger.addNote(acme, {.credit = false, .amount = 1150, .tax = 150, .date = QDate(2024, 3, 2)});
    ledger.addNote(acme, {.credit = true, .amount = 500, .tax = 0, .date = QDate(2024, 3, 3)});
    // Company 2 has its own ACME with the same invoice number, so only the company tells this note
    // from those of company 1.
    const QString other = InvoiceLedger(shop.dataDir(), 2).addInvoice({.suppCode = "ACME", .invoiceNo = "N1"}).invoice->invSupCoy;
    InvoiceLedger(shop.dataDir(), 2).addNote(other, {.credit = true, .amount = 999});
    // A note whose invoice is gone has nothing to join to.
    shop.data.insert("JXNotes.DBF", {{"SUPPCODE", "ACME"}, {"SUPPCOY", "1-ACME"}, {"INVCODECOY", "GONE-ACME-1"},
                                     {"CRDR", "CR"}, {"CRDRAMOUNT", 1.0}});

    const std::vector<CreditDebitNoteRow> rows = creditDebitNoteRows(shop.dataDir(), 1);
    // Five notes are stored; the one of company 2 and the one without an invoice drop out. The
    // check is fatal because the rows are indexed straight after it.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].suppCode, "ACME");
    EXPECT_EQ(rows[0].busName, "ACME Ltd");
    EXPECT_EQ(rows[0].invoiceNo, "N1");
    EXPECT_EQ(rows[0].crDr, "DR");
    EXPECT_EQ(rows[0].amount, -1150);
    EXPECT_EQ(rows[0].tax, -150);
    EXPECT_EQ(rows[0].desc, "Power");
    EXPECT_EQ(rows[1].amount, 500);
    EXPECT_EQ(rows[2].suppCode, "ACME2");
    EXPECT_EQ(rows[2].date, QDate(2024, 3, 1));

    TCrDrNotesListForm list(shop.dataDir(), 1);
    list.show();
    EXPECT_EQ(list.windowTitle(), "List of credit and debit notes.");
    ASSERT_EQ(list.NotesGrid->rowCount(), 3);
    const QStringList titles = {"Supplier Code", "Company", "Invoice No.", "Cr/Dr", "Amount", "Tax", "Date", "Description"};
    for (int c = 0; c < titles.size(); ++c)
        EXPECT_EQ(list.NotesGrid->horizontalHeaderItem(c)->text(), titles[c]);
    EXPECT_EQ(list.NotesGrid->item(0, 4)->text(), "-11.50");
    EXPECT_EQ(list.NotesGrid->item(2, 1)->text(), "ACME2 Ltd");
    EXPECT_NE(list.NotesGrid->item(0, 0)->background(), list.NotesGrid->item(1, 0)->background());
    // Going to the last row first gives Prior a row to step back to, from 2 to 1.
    list.moveRow(stock::NavMove::Last);
    EXPECT_EQ(list.NotesGrid->currentRow(), 2);
    list.moveRow(stock::NavMove::Prior);
    EXPECT_EQ(list.NotesGrid->currentRow(), 1);
    list.moveRow(stock::NavMove::First);
    EXPECT_EQ(list.NotesGrid->currentRow(), 0);
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

} // namespace notes_list_form_test
