// Invoices, lines and notes: the header's running totals after each change,
// the refusals, the supplier counter and the supplier's own invoice list.
#include "data/Table.h"
#include "payables/InvoiceLedger.h"
#include "payables/PayablesReports.h"
#include "payables_fixture.h"
#include "support/SyncedDisk.h"

#include <gtest/gtest.h>

namespace invoice_ledger_test {

using namespace brindle;
using namespace brindle::payables;
using brindle::testing::PayablesShop;
using purchasing::SupplierInvoice;

struct Totals {
    qint64 amount, busAmt, gst, credit, debit;
    bool operator==(const Totals&) const = default;
};

Totals totalsOf(const QString& folder, const QString& key)
{
    const SupplierInvoice inv = *purchasing::SupplierInvoices(folder).invoice(key);
    return {inv.amount, inv.busAmt, inv.gstAmount, inv.totCredit, inv.totDebit};
}

// The sums of the stored lines: the header's totals must always equal them.
Totals sumsOfLines(const QString& folder, const QString& key)
{
    Totals t{0, 0, 0, 0, 0};
    for (const auto& l : purchasing::SupplierInvoices(folder).lines(key)) {
        t.amount += l.charAmt;
        t.busAmt += l.busAmt;
        t.gst += l.gstAmt;
    }
    for (const auto& n : purchasing::SupplierInvoices(folder).notes(key))
        (n.credit() ? t.credit : t.debit) += n.credit() ? n.crDrAmount : -n.crDrAmount;
    return t;
}

LineDraft lineOf(const char* account, LineAmounts a)
{
    return {.acctCode = account, .linkCode = "1", .narrative = "Power", .units = 1, .amounts = a, .hasGst = true};
}

TEST(HeaderTotals, MoveWithEachLineAndNoteChange)
{
    PayablesShop shop;
    InvoiceLedger ledger(shop.dataDir(), 1);
    const LedgerResult made = ledger.addInvoice({.suppCode = "ACME", .invoiceNo = "INV1", .hasGst = true});
    ASSERT_TRUE(made.ok()) << made.refusal.toStdString();
    const QString key = made.invoice->invSupCoy;
    ASSERT_EQ(key, "INV1-ACME-1");

    const LedgerResult first = ledger.addLine(key, lineOf("POWER", {11500, 11500, 1500}));
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(totalsOf(shop.dataDir(), key), (Totals{11500, 11500, 1500, 0, 0}));
    // A line with tax added stores the tax in its amounts.
    const LedgerResult second = ledger.addLine(key, lineOf("POWER", {11500, 11500, 1500}));
    EXPECT_EQ(totalsOf(shop.dataDir(), key), (Totals{23000, 23000, 3000, 0, 0}));
    EXPECT_EQ(shop.data.value("JXCrDet.DBF", second.recNo, "LINENO").toInt(), 2);
    EXPECT_EQ(shop.data.value("JXCrDet.DBF", second.recNo, "INVSUPLINE").toString(), "INV1-ACME-2");

    // Regression: changing a line with tax added took the old tax off twice.
    ASSERT_TRUE(ledger.changeLine(key, second.recNo, lineOf("POWER", {23000, 23000, 3000})).ok());
    EXPECT_EQ(totalsOf(shop.dataDir(), key), (Totals{34500, 34500, 4500, 0, 0}));
    EXPECT_EQ(totalsOf(shop.dataDir(), key), sumsOfLines(shop.dataDir(), key));

    ASSERT_TRUE(ledger.addNote(key, {.credit = true, .amount = 2000, .tax = 261}).ok());
    const LedgerResult debit = ledger.addNote(key, {.credit = false, .amount = 1150, .tax = 150});
    ASSERT_TRUE(debit.ok());
    EXPECT_EQ(shop.data.value("JXNotes.DBF", debit.recNo, "CRDRAMOUNT").toDouble(), -11.50);
    EXPECT_EQ(shop.data.value("JXNotes.DBF", debit.recNo, "BUSAMT").toDouble(), -11.50);
    EXPECT_EQ(shop.data.value("JXNotes.DBF", debit.recNo, "GSTAMT").toDouble(), -1.50);
    EXPECT_EQ(shop.data.value("JXNotes.DBF", debit.recNo, "CRDR").toString(), "DR");
    EXPECT_EQ(totalsOf(shop.dataDir(), key), (Totals{34500, 34500, 4500, 2000, 1150}));

    ASSERT_TRUE(ledger.deleteLine(key, first.recNo).ok());
    EXPECT_EQ(totalsOf(shop.dataDir(), key), (Totals{23000, 23000, 3000, 2000, 1150}));
    ASSERT_TRUE(ledger.deleteLine(key, second.recNo).ok());
    EXPECT_EQ(totalsOf(shop.dataDir(), key), (Totals{0, 0, 0, 2000, 1150})) << "back to before the lines";
    EXPECT_EQ(totalsOf(shop.dataDir(), key), sumsOfLines(shop.dataDir(), key));
    EXPECT_FALSE(ledger.deleteLine(key, second.recNo).ok()) << "a line deleted once is gone";
}

TEST(HeaderTotals, RefusedChangesWriteNothing)
{
    PayablesShop shop;
    InvoiceLedger ledger(shop.dataDir(), 1);
    const QString key = ledger.addInvoice({.suppCode = "ACME", .invoiceNo = "INV2"}).invoice->invSupCoy;
    const uint32_t line = ledger.addLine(key, lineOf("POWER", {1000, 1000, 130})).recNo;
    const Totals before = totalsOf(shop.dataDir(), key);
    const uint32_t notes = shop.data.recordCount("JXNotes.DBF");

    // Regression: a note of 0 or less was dropped without a word.
    EXPECT_EQ(ledger.addNote(key, {.credit = true, .amount = 0}).refusal, kNoteAmountPositive);
    EXPECT_EQ(ledger.addNote(key, {.credit = false, .amount = -500}).refusal, kNoteAmountPositive);
    EXPECT_EQ(ledger.addLine(key, lineOf("POWER", {0, 0, 0})).refusal, kLineAmountPositive);
    EXPECT_EQ(ledger.addLine("NOPE-ACME-1", lineOf("POWER", {100, 100, 0})).refusal, kInvoiceNotFound);
    EXPECT_EQ(shop.data.recordCount("JXNotes.DBF"), notes);

    data::Table t;
    t.open(shop.dataDir(), "Creditors.DBF");
    t.goTo(1);
    t.edit();
    t.field("GSTCALC").setInteger(1);
    t.post();
    EXPECT_EQ(ledger.addLine(key, lineOf("POWER", {100, 100, 0})).refusal, kLockedAdd);
    EXPECT_EQ(ledger.changeLine(key, line, lineOf("POWER", {100, 100, 0})).refusal, kLockedEdit);
    EXPECT_EQ(ledger.deleteLine(key, line).refusal, kLockedDelete);
    EXPECT_EQ(ledger.deleteInvoice(key).refusal, kLockedDelete);
    EXPECT_EQ(ledger.editInvoice(key, {.desc = "changed"}).refusal, kLockedEdit);
    EXPECT_EQ(totalsOf(shop.dataDir(), key), before);
    EXPECT_EQ(shop.data.recordCount("JXCrDet.DBF"), 1u);
}

TEST(InvoiceDelete, AnyAmountPaidKeepsTheInvoiceAndDeleteTakesItsNotes)
{
    struct Case {
        double paid;
        bool deleted;
    };
    // Regression: 0.40 paid rounded to 0 and the invoice went.
    for (const Case& c : {Case{0.40, false}, Case{0.60, false}, Case{0.01, false}, Case{0.0, true}}) {
        SCOPED_TRACE(c.paid);
        PayablesShop shop;
        InvoiceLedger ledger(shop.dataDir(), 1);
        const LedgerResult made = ledger.addInvoice({.suppCode = "ACME", .invoiceNo = "INV3"});
        const QString key = made.invoice->invSupCoy;
        ledger.addLine(key, lineOf("POWER", {1000, 1000, 130}));
        ledger.addNote(key, {.credit = true, .amount = 100});
        shop.data.insert("Creditors.DBF", {{"COYCODE", "1"}, {"SUPPCODE", "ACME"}, {"SUPPCOY", "1-ACME"},
                                           {"INVOICENO", "OTHER"}, {"INVSUPCOY", "OTHER-ACME-1"}});
        {
            data::Table t;
            t.open(shop.dataDir(), "Creditors.DBF");
            t.goTo(made.invoice->recNo);
            t.edit();
            t.field("AMTPAID").setFloat(c.paid);
            t.post();
        }
        const LedgerResult r = ledger.deleteInvoice(key);
        EXPECT_EQ(r.refusal, c.deleted ? QString() : kPaidDelete);
        purchasing::SupplierInvoices invoices(shop.dataDir());
        EXPECT_EQ(invoices.invoice(key).has_value(), !c.deleted);
        EXPECT_EQ(invoices.lines(key).empty(), c.deleted);
        EXPECT_EQ(invoices.notes(key).empty(), c.deleted) << "the notes go with the invoice";
        EXPECT_TRUE(invoices.invoice("OTHER-ACME-1").has_value());
    }
}

TEST(InvoiceHeaders, NumbersAreUniquePerSupplierAndEachRaisesTheCounter)
{
    PayablesShop shop;
    InvoiceLedger ledger(shop.dataDir(), 1);
    const LedgerResult a = ledger.addInvoice({.suppCode = "ACME", .invoiceNo = " 100 "});
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(a.invoice->invoiceNo, "100");
    EXPECT_EQ(a.invoice->supTrNo, "1");
    EXPECT_EQ(ledger.addInvoice({.suppCode = "ACME", .invoiceNo = "100"}).refusal, kDuplicateInvoice);
    const LedgerResult b = ledger.addInvoice({.suppCode = "ACME2", .invoiceNo = "100"});
    ASSERT_TRUE(b.ok()) << "another supplier may use the number";
    const LedgerResult c = ledger.addInvoice({.suppCode = "ACME", .invoiceNo = "101"});
    EXPECT_EQ(c.invoice->supTrNo, "2");
    data::Table s;
    s.open(shop.dataDir(), "JXSupp.DBF");
    ASSERT_TRUE(s.locate({"SUPPCOY"}, {"1-ACME"}));
    EXPECT_EQ(s.field("SUPTRNO").asString(), "2") << "a refused duplicate raises nothing";
    s.edit();
    s.field("SUPTRNO").setString("X7");
    s.post();
    const uint32_t rows = shop.data.recordCount("Creditors.DBF");
    EXPECT_TRUE(ledger.addInvoice({.suppCode = "ACME", .invoiceNo = "102"}).refusal.contains("not a whole number"));
    EXPECT_EQ(shop.data.recordCount("Creditors.DBF"), rows);
    EXPECT_TRUE(ledger.addInvoice({.suppCode = "ACME", .invoiceNo = "  "}).refusal == kEnterInvoiceNumber);
}

// Caught: an invoice and its supplier's raised counter stayed off the disk
// until another flush, so a power cut could give its transaction number to
// the next invoice.
TEST(InvoiceHeaders, AnInvoiceRecordedIsOnTheDiskWithItsCounter)
{
    PayablesShop shop;
    InvoiceLedger ledger(shop.dataDir(), 1);
    ASSERT_TRUE(ledger.addInvoice({.suppCode = "ACME", .invoiceNo = "100"}).ok());
    const QString cut = shop.data.root() + "/cut";
    {
        brindle::testing::SyncedDisk disk(shop.dataDir());
        ASSERT_TRUE(ledger.addInvoice({.suppCode = "ACME", .invoiceNo = "101"}).ok());
        disk.cutTo(cut);
    }
    EXPECT_TRUE(purchasing::SupplierInvoices(cut).invoice("101-ACME-1").has_value());
    const LedgerResult next = InvoiceLedger(cut, 1).addInvoice({.suppCode = "ACME", .invoiceNo = "102"});
    ASSERT_TRUE(next.ok()) << next.refusal.toStdString();
    EXPECT_EQ(next.invoice->supTrNo, "3");
}

// Regression: on an account 40 % private a 115.00 charge (business 69.00)
// kept an overtyped GST of 100.00: the tax was held to the whole charge.
TEST(HeaderTotals, ALinesTaxIsAtMostItsBusinessAmount)
{
    PayablesShop shop;
    InvoiceLedger ledger(shop.dataDir(), 1);
    const QString key = ledger.addInvoice({.suppCode = "ACME", .invoiceNo = "PV1"}).invoice->invSupCoy;
    for (const qint64 tax : {qint64(10000), qint64(6901)})
        EXPECT_EQ(ledger.addLine(key, lineOf("CAR", {11500, 6900, tax})).refusal, kLineTaxOutOfRange) << tax;
    EXPECT_EQ(ledger.addLine(key, lineOf("CAR", {11500, 0, 1})).refusal, kLineTaxOutOfRange) << "wholly private";
    EXPECT_EQ(shop.data.recordCount("JXCrDet.DBF"), 0u);
    ASSERT_TRUE(ledger.addLine(key, lineOf("CAR", {11500, 6900, 900})).ok());
    ASSERT_TRUE(ledger.addLine(key, lineOf("CAR", {11500, 0, 0})).ok());
    EXPECT_EQ(totalsOf(shop.dataDir(), key), (Totals{23000, 6900, 900, 0, 0}));
}

// Regression: a note's tax was stored unchecked: a credit of 11.50 with
// GST -1.50 or 20.00, a debit of -11.50 with +1.50.
TEST(HeaderTotals, ANotesTaxHasItsSignAndLiesWithinIt)
{
    PayablesShop shop;
    InvoiceLedger ledger(shop.dataDir(), 1);
    const QString key = ledger.addInvoice({.suppCode = "ACME", .invoiceNo = "NT1"}).invoice->invSupCoy;
    const struct {
        bool credit;
        qint64 tax;
        bool stored;
    } cases[] = {
        {true, -150, false}, {true, 2000, false}, {false, -150, false}, {true, 1151, false},
        {true, 0, true},     {true, 1150, true},  {false, 150, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.credit << " " << c.tax);
        const uint32_t notes = shop.data.recordCount("JXNotes.DBF");
        const LedgerResult r = ledger.addNote(key, {.credit = c.credit, .amount = 1150, .tax = c.tax});
        EXPECT_EQ(r.ok(), c.stored);
        if (!c.stored) {
            EXPECT_EQ(r.refusal, kNoteTaxOutOfRange);
            EXPECT_EQ(shop.data.recordCount("JXNotes.DBF"), notes);
            continue;
        }
        const double sign = c.credit ? 1 : -1;
        EXPECT_EQ(shop.data.value("JXNotes.DBF", r.recNo, "CRDRAMOUNT").toDouble(), sign * 11.50);
        EXPECT_EQ(shop.data.value("JXNotes.DBF", r.recNo, "GSTAMT").toDouble(), sign * double(c.tax) / 100);
    }
    EXPECT_EQ(totalsOf(shop.dataDir(), key), sumsOfLines(shop.dataDir(), key));
}

// Regression: a line's tax below 0 was stored as typed and the header's tax
// held at 0, so deleting such a line raised the header's tax on an invoice
// with no lines left.
TEST(HeaderTotals, TaxALineCannotHaveIsRefusedAndTheHeaderIsNeverClamped)
{
    PayablesShop shop;
    InvoiceLedger ledger(shop.dataDir(), 1);
    const QString key = ledger.addInvoice({.suppCode = "ACME", .invoiceNo = "TX1"}).invoice->invSupCoy;
    const uint32_t taxed = ledger.addLine(key, lineOf("POWER", {11500, 11500, 1500})).recNo;
    const Totals before = totalsOf(shop.dataDir(), key);
    for (const LineAmounts& bad : {LineAmounts{1000, 1000, -500}, LineAmounts{1000, 1000, 1001}}) {
        SCOPED_TRACE(bad.gstAmt);
        EXPECT_EQ(ledger.addLine(key, lineOf("POWER", bad)).refusal, kLineTaxOutOfRange);
        EXPECT_EQ(ledger.changeLine(key, taxed, lineOf("POWER", bad)).refusal, kLineTaxOutOfRange);
    }
    EXPECT_EQ(totalsOf(shop.dataDir(), key), before);
    EXPECT_EQ(shop.data.recordCount("JXCrDet.DBF"), 1u);

    // A refund line the accounting product stored with tax -5.00, the
    // header moved with it as that product moves it.
    const uint32_t refund = shop.data.insert(
        "JXCrDet.DBF", {{"COYCODE", 1}, {"SUPPCODE", "ACME"}, {"SUPPCOY", "1-ACME"}, {"INVSUPCOY", key},
                        {"INVOICENO", "TX1"}, {"LINENO", 2}, {"ACCTNO", "POWER"}, {"CHAR_AMT", 10.0},
                        {"TOT_AMT", 10.0}, {"BUS_AMT", 10.0}, {"GSTAMT", -5.0}});
    {
        data::Table t;
        t.open(shop.dataDir(), "Creditors.DBF");
        ASSERT_TRUE(t.locate({"INVSUPCOY"}, {key}));
        t.edit();
        t.field("AMOUNT").setFloat(125.0);
        t.field("BUSAMT").setFloat(125.0);
        t.field("GSTAMOUNT").setFloat(10.0);
        t.post();
    }
    ASSERT_EQ(totalsOf(shop.dataDir(), key), sumsOfLines(shop.dataDir(), key));
    ASSERT_TRUE(ledger.deleteLine(key, taxed).ok());
    EXPECT_EQ(totalsOf(shop.dataDir(), key), (Totals{1000, 1000, -500, 0, 0}));
    ASSERT_TRUE(ledger.deleteLine(key, refund).ok());
    EXPECT_EQ(totalsOf(shop.dataDir(), key), (Totals{0, 0, 0, 0, 0})) << "no tax on an invoice with no lines";
}

// Two invoices the accounting product recorded with keys longer than the
// lines' 20 characters: "INV-2024-0001" of WHOLESALE and of WHOLESOME
// share the cut key "INV-2024-0001-WHOLES".
struct LongKeys {
    PayablesShop shop;
    const QString sale = "INV-2024-0001-WHOLESALE-1";
    const QString some = "INV-2024-0001-WHOLESOME-1";

    LongKeys()
    {
        shop.supplier(1, "WHOLESALE", 1);
        shop.supplier(1, "WHOLESOME", 1);
        invoice("WHOLESALE", sale, 50.0, 10.0);
        invoice("WHOLESOME", some, 100.0, 0);
        shop.data.insert("JXNotes.DBF", {{"SUPPCODE", "WHOLESALE"}, {"SUPPCOY", "1-WHOLESALE"}, {"COYCODE", "1"},
                                         {"INVCODECOY", sale}, {"INVCODLINE", "INV-2024-0001"}, {"CRDR", "CR"},
                                         {"CRDRAMOUNT", 10.0}, {"BUSAMT", 10.0}, {"CRDR_DATE", QDate(2024, 3, 4)}});
    }
    void invoice(const QString& supp, const QString& key, double amount, double credit)
    {
        shop.data.insert("Creditors.DBF", {{"COYCODE", "1"}, {"INVOICENO", "INV-2024-0001"}, {"SUPPCODE", supp},
                                           {"SUPPCOY", "1-" + supp}, {"INVSUPCOY", key}, {"AMOUNT", amount},
                                           {"BUSAMT", amount}, {"TOTCREDIT", credit},
                                           {"ENTRYDATE", QDate(2024, 3, 1)}, {"DUEDATE", QDate(2024, 3, 30)}});
        shop.data.insert("JXCrDet.DBF", {{"COYCODE", 1}, {"SUPPCODE", supp}, {"SUPPCOY", "1-" + supp},
                                         {"INVSUPCOY", key.left(20)}, {"INVOICENO", "INV-2024-0001"},
                                         {"ACCTNO", "POWER"}, {"LINENO", 1}, {"CHAR_AMT", amount},
                                         {"TOT_AMT", amount}, {"BUS_AMT", amount}});
    }
    qint64 charged(const QString& key) const
    {
        qint64 sum = 0;
        for (const auto& l : purchasing::SupplierInvoices(shop.dataDir()).lines(key))
            sum += l.charAmt;
        return sum;
    }
};

// Regression: the lines and notes of such invoices were matched by the cut
// key alone: deleting one supplier's invoice deleted the other's line, and
// the payables report gave one supplier 0.00 without its credit note and
// the other 100.00.
TEST(LongInvoiceKeys, LinesAndNotesGoWithTheirOwnSupplier)
{
    LongKeys shop;
    EXPECT_EQ(shop.charged(shop.sale), 5000);
    EXPECT_EQ(shop.charged(shop.some), 10000);

    ReportChoice choice;
    choice.coyCode = 1;
    choice.to = QDate(2024, 12, 31);
    const PayablesReportData report = payablesReportData(shop.shop.dataDir(), choice);
    std::map<QString, std::pair<qint64, size_t>> bySupplier;  // charged, notes
    for (const ReportSupplier& s : report.suppliers)
        for (const ReportInvoice& i : s.invoices)
            bySupplier[s.suppCode] = {i.charged(), i.notes.size()};
    EXPECT_EQ(bySupplier["WHOLESALE"], (std::pair<qint64, size_t>{5000, 1}));
    EXPECT_EQ(bySupplier["WHOLESOME"], (std::pair<qint64, size_t>{10000, 0}));

    // a line is changed only through its own invoice
    InvoiceLedger ledger(shop.shop.dataDir(), 1);
    const uint32_t saleLine = purchasing::SupplierInvoices(shop.shop.dataDir()).lines(shop.sale).at(0).recNo;
    EXPECT_FALSE(ledger.deleteLine(shop.some, saleLine).ok());

    ASSERT_TRUE(ledger.deleteInvoice(shop.some).ok());
    EXPECT_EQ(shop.charged(shop.sale), 5000) << "the other supplier's line stays";
    EXPECT_EQ(purchasing::SupplierInvoices(shop.shop.dataDir()).notes(shop.sale).size(), 1u);
    data::Table lines;
    lines.open(shop.shop.dataDir(), "JXCrDet.DBF");
    QStringList left;
    for (lines.first(); !lines.eof(); lines.next())
        left << lines.field("SUPPCOY").asString();
    EXPECT_EQ(left, QStringList{"1-WHOLESALE"}) << "the deleted invoice's line went";
}

// Regression: LIKE %ACME% listed ACME2's invoices under ACME.
TEST(SupplierInvoiceList, ShowsTheSuppliersOwnInvoicesSorted)
{
    PayablesShop shop;
    InvoiceLedger ledger(shop.dataDir(), 1);
    ledger.addInvoice({.suppCode = "ACME", .invoiceNo = "B2", .dueDate = QDate(2024, 5, 1)});
    ledger.addInvoice({.suppCode = "ACME2", .invoiceNo = "Z9", .dueDate = QDate(2024, 4, 1)});
    ledger.addInvoice({.suppCode = "ACME", .invoiceNo = "A1", .dueDate = QDate(2024, 6, 1)});
    ledger.addInvoice({.suppCode = "ACME", .invoiceNo = "C3", .dueDate = QDate(2024, 4, 15)});
    InvoiceLedger(shop.dataDir(), 2).addInvoice({.suppCode = "ACME", .invoiceNo = "D4"});

    const auto numbers = [](const std::vector<SupplierInvoice>& list) {
        QStringList out;
        for (const SupplierInvoice& i : list)
            out << i.invoiceNo;
        return out.join(',');
    };
    EXPECT_EQ(numbers(ledger.supplierInvoices("ACME", false, true)), "C3,B2,A1");
    EXPECT_EQ(numbers(ledger.supplierInvoices("ACME", false, false)), "A1,B2,C3");
    EXPECT_EQ(numbers(ledger.supplierInvoices("ACME", true, false)), "C3,B2,A1");
    EXPECT_EQ(numbers(ledger.supplierInvoices("ACME", true, true)), "A1,B2,C3");
    EXPECT_EQ(numbers(ledger.supplierInvoices("ACME2", false, true)), "Z9");
}

} // namespace invoice_ledger_test
