// The supplier invoice list: the supplier's own invoices only, its sort
// flips, what "Select" returns, and the list without a given supplier.
#include "data/Table.h"
#include "payables/InvoiceLedger.h"
#include "payables/forms/InvoiceListForm.h"
#include "payables_fixture.h"
#include "support/ScriptedDialogs.h"

#include <QFont>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace invoice_list_form_test {

using namespace brindle;
using namespace brindle::payables;
using brindle::testing::PayablesShop;

// Reads column 0 from the top row down, so comparing the result checks the order of the rows as
// well as which invoices are there. Each row needs an item in column 0, because the pointer from
// item() is used without a check.
QStringList listedNumbers(const TSupplierChargesForm& list)
{
    QStringList out;
    for (int r = 0; r < list.InvGrid->rowCount(); ++r)
        out << list.InvGrid->item(r, 0)->text();
    return out;
}

// The three ACME invoices go in by neither number nor due date, so a list that came back in entry
// order would fail both sorts. Z9 belongs to a supplier whose code begins with ACME, and Y8 to the
// same supplier code in company 2; neither may show up among company 1's ACME invoices.
void addDatedInvoices(const QString& dir)
{
    InvoiceLedger ledger(dir, 1);
    ledger.addInvoice({.suppCode = "ACME", .invoiceNo = "A2", .dueDate = QDate(2024, 5, 1)});
    ledger.addInvoice({.suppCode = "ACME", .invoiceNo = "A1", .dueDate = QDate(2024, 6, 1)});
    ledger.addInvoice({.suppCode = "ACME", .invoiceNo = "A3", .dueDate = QDate(2024, 4, 1)});
    ledger.addInvoice({.suppCode = "ACME2", .invoiceNo = "Z9", .dueDate = QDate(2024, 4, 2)});
    InvoiceLedger(dir, 2).addInvoice({.suppCode = "ACME", .invoiceNo = "Y8"});
}

TEST(SupplierInvoiceList, ShowsOnlyTheSuppliersOwnInvoicesAndFlipsItsSort)
{
    // Regression: LIKE '%ACME%' also listed ACME2's invoices.
    PayablesShop shop;
    brindle::testing::ScriptedDialogs dialogs;
    addDatedInvoices(shop.dataDir());
    {
        data::Table t;   // a paid invoice is listed all the same
        t.open(shop.dataDir(), "Creditors.DBF");
        // The invoice key runs number, supplier, company, while the supplier key given to the form
        // below runs company first: "1-ACME".
        ASSERT_TRUE(t.locate({"INVSUPCOY"}, {"A1-ACME-1"}));
        t.edit();
        t.field("AMTPAID").setFloat(12.5);
        t.post();
    }
    TSupplierChargesForm list(shop.dataDir());
    list.iCoyCode = 1;
    list.sSuppCoy = "1-ACME";
    list.show();
    EXPECT_EQ(list.windowTitle(), "Viewing unpaid invoices by supplier.");
    EXPECT_EQ(list.SuppCodeLabel->text(), "ACME");
    EXPECT_EQ(list.NameLabel->text(), "ACME Ltd");
    EXPECT_FALSE(list.NextBtn->isVisible());
    EXPECT_FALSE(list.ViewSelectBtn->isVisible()) << "opened for a supplier, the list stays on it";
    // The list opens by due date, earliest first: 1 April, 1 May, 1 June. Z9, due 2 April, would
    // come second if ACME2's invoices were let in.
    EXPECT_EQ(listedNumbers(list), (QStringList{"A3", "A2", "A1"}));
    EXPECT_EQ(list.InvGrid->item(2, 2)->text(), QLocale().toString(QDate(2024, 6, 1), "dd MMMM yyyy"));
    // Row 2 is A1, the invoice given the payment of 12.5 above.
    EXPECT_EQ(list.InvGrid->item(2, 3)->text(), "12.50");

    struct Step {
        int column;
        QStringList expected;
        QString order;
        int bold;
    };
    // The steps build on one another and can't be reordered alone: a single direction serves all
    // columns and flips at each click, even when the column changes. Number ascending and due date
    // descending give the same list with these invoices, so the bold heading tells those two
    // apart.
    const Step steps[] = {
        {0, {"A1", "A2", "A3"}, "ASC", 0},
        {2, {"A1", "A2", "A3"}, "DESC", 2},   // by due date, latest first
        {2, {"A3", "A2", "A1"}, "ASC", 2},
        {1, {"A3", "A2", "A1"}, "DESC", -1},  // the direction flips, the list stays
        {0, {"A1", "A2", "A3"}, "ASC", 0},
    };
    for (const Step& st : steps) {
        list.TitleClick(st.column);
        EXPECT_EQ(listedNumbers(list), st.expected) << st.column;
        EXPECT_EQ(list.sSortOrder, st.order);
        EXPECT_EQ(list.boldColumn(), st.bold);
        // With -1 no column matches, so this also checks that no heading is bold.
        for (int c = 0; c < list.InvGrid->columnCount(); ++c)
            EXPECT_EQ(list.InvGrid->horizontalHeaderItem(c)->font().bold(), c == st.bold);
    }

    // The last step left A1, A2, A3, so row 1 is A2.
    list.InvGrid->setCurrentCell(1, 0);
    list.SelectBtn->click();
    EXPECT_EQ(list.result(), QDialog::Accepted);
    EXPECT_EQ(list.sInvSupCoy, "A2-ACME-1");
    EXPECT_EQ(list.sSuppCode, "ACME");
    EXPECT_EQ(list.sSuppInv, "A2");
}

TEST(SupplierInvoiceList, WithoutASupplierMovesOverTheCompanysSuppliers)
{
    PayablesShop shop;
    brindle::testing::ScriptedDialogs dialogs;
    addDatedInvoices(shop.dataDir());
    TSupplierChargesForm list(shop.dataDir());
    // sSuppCoy stays unset here, and the form starts on ACME with its Next and ViewSelect buttons
    // showing.
    list.iCoyCode = 1;
    list.show();
    EXPECT_TRUE(list.NextBtn->isVisible());
    EXPECT_TRUE(list.ViewSelectBtn->isVisible());
    EXPECT_EQ(list.SuppCodeLabel->text(), "ACME");
    list.NextBtn->click();
    EXPECT_EQ(list.SuppCodeLabel->text(), "ACME2");
    EXPECT_EQ(listedNumbers(list), QStringList{"Z9"});
    list.LastBtn->click();
    EXPECT_EQ(list.SuppCodeLabel->text(), "PLAIN");
    // addDatedInvoices enters nothing for PLAIN, which gives the empty grid needed here and for
    // the last check.
    EXPECT_EQ(list.InvGrid->rowCount(), 0);
    list.FirstBtn->click();
    // No heading was clicked, yet the order is the reverse of the one the first test opens with.
    EXPECT_EQ(listedNumbers(list), (QStringList{"A1", "A2", "A3"})) << "by due date, descending";
    // "Select" on an empty list returns nothing.
    list.LastBtn->click();
    list.SelectBtn->click();
    EXPECT_NE(list.result(), QDialog::Accepted);
    EXPECT_TRUE(list.sInvSupCoy.isEmpty());
}

} // namespace invoice_list_form_test
