// The GST state of the charges screen, per supplier, invoice and account,
// and what a line stores; each case also survives a dialog round trip.
#include "data/Table.h"
#include "payables/ChargeRules.h"
#include "payables/InvoiceLedger.h"
#include "payables_fixture.h"

#include <gtest/gtest.h>

namespace charge_rules_test {

using namespace brindle;
using namespace brindle::payables;
using brindle::testing::PayablesShop;

TEST(GstAmounts, ContentAndAdditionRoundToCents)
{
    struct Case {
        qint64 amount;
        double rate;
        qint64 content;
        qint64 added;
    };
    for (const Case& c : {Case{11500, 15, 1500, 1725}, Case{1150, 15, 150, 173}, Case{10000, 15, 1304, 1500},
                          Case{23000, 15, 3000, 3450}, Case{11500, 0, 0, 0}, Case{-1150, 15, -150, -173},
                          Case{1, 15, 0, 0}, Case{10000, 12.5, 1111, 1250}}) {
        EXPECT_EQ(gstContentCents(c.amount, c.rate), c.content) << c.amount << " at " << c.rate;
        EXPECT_EQ(gstAddedCents(c.amount, c.rate), c.added) << c.amount << " at " << c.rate;
    }
}

void setCompanyGst(const QString& folder, bool on)
{
    data::Table t;
    t.open(folder, "JXCntrl.DBF");
    ASSERT_TRUE(t.locate({"COYCODE"}, {1}));
    t.edit();
    t.field("GSTENABLED").setInteger(on ? 1 : 0);
    t.field("GSTPERCENT").setFloat(on ? 15.0 : 0.0);
    t.post();
}

TEST(ChargesGstState, CasesSurviveADialogRoundTrip)
{
    struct Case {
        const char* what;
        bool companyGst;
        const char* supplier;
        const char* account;
        bool lockedInvoice;
        qint64 amount;       // "Amount :" (the full charge of a domestic account)
        bool addTax;
        bool hasGst;         // bHasGST
        bool addTaxOffered;
        LineAmounts stored;
    };
    const Case cases[] = {
        {"registered, GST account", true, "ACME", "POWER", false, 11500, false, true, true, {11500, 11500, 1500}},
        {"tax added", true, "ACME", "POWER", false, 10000, true, true, true, {11500, 11500, 1500}},
        {"unregistered supplier", true, "PLAIN", "POWER", false, 11500, false, false, true, {11500, 11500, 0}},
        {"unregistered, tax ticked", true, "PLAIN", "POWER", false, 10000, true, false, true, {10000, 10000, 0}},
        {"company GST off (rate 0)", false, "ACME", "POWER", false, 11500, true, false, true, {11500, 11500, 0}},
        {"account without GST", true, "ACME", "BANKFEE", false, 11500, false, true, true, {11500, 11500, 0}},
        {"department without GST", true, "ACME", "FEED", false, 11500, false, true, true, {11500, 11500, 0}},
        {"department with GST", true, "ACME", "STOCK", false, 11500, false, true, true, {11500, 11500, 1500}},
        {"40 % domestic: 60 % business", true, "ACME", "CAR", false, 10000, true, true, false, {10000, 6000, 783}},
        {"locked invoice", true, "ACME", "POWER", true, 11500, false, true, true, {11500, 11500, 1500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PayablesShop shop;
        setCompanyGst(shop.dataDir(), c.companyGst);
        InvoiceLedger ledger(shop.dataDir(), 1);
        const LedgerResult made = ledger.addInvoice({.suppCode = c.supplier, .invoiceNo = "INV1"});
        ASSERT_TRUE(made.ok()) << made.refusal.toStdString();
        if (c.lockedInvoice) {
            data::Table t;
            t.open(shop.dataDir(), "Creditors.DBF");
            t.goTo(made.invoice->recNo);
            t.edit();
            t.field("GSTCALC").setInteger(1);   // as the accounting product marks it
            t.post();
        }
        const auto invoice = purchasing::SupplierInvoices(shop.dataDir()).invoice(made.invoice->invSupCoy);

        ChargesGst gst = ChargesGst::load(shop.dataDir(), 1);
        ASSERT_TRUE(gst.showSupplier(shop.dataDir(), QString("1-") + c.supplier));
        gst.showInvoice(&*invoice);
        ASSERT_TRUE(gst.enterAccount(shop.dataDir(), c.account));

        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round ? "after a dialog closed" : "as entered");
            EXPECT_EQ(gst.hasGst(), c.hasGst);
            EXPECT_EQ(gst.invoiceLocked(), c.lockedInvoice);
            EXPECT_EQ(gst.addTaxOffered(), c.addTaxOffered);
            const LineAmounts a = gst.lineAmounts(c.amount, c.amount, c.addTax);
            EXPECT_EQ(a.charAmt, c.stored.charAmt);
            EXPECT_EQ(a.busAmt, c.stored.busAmt);
            EXPECT_EQ(a.gstAmt, c.stored.gstAmt);
            gst.reactivate(shop.dataDir());   // what the screen does when a dialog it opened closes
        }
    }
}

// Regression: one department without GST turned GST off for every later line.
TEST(ChargesGstState, GstIsDecidedPerLineFromItsOwnDepartment)
{
    PayablesShop shop;
    ChargesGst gst = ChargesGst::load(shop.dataDir(), 1);
    gst.showSupplier(shop.dataDir(), "1-ACME");
    ASSERT_TRUE(gst.enterAccount(shop.dataDir(), "FEED"));
    EXPECT_FALSE(gst.lineGst());
    EXPECT_EQ(gst.lineAmounts(11500, 0, false).gstAmt, 0);
    ASSERT_TRUE(gst.enterAccount(shop.dataDir(), "STOCK"));
    EXPECT_TRUE(gst.lineGst());
    EXPECT_EQ(gst.lineAmounts(11500, 0, false).gstAmt, 1500);
    EXPECT_EQ(gst.lineLink(), "SH1");
    ASSERT_TRUE(gst.enterAccount(shop.dataDir(), "POWER"));
    EXPECT_EQ(gst.lineLink(), "1") << "a company-level account's line carries the company number";
}

TEST(ChargesGstState, IncomeAndUnknownAccountsAreInvalid)
{
    PayablesShop shop;
    ChargesGst gst = ChargesGst::load(shop.dataDir(), 1);
    gst.showSupplier(shop.dataDir(), "1-ACME");
    EXPECT_FALSE(gst.enterAccount(shop.dataDir(), "SALES"));
    EXPECT_FALSE(gst.accountValid());
    EXPECT_FALSE(gst.addTaxOffered());
    EXPECT_FALSE(gst.enterAccount(shop.dataDir(), "NOSUCH"));
    EXPECT_EQ(gst.lineAmounts(11500, 0, false).gstAmt, 0);
}

} // namespace charge_rules_test
