/*
 * Fills the payables shop while it is being constructed, so a test can run a report as soon as the
 * object exists. Invoices, lines and notes go through InvoiceLedger, while payments are written
 * straight to the tables, as a paid total on the invoice and a separate cheque row. The CSV reader
 * hands an exported file to Python, so python3 must be installed, and gets the rows back as JSON.
 */
#pragma once
// The payables shop with invoices, lines, payments and notes that the
// report tests read, and the CSV reader they check exports with.
//
// ACME: INV1 (entered 1 March, due 30 May) 115.00 + 50.00, paid 60.00 by
// CHQ1, credit 10.00, debit 5.00; INV2 (5 March) without lines; OLD (1
// January) 30.00.  ACME2: INV9 (2 March) 20.00, paid in full.
#include "data/Table.h"
#include "payables/InvoiceLedger.h"
#include "payables_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace brindle::testing {

struct ReportShop : PayablesShop {
    ReportShop()
    {
        payables::InvoiceLedger ledger(dataDir(), 1);
        const auto invoice = [&](const char* supp, const char* no, QDate entered, QDate due) {
            return ledger.addInvoice({.suppCode = supp, .invoiceNo = no, .desc = QString("Goods ") + no,
                                      .entryDate = entered, .dueDate = due})
                .invoice->invSupCoy;
        };
        const auto line = [&](const QString& key, const char* narrative, qint64 cents) {
            // Charge and business amount are equal and the GST is 0, so an invoice's charge is the
            // plain sum of its lines' cents.
            ledger.addLine(key, {.acctCode = "POWER", .linkCode = "1", .narrative = narrative,
                                 .amounts = {cents, cents, 0}});
        };
        const QString inv1 = invoice("ACME", "INV1", QDate(2024, 3, 1), QDate(2024, 5, 30));
        line(inv1, "Power March", 11500);
        line(inv1, "Power extra", 5000);
        // The credit of 2 April is entered before the debit of 1 April, so a report that lists
        // notes by date has to turn them round.
        ledger.addNote(inv1, {.credit = true, .amount = 1000, .date = QDate(2024, 4, 2), .desc = "Overcharge"});
        ledger.addNote(inv1, {.credit = false, .amount = 500, .date = QDate(2024, 4, 1), .desc = "Late fee"});
        invoice("ACME", "INV2", QDate(2024, 3, 5), QDate(2024, 3, 25));
        line(invoice("ACME", "OLD", QDate(2024, 1, 1), QDate(2024, 3, 10)), "Old power", 3000);
        const QString inv9 = invoice("ACME2", "INV9", QDate(2024, 3, 2), QDate(2024, 3, 20));
        line(inv9, "Gas", 2000);
        // The ledger takes whole cents but this field takes units: 60.00 here is 6000 in the
        // reports. The cheque row below repeats the sum by hand, so change both together.
        setPaid(inv1, 60.00);
        setPaid(inv9, 20.00);
        data.insert("JXChqDet.DBF", {{"COYCODE", 1}, {"SUPPCODE", "ACME"}, {"SUPPCOY", "1-ACME"},
                                     {"INVOICENO", "INV1"}, {"CHEQUENO", "CHQ1"}, {"NARRATIVE", "Part payment"},
                                     {"TOT_AMT", 60.00}, {"CHQDATE", QDate(2024, 4, 10)}});
        data.insert("JXChqDet.DBF", {{"COYCODE", 1}, {"SUPPCODE", "ACME2"}, {"SUPPCOY", "1-ACME2"},
                                     {"INVOICENO", "INV9"}, {"CHEQUENO", "CHQ2"}, {"TOT_AMT", 20.00},
                                     {"CHQDATE", QDate(2024, 3, 20)}});
    }
    void setPaid(const QString& key, double paid)
    {
        data::Table t;
        t.open(dataDir(), "Creditors.DBF");
        t.setOrder("INVSUPCOY");
        // A fatal check needs a function returning void, so it could not stand in the constructor.
        // On failure it leaves setPaid before the edit.
        ASSERT_TRUE(t.seek({key}));
        t.edit();
        t.field("AMTPAID").setFloat(paid);   // as the accounting product records a payment
        t.post();
    }
};

// The CSV's rows as Python's csv module reads them.
inline QList<QStringList> csvRowsByPython(const QString& path)
{
    QProcess p;
    // utf-8-sig drops a leading byte order mark that would otherwise stick to the first cell.
    p.start("python3", {"-c", "import csv,json,sys; print(json.dumps(list(csv.reader(open(sys.argv[1], "
                              "newline='', encoding='utf-8-sig')))))",
                        path});
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QList<QStringList> rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        // Blank cells are left out, so rows compare by their texts in order, whatever columns
        // these stood in.
        QStringList cells;
        for (const QJsonValue& cell : row.toArray())
            if (!cell.toString().trimmed().isEmpty())
                cells << cell.toString().trimmed();
        rows << cells;
    }
    return rows;
}

} // namespace brindle::testing
