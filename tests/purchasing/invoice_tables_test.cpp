// The supplier invoice tables: keys, the invoice key the charge lines can
// hold, and what an invoice owes, to the cent.
#include "data/DataError.h"
#include "purchasing/SupplierInvoices.h"
#include "purchasing_fixture.h"
#include "stock/StockValues.h"

#include <gtest/gtest.h>

namespace invoice_tables_test {

using namespace brindle;
using namespace brindle::purchasing;
using brindle::testing::PurchasingShop;

// The joined fields come from the same helpers the program uses, so they always agree with the
// number, supplier and company given. Amounts are left for the caller to set.
SupplierInvoice invoiceOf(const QString& number, const QString& supplier, int coy)
{
    SupplierInvoice inv;
    inv.coyCode = QString::number(coy);
    inv.invoiceNo = number;
    inv.suppCode = supplier;
    inv.suppCoy = stock::suppCoy(coy, supplier);
    inv.invSupCoy = invoiceKey(number, supplier, coy);
    inv.entryDate = QDate(2024, 3, 10);
    return inv;
}

TEST(InvoiceKeys, JoinedWithDashes)
{
    EXPECT_EQ(invoiceKey("INV77", "ACME", 1), "INV77-ACME-1");
    // Both keys have one shape, but the last part is the company in an invoice key and the line
    // number in a line key. "INV77-ACME-1" can therefore be an invoice of company 1 or the first
    // line of an invoice.
    EXPECT_EQ(invoiceLineKey("INV77", "ACME", 3), "INV77-ACME-3");
    EXPECT_EQ(stock::suppCoy(1, "ACME"), "1-ACME");
    EXPECT_NE(invoiceKey("100", "ACME", 1), invoiceKey("100", "BETA", 1)) << "one number, two suppliers";
}

TEST(InvoiceKeys, AKeyLongerThanTheChargeLinesHoldIsRefusedNamingTheLimit)
{
    struct Case {
        const char* number;
        const char* supplier;
        int coy;
        bool fits;
    };
    // The length counts both dashes and the company's digits: 9 + 1 + 8 + 1 + 1 = 20 just fits. In
    // the third case the two-digit company 12 uses up the character saved by a shorter number,
    // again 20. The last case comes to 30.
    for (const Case& c : {Case{"INV123456", "SUPPLIER", 1, true},     // 20 characters
                          Case{"INV1234567", "SUPPLIER", 1, false},   // 21
                          Case{"INV12345", "SUPPLIER", 12, true},
                          Case{"123456789012345", "SUPPLIER10", 123, false}}) {
        const QString why = invoiceKeyRefusal(c.number, c.supplier, c.coy);
        EXPECT_EQ(why.isEmpty(), c.fits) << c.number;
        if (!c.fits) {
            EXPECT_TRUE(why.contains(QStringLiteral("hold at most 20"))) << why.toStdString();
        }
    }

    // The limit is also kept when writing. The header is refused although the limit comes from the
    // charge lines, since an invoice stored under a 21-character key could never have lines that
    // match it.
    PurchasingShop shop(false);
    SupplierInvoices invoices(shop.dataDir());
    const SupplierInvoice tooLong = invoiceOf("INV1234567", "SUPPLIER", 1);
    EXPECT_THROW(invoices.appendInvoice(tooLong), data::DataError);
    ChargeLine line;
    line.invSupCoy = tooLong.invSupCoy;
    EXPECT_THROW(invoices.appendLine(line), data::DataError);
    // Both tables are still empty, so the refusal came before any row was added.
    EXPECT_TRUE(shop.column("Creditors.DBF", "INVOICENO").isEmpty());
    EXPECT_TRUE(shop.column("JXCrDet.DBF", "INVOICENO").isEmpty());
}

TEST(InvoiceAmounts, BalanceAndPaidAreInCents)
{
    struct Case {
        double amount, credit, paid, debit;
        qint64 balance;
        bool isPaid;
    };
    PurchasingShop shop(false);
    int number = 0;
    // Amounts count to the nearest cent: 100.004 paid against 100.00 settles the invoice, while
    // 99.994 counts as 99.99 and leaves one cent owing, so it is not paid.
    for (const Case& c : {Case{100.00, 0, 0, 0, 10000, false},
                          Case{100.00, 10.00, 50.00, 5.00, 4500, false},
                          Case{0.1 + 0.2, 0, 0.3, 0, 0, true},          // floating noise is not a balance
                          Case{19.999999, 0, 20.00, 0, 0, true},
                          Case{100.00, 0, 100.004, 0, 0, true},
                          Case{100.00, 0, 99.994, 0, 1, false}}) {
        // All cases share one shop and their rows stay in the table, so each needs a key of its
        // own: N1-A-1, N2-A-1 and so on.
        const QString key = QStringLiteral("N%1-A-1").arg(++number);
        shop.data.insert("Creditors.DBF", {{"INVSUPCOY", key}, {"AMOUNT", c.amount}, {"TOTCREDIT", c.credit},
                                           {"AMTPAID", c.paid}, {"TOTDEBIT", c.debit}});
        const std::optional<SupplierInvoice> read = SupplierInvoices(shop.dataDir()).invoice(key);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->balanceCents(), c.balance) << c.amount << " " << c.paid;
        EXPECT_EQ(read->paid(), c.isPaid) << c.amount << " " << c.paid;
    }
}

TEST(InvoiceRecords, HeaderLinesNotesAndPaymentsOfOneInvoice)
{
    PurchasingShop shop(false);
    SupplierInvoices invoices(shop.dataDir());
    SupplierInvoice inv = invoiceOf("100", "ACME", 1);
    inv.amount = 11500;
    inv.gstAmount = 1500;
    inv.hasGst = 1;
    invoices.appendInvoice(inv);
    // A second supplier uses the same number 100. Lookups by number alone would mix the two
    // invoices.
    invoices.appendInvoice(invoiceOf("100", "BETA", 1));
    // Two lines of 57.50 with 7.50 GST each add up to the header's 115.00 and 15.00.
    for (int n = 1; n <= 2; ++n) {
        ChargeLine l;
        l.coyCode = 1;
        l.suppCode = "ACME";
        l.suppCoy = "1-ACME";
        l.invoiceNo = "100";
        // This field ties a line to its invoice. The line's own key differs from it for the second
        // line, so finding both lines below shows that the search goes by this one.
        l.invSupCoy = inv.invSupCoy;
        l.invSupLine = invoiceLineKey("100", "ACME", n);
        l.status = kChargeLineStatus;
        l.charAmt = l.totAmt = l.busAmt = 5750;
        l.gstAmt = 750;
        l.lineNo = n;
        invoices.appendLine(l);
    }
    InvoiceNote debit;
    debit.suppCode = "ACME";
    debit.invCodeCoy = inv.invSupCoy;
    debit.crDr = kDebitNote;
    // A debit note carries its amount as a negative number of cents, and the sign must survive
    // storing and reading.
    debit.crDrAmount = -1234;
    debit.coyCode = "1";
    invoices.appendNote(debit);
    shop.data.insert("JXChqDet.DBF", {{"COYCODE", 1}, {"SUPPCOY", "1-ACME"}, {"INVOICENO", "100"},
                                      {"TOT_AMT", 40.0}, {"CHEQUENO", "000123"}, {"CHQDATE", QDate(2024, 4, 1)}});
    // Same company and invoice number but another supplier: this payment must stay out of ACME's
    // list.
    shop.data.insert("JXChqDet.DBF", {{"COYCODE", 1}, {"SUPPCOY", "1-BETA"}, {"INVOICENO", "100"},
                                      {"TOT_AMT", 9.0}});

    const std::optional<SupplierInvoice> read = invoices.invoice("100-ACME-1");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->amount, 11500);
    EXPECT_EQ(read->gstAmount, 1500);
    EXPECT_EQ(shop.column("Creditors.DBF", "AMOUNT").first().toDouble(), 115.0) << "written back as dollars";
    const std::vector<ChargeLine> lines = invoices.lines("100-ACME-1");
    ASSERT_EQ(lines.size(), size_t(2));
    EXPECT_EQ(lines[1].invSupLine, "100-ACME-2");
    EXPECT_EQ(lines[1].charAmt, 5750);
    EXPECT_EQ(lines[1].status, "U");
    // BETA's invoice exists but has no lines, which gives an empty list and not an error.
    EXPECT_TRUE(invoices.lines("100-BETA-1").empty());
    const std::vector<InvoiceNote> notes = invoices.notes("100-ACME-1");
    ASSERT_EQ(notes.size(), size_t(1));
    EXPECT_EQ(notes[0].crDrAmount, -1234);
    EXPECT_FALSE(notes[0].credit());
    const std::vector<SupplierPayment> paid = invoices.payments("1-ACME", "100");
    ASSERT_EQ(paid.size(), size_t(1));
    EXPECT_EQ(paid[0].totAmt, 4000);
    // The cheque number is text, so its leading zeros are kept.
    EXPECT_EQ(paid[0].chequeNo, "000123");
}

} // namespace invoice_tables_test
