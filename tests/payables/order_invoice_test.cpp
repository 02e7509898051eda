// The supplier invoice made from a stock order in one step.
#include "data/DataError.h"
#include "data/Table.h"
#include "payables/InvoiceLedger.h"
#include "payables_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

namespace order_invoice_test {

using namespace brindle;
using namespace brindle::payables;
using brindle::testing::PayablesShop;

OrderInvoiceDraft orderDraft(const char* supplier, const char* number, const char* account)
{
    return {.suppCode = supplier, .orderNo = "42", .invoiceNo = number, .acctCode = account, .orderValue = 23000,
            .received = QDate(2024, 3, 10), .due = QDate(2024, 3, 30)};
}

TEST(InvoiceFromOrder, HeaderAndOneLineForTheOrderValue)
{
    struct Case {
        const char* supplier;
        const char* account;
        qint64 gst;
        int hasGst;
        const char* link;
    };
    for (const Case& c : {Case{"ACME", "POWER", 3000, 1, "0"}, Case{"PLAIN", "POWER", 0, 0, "0"},
                          Case{"ACME", "STOCK", 3000, 1, "SH1"}}) {
        SCOPED_TRACE(std::string(c.supplier) + " " + c.account);
        PayablesShop shop;
        const LedgerResult r = invoiceFromOrder(shop.dataDir(), 1, orderDraft(c.supplier, "S-77", c.account));
        ASSERT_TRUE(r.ok()) << r.refusal.toStdString();
        const QString key = QString("S-77-") + c.supplier + "-1";
        purchasing::SupplierInvoices invoices(shop.dataDir());
        const auto inv = invoices.invoice(key);
        ASSERT_TRUE(inv);
        EXPECT_EQ(inv->amount, 23000);
        EXPECT_EQ(inv->busAmt, 23000);
        EXPECT_EQ(inv->gstAmount, c.gst);
        EXPECT_EQ(inv->minusGst, 23000 - c.gst);
        EXPECT_EQ(inv->hasGst, c.hasGst);
        EXPECT_EQ(inv->invSupLnk, "42");
        EXPECT_EQ(inv->desc, "Invoice for order:  42");
        EXPECT_EQ(inv->linkCode, c.link);
        EXPECT_EQ(inv->supTrNo, "1");
        EXPECT_EQ(inv->dueDate, QDate(2024, 3, 30));
        const auto lines = invoices.lines(key);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].narrative, "Stock purchases.");
        EXPECT_EQ(lines[0].acctNo, c.account);
        EXPECT_EQ(lines[0].linkCode, c.link);
        EXPECT_EQ(lines[0].charAmt, 23000);
        EXPECT_EQ(lines[0].totAmt, 23000);
        EXPECT_EQ(lines[0].gstAmt, c.gst);
        EXPECT_EQ(lines[0].lineNo, 1);
        EXPECT_EQ(lines[0].status, "U");
    }
}

// Regression: a 230.00 order invoiced to an account without GST, or to a
// department with GST off, stored GST 30.00 where the charges screen gives
// 0; on the 40 % private account it stored business 230.00 and GST 30.00
// where the charges screen gives 138.00 and 18.00.
TEST(InvoiceFromOrder, TheChargesScreensGstRuleForTheAccount)
{
    struct Case {
        const char* account;
        LineAmounts amounts;
    };
    for (const Case& c : {Case{"BANKFEE", {23000, 23000, 0}}, Case{"FEED", {23000, 23000, 0}},
                          Case{"CAR", {23000, 13800, 1800}}, Case{"POWER", {23000, 23000, 3000}}}) {
        SCOPED_TRACE(c.account);
        PayablesShop shop;
        // the charges screen's figures for the same charge
        ChargesGst screen = ChargesGst::load(shop.dataDir(), 1);
        ASSERT_TRUE(screen.showSupplier(shop.dataDir(), "1-ACME"));
        ASSERT_TRUE(screen.enterAccount(shop.dataDir(), c.account));
        EXPECT_EQ(screen.lineAmounts(23000, 23000, false), c.amounts);

        const LedgerResult r = invoiceFromOrder(shop.dataDir(), 1, orderDraft("ACME", "S-78", c.account));
        ASSERT_TRUE(r.ok()) << r.refusal.toStdString();
        purchasing::SupplierInvoices invoices(shop.dataDir());
        const auto inv = invoices.invoice("S-78-ACME-1");
        ASSERT_TRUE(inv);
        EXPECT_EQ((LineAmounts{inv->amount, inv->busAmt, inv->gstAmount}), c.amounts);
        EXPECT_EQ(inv->hasGst, c.amounts.gstAmt != 0 ? 1 : 0);
        EXPECT_EQ(inv->minusGst, 23000 - c.amounts.gstAmt);
        const auto lines = invoices.lines("S-78-ACME-1");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ((LineAmounts{lines[0].charAmt, lines[0].busAmt, lines[0].gstAmt}), c.amounts);
        EXPECT_EQ(lines[0].totAmt, c.amounts.busAmt);
    }
}

TEST(InvoiceFromOrder, NeedsAnAccountAndANumberNewToTheSupplier)
{
    PayablesShop shop;
    const uint32_t before = shop.data.recordCount("Creditors.DBF");
    // Regression: with no account it took the link code of whichever row was current.
    EXPECT_EQ(invoiceFromOrder(shop.dataDir(), 1, orderDraft("ACME", "S-1", "")).refusal, kNoAccountChosen);
    EXPECT_EQ(invoiceFromOrder(shop.dataDir(), 1, orderDraft("ACME", "S-1", "NOSUCH")).refusal,
              kAccountNotFoundForOrder);
    EXPECT_EQ(shop.data.recordCount("Creditors.DBF"), before);

    ASSERT_TRUE(invoiceFromOrder(shop.dataDir(), 1, orderDraft("ACME", "S-1", "POWER")).ok());
    EXPECT_EQ(invoiceFromOrder(shop.dataDir(), 1, orderDraft("ACME", "S-1", "POWER")).refusal, kInvoiceExists);
    // Regression: the number was checked across every supplier and company.
    EXPECT_TRUE(invoiceFromOrder(shop.dataDir(), 1, orderDraft("ACME2", "S-1", "POWER")).ok());
    EXPECT_EQ(shop.data.recordCount("Creditors.DBF"), before + 2);
    EXPECT_EQ(shop.data.recordCount("JXCrDet.DBF"), 2u);
}

QString supplierCounter(const QString& dir, const char* suppCoy)
{
    data::Table s;
    s.open(dir, "JXSupp.DBF");
    return s.locate({"SUPPCOY"}, {suppCoy}) ? s.field("SUPTRNO").asString().trimmed() : QString("?");
}

// Regression: an order worth nothing stored its header and raised the
// counter before its line was refused, and each retry added another header.
TEST(InvoiceFromOrder, AnOrderWorthNothingWritesNothing)
{
    for (const qint64 value : {qint64(0), qint64(-1500)}) {
        SCOPED_TRACE(value);
        PayablesShop shop;
        OrderInvoiceDraft d = orderDraft("ACME", "S-9", "POWER");
        d.orderValue = value;
        for (int attempt = 0; attempt < 2; ++attempt)
            EXPECT_EQ(invoiceFromOrder(shop.dataDir(), 1, d).refusal, kLineAmountPositive);
        EXPECT_EQ(shop.data.recordCount("Creditors.DBF"), 0u);
        EXPECT_EQ(shop.data.recordCount("JXCrDet.DBF"), 0u);
        EXPECT_EQ(supplierCounter(shop.dataDir(), "1-ACME"), "0");
        EXPECT_FALSE(InvoiceLedger(shop.dataDir(), 1).invoiceNumberTaken("ACME", "S-9"));
    }
}

// A line that cannot be written takes its header with it and leaves the
// counter, so the order can be invoiced again once the fault is mended.
TEST(InvoiceFromOrder, HeaderAndLineOrNeither)
{
    PayablesShop shop;
    const QString lines = data::findTableFile(shop.dataDir(), "JXCrDet.DBF");
    ASSERT_FALSE(lines.isEmpty());
    ASSERT_TRUE(QFile::rename(lines, lines + ".away"));
    EXPECT_THROW(invoiceFromOrder(shop.dataDir(), 1, orderDraft("ACME", "S-8", "POWER")), data::DataError);
    EXPECT_FALSE(purchasing::SupplierInvoices(shop.dataDir()).invoice("S-8-ACME-1").has_value());
    EXPECT_EQ(supplierCounter(shop.dataDir(), "1-ACME"), "0");
    ASSERT_TRUE(QFile::rename(lines + ".away", lines));
    const LedgerResult r = invoiceFromOrder(shop.dataDir(), 1, orderDraft("ACME", "S-8", "POWER"));
    ASSERT_TRUE(r.ok()) << r.refusal.toStdString();
    EXPECT_EQ(r.invoice->supTrNo, "1");
    EXPECT_EQ(r.invoice->amount, 23000);
    EXPECT_EQ(supplierCounter(shop.dataDir(), "1-ACME"), "1");
    EXPECT_EQ(purchasing::SupplierInvoices(shop.dataDir()).lines("S-8-ACME-1").size(), 1u);
}

} // namespace order_invoice_test
