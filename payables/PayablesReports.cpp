/*
 * Collects a company's supplier invoices with their charge lines, notes and payments, and lays
 * them out as one of two printed reports. payablesReportData chooses the invoices first and
 * indexes them by key, so each related table can be walked once and its rows attached by lookup;
 * then it sorts them and groups them by supplier. The two report builders work from that result
 * alone, turning it into rows of text cells printed through one detail band. Callers need to look
 * at the refusal first, because a refused result holds no suppliers. Amounts stay whole cents
 * until they become text.
 */
#include "payables/PayablesReports.h"

#include "data/Table.h"
#include "payables/PayablesRows.h"
#include "pos/Money.h"
#include "report/DisplayFormat.h"
#include "report/ReportDataSource.h"
#include "report/ReportModel.h"
#include "shell/CompanyControl.h"
#include "stock/StockRecords.h"

#include <QHash>

#include <algorithm>
#include <map>
#include <memory>

namespace brindle::payables {

using data::Table;
using purchasing::ChargeLine;
using purchasing::InvoiceNote;
using purchasing::SupplierInvoice;
using purchasing::SupplierPayment;
using report::Align;
using report::Band;
using report::FontSpec;
using report::Item;

namespace {

const QString kPayablesDateFormat = QStringLiteral("dd/mm/yyyy");

// An invalid date prints as an empty cell. Midnight is added only because the formatter takes a
// date with a time.
QString payablesDateText(const QDate& d)
{
    return d.isValid() ? report::formatDateTime(QDateTime(d, QTime(0, 0)), kPayablesDateFormat) : QString();
}

// For example, 123456 cents prints as 1,234.56.
QString groupedCents(qint64 cents)
{
    return report::formatNumber(pos::Money::dollars(cents), QStringLiteral("##,##0.00"));
}

bool statusChosen(InvoiceStatus status, const SupplierInvoice& inv)
{
    // There is no default case, so a compiler can warn here when a status is added to the enum.
    switch (status) {
    case InvoiceStatus::Unpaid:
        return !inv.paid();
    case InvoiceStatus::Paid:
        return inv.paid();
    case InvoiceStatus::All:
        break;
    }
    return true;
}

// Every row of a table, read once, handed to visit.
template <class Visit>
void eachRowOf(const QString& folder, const QString& table, Visit visit)
{
    Table t;
    t.open(folder, table);
    // visit receives the open table standing on the current row, so it must copy out whatever it
    // wants to keep.
    for (t.first(); !t.eof(); t.next())
        visit(t);
}

// The sum of one cents value over rows.
template <class Rows, class Cents>
qint64 sumOfCents(const Rows& rows, Cents cents)
{
    // Adding whole cents avoids rounding drift, and an empty list sums to 0.
    qint64 sum = 0;
    for (const auto& row : rows)
        sum += cents(row);
    return sum;
}

} // namespace

// Taken from the attached lines, not from an amount on the invoice row, so an invoice without
// lines counts as 0.
qint64 ReportInvoice::charged() const
{
    return sumOfCents(lines, [](const ChargeLine& l) { return l.charAmt; });
}

// Adds up the payment rows, whereas paidValue works from the totals stored on the invoice itself.
// The two come from different tables.
qint64 ReportInvoice::paid() const
{
    return sumOfCents(payments, [](const SupplierPayment& p) { return p.totAmt; });
}

qint64 ReportInvoice::creditsDebits() const
{
    return sumOfCents(notes, [](const InvoiceNote& n) { return n.crDrAmount; });
}

qint64 ReportSupplier::charged() const
{
    return sumOfCents(invoices, [](const ReportInvoice& i) { return i.charged(); });
}

// Rests on the invoice's stored totals. Charged 10000, credit 500, paid 6000 and debit 200 give a
// paid value of 6300 and leave 3700 due.
qint64 ReportSupplier::balanceDue() const
{
    return sumOfCents(invoices, [](const ReportInvoice& i) { return i.charged() - i.paidValue(); });
}

// Rests on the payment and note rows instead. Charged 10000, payments 6000 and a debit note of
// -500 give 10000 - 5500 = 4500.
qint64 ReportSupplier::balance() const
{
    return sumOfCents(invoices, [](const ReportInvoice& i) { return i.balance(); });
}

PayablesReportData payablesReportData(const QString& dataFolder, const ReportChoice& choice,
                                      const std::function<void(int rowsRead)>& progress)
{
    int rowsRead = 0;
    // One count runs on across the invoice, line, note and payment walks. A run of fewer than 512
    // rows never calls progress.
    const auto rowRead = [&] {
        if (++rowsRead % 512 == 0 && progress)
            progress(rowsRead);
    };
    PayablesReportData out;
    out.choice = choice;
    out.busName = shell::CompanyControl(dataFolder).businessName(choice.coyCode);
    const QDate from = choice.from.value_or(QDate(1900, 1, 1));
    out.periodLine = choice.from ? QStringLiteral("Due date between : %1 and %2")
                                       .arg(payablesDateText(from), payablesDateText(choice.to))
                                 : QStringLiteral("Due date to : ") + payablesDateText(choice.to);
    const QString coy = QString::number(choice.coyCode);
    // Built in the form the invoice rows hold: company 1 and supplier ACME give "1-ACME". Empty
    // means no supplier filter.
    const QString suppCoy = choice.suppCode.isEmpty() ? QString() : coy + QLatin1Char('-') + choice.suppCode.trimmed();

    // The company's invoices, then those chosen.
    bool anyInvoice = false;
    // The two flags tell the two refusals apart. Both are set before the status and date tests, so
    // a company whose invoices all fall outside the choice gets a report without suppliers, not a
    // refusal.
    bool anyOfSupplier = false;
    std::vector<ReportInvoice> chosen;
    // The maps hold positions in chosen, not pointers, because the vector may move its elements as
    // it grows.
    QHash<QString, size_t> byLineKey;              // invoice key and supplier, as the lines hold them → chosen
    QHash<QString, size_t> byKey;                  // INVSUPCOY → chosen
    QHash<QString, size_t> byPaymentKey;           // SUPPCOY + INVOICENO → chosen
    Table h;
    h.open(dataFolder, purchasing::kInvoiceTable);
    const InvoiceListColumns columns(h);
    h.forEachEqual(QStringLiteral("COYCODE"), coy, [&](const Table& row) {
        rowRead();
        SupplierInvoice inv = columns.read(row);
        // The lookup narrows the rows; this exact test on the trimmed text decides which belong to
        // the company.
        if (inv.coyCode.trimmed() != coy)
            return;
        anyInvoice = true;
        if (!suppCoy.isEmpty() && inv.suppCoy != suppCoy)
            return;
        anyOfSupplier = true;
        // Both ends of the period are included, so an invoice entered on the closing date is
        // chosen. One without a valid entry date is left out under every choice.
        if (!statusChosen(choice.status, inv) || !inv.entryDate.isValid() || inv.entryDate < from
            || inv.entryDate > choice.to)
            return;
        // The size before push_back is the position the invoice is about to take, so the three
        // inserts must come first. They also read inv, which push_back then moves from. If a key
        // repeats, the later invoice replaces the earlier one in that map.
        byLineKey.insert(purchasing::chargeLineInvoiceKey(inv.invSupCoy, inv.suppCoy), chosen.size());
        byKey.insert(inv.invSupCoy, chosen.size());
        // The separator character keeps the parts apart: "1-AB" with "C1" and "1-A" with "BC1"
        // would otherwise give the same key. The payment walk must build its key in the same way.
        byPaymentKey.insert(inv.suppCoy + QChar(0x1f) + inv.invoiceNo, chosen.size());
        chosen.push_back({std::move(inv), {}, {}, {}});
    });
    if (!anyInvoice) {
        out.refusal = kNoCharges;
        return out;
    }
    if (!suppCoy.isEmpty() && !anyOfSupplier) {
        out.refusal = kNoChargesForSupplier;
        return out;
    }

    // The lines, notes and payments: each table walked once, reading only
    // the columns the reports print (their indexes looked up once).
    eachRowOf(dataFolder, purchasing::kChargeLineTable, [&, cols = std::optional<ColumnIndexes>()](const Table& t) mutable {
        rowRead();
        // The table is opened inside eachRowOf, so the column positions can be looked up only once
        // the first row arrives. The captured cols then keeps them for the remaining rows. The
        // numbers passed to text, cents and number are places in this list, so reordering it means
        // changing them too.
        if (!cols)
            cols = ColumnIndexes(t, {"INVSUPCOY", "NARRATIVE", "ACCTNO", "CHAR_AMT", "LINENO", "SUPPCOY"});
        // Uses the same key function as the invoice walk. Lines of invoices that were not chosen
        // stop here, before their other columns are read.
        const auto it = byLineKey.constFind(purchasing::chargeLineInvoiceKey(cols->text(t, 0), cols->text(t, 5)));
        if (it == byLineKey.cend())
            return;
        // Only the fields filled here are loaded; the rest of the line keeps its defaults.
        ChargeLine l;
        l.recNo = t.recNo();
        l.invSupCoy = cols->text(t, 0);
        l.narrative = cols->text(t, 1);
        l.acctNo = cols->text(t, 2);
        l.charAmt = cols->cents(t, 3);
        l.lineNo = cols->number(t, 4);
        chosen[*it].lines.push_back(std::move(l));
    });
    eachRowOf(dataFolder, purchasing::kNoteTable, [&](const Table& t) {
        rowRead();
        // Notes are matched on the invoice key alone, without the supplier part that the lines
        // use.
        const auto it = byKey.constFind(t.field(QStringLiteral("INVCODECOY")).asString());
        if (it != byKey.cend())
            chosen[*it].notes.push_back(purchasing::readInvoiceNote(t));
    });
    eachRowOf(dataFolder, purchasing::kPaymentTable, [&, cols = std::optional<ColumnIndexes>()](const Table& t) mutable {
        rowRead();
        if (!cols)
            cols = ColumnIndexes(t, {"SUPPCOY", "INVOICENO", "CHEQUENO", "NARRATIVE", "TOT_AMT", "CHQDATE"});
        // Payments carry no invoice key here, so supplier and invoice number together find the
        // invoice.
        const auto it = byPaymentKey.constFind(cols->text(t, 0) + QChar(0x1f) + cols->text(t, 1));
        if (it == byPaymentKey.cend())
            return;
        // As with the lines, the numbers below are places in the column list above, and fields not
        // set here keep their defaults.
        SupplierPayment p;
        p.recNo = t.recNo();
        p.suppCoy = cols->text(t, 0);
        p.invoiceNo = cols->text(t, 1);
        p.chequeNo = cols->text(t, 2);
        p.narrative = cols->text(t, 3);
        p.totAmt = cols->cents(t, 4);
        p.chqDate = cols->date(t, 5);
        chosen[*it].payments.push_back(std::move(p));
    });

    // Suppliers' names.
    QHash<QString, QString> names;
    eachRowOf(dataFolder, stock::kSupplierTable, [&](const Table& t) {
        const stock::Supplier s = stock::readSupplier(t);
        // Supplier rows of other companies are passed over. These rows are not counted towards
        // progress.
        if (s.coyNo == choice.coyCode)
            names.insert(s.suppCoy, s.busName);
    });

    // The ordered map puts suppliers in code order. The code alone is enough as a key because
    // every chosen invoice belongs to one company.
    std::map<QString, ReportSupplier> suppliers;
    for (ReportInvoice& i : chosen) {
        std::sort(i.lines.begin(), i.lines.end(),
                  [](const ChargeLine& a, const ChargeLine& b) { return a.lineNo < b.lineNo; });
        // A stable sort leaves payments with the same cheque number in table order. The numbers
        // are compared as text, so "10" comes before "9".
        std::stable_sort(i.payments.begin(), i.payments.end(),
                         [](const SupplierPayment& a, const SupplierPayment& b) { return a.chequeNo < b.chequeNo; });
        std::stable_sort(i.notes.begin(), i.notes.end(),
                         [](const InvoiceNote& a, const InvoiceNote& b) { return a.crDrDate < b.crDrDate; });
        // Creates the supplier on its first invoice and finds it again for later ones. A supplier
        // missing from the names gets an empty name but is still listed.
        ReportSupplier& s = suppliers[i.invoice.suppCode];
        s.suppCode = i.invoice.suppCode;
        s.busName = names.value(i.invoice.suppCoy);
        // The invoice is moved away here, so its lists must already be sorted and its supplier
        // fields read.
        s.invoices.push_back(std::move(i));
    }
    for (auto& [code, s] : suppliers) {
        // Done only once each supplier has all its invoices. Those entered on the same day keep
        // the order in which they were read.
        std::stable_sort(s.invoices.begin(), s.invoices.end(), [](const ReportInvoice& a, const ReportInvoice& b) {
            return a.invoice.entryDate < b.invoice.entryDate;
        });
        out.suppliers.push_back(std::move(s));
    }
    return out;
}

namespace {

// Both reports print their contents as rows of up to five cells, bold or
// not, through one detail band whose cells sit at the report's columns.
struct PayablesRows {
    // Shared ownership lets the report's detail band keep the rows after the builder's local
    // object has gone.
    std::shared_ptr<report::MemoryDataSource> source =
        std::make_shared<report::MemoryDataSource>(QStringList{"C1", "C2", "C3", "C4", "C5", "BOLD"});
    void add(const QStringList& cells, bool bold = false)
    {
        QVariantList row;
        // value gives an empty string past the end of the list, so short rows are padded to five
        // cells. Cells beyond the fifth would be dropped.
        for (int i = 0; i < 5; ++i)
            row << cells.value(i);
        row << bold;
        source->addRow(row);
    }
    void blank() { add({}); }
};

report::Report payablesA4(const QString& caption, bool landscape, const QDateTime& printTime)
{
    report::Report r;
    r.title = caption;
    r.page = report::PageSetup::of(landscape ? report::Paper::A4Landscape : report::Paper::A4Portrait);
    // The margins must be set before headings and rows are added, since both measure from the
    // printable width: 297 - 20 = 277 mm in landscape, 210 - 20 = 190 mm in portrait.
    r.page.leftMm = r.page.rightMm = r.page.topMm = r.page.bottomMm = 10;
    r.printTime = printTime;
    return r;
}

void addHeadings(report::Report& r, const QString& heading, const PayablesReportData& d, const QString& pageCaption,
                 const QString& reportCode)
{
    const double w = r.page.printableWidth();
    Band& title = r.addTitle(22);
    title.add(Item::label("heading", {0, 1, w, 7}, heading, FontSpec::arial(12, true), Align::Centre));
    title.add(Item::label("busName", {0, 9, w, 6}, d.busName, FontSpec::arial(10, true), Align::Centre));
    title.add(Item::label("period", {0, 15, w, 6}, d.periodLine, {}, Align::Centre));
    // Shares the period's line at the right-hand edge, and is left out when the report has no
    // code.
    if (!reportCode.isEmpty())
        title.add(Item::label("reportCode", {w - 30, 15, 30, 6}, reportCode, {}, Align::Right));
    Band& header = r.addPageHeader(7);
    header.add(Item::label("printedOnCaption", {0, 0, 25, 5}, QStringLiteral("Printed on :")));
    header.add(Item::computed(
        "printedOn", {25, 0, 40, 5}, [](const report::PrintContext& c) { return QVariant(c.printTime()); },
        kPayablesDateFormat));
    header.add(Item::label("pageCaption", {w - 40, 0, 20, 5}, pageCaption, {}, Align::Right));
    // Computed for each page as it prints, because the number is not known while the report is
    // being built.
    header.add(Item::computed(
        "pageNo", {w - 18, 0, 18, 5}, [](const report::PrintContext& c) { return QString::number(c.pageNumber()); },
        {}, {}, Align::Right));
}

void setRows(report::Report& r, const PayablesRows& rows, const std::vector<std::pair<double, Align>>& columns)
{
    const double w = r.page.printableWidth();
    Band& band = r.setDetail(rows.source, 5.5);
    // Each column ends 1 mm before the next begins, and the last runs to the printable edge. With
    // starts at 0 and 120 the first is 119 mm wide; a last column at 240 on a 277 mm page is 37
    // mm.
    for (size_t i = 0; i < columns.size(); ++i) {
        const double left = columns[i].first;
        const double right = i + 1 < columns.size() ? columns[i + 1].first - 1 : w;
        // The field names C1 to C5 must match the columns declared in PayablesRows.
        band.add(Item::dataField(QStringLiteral("c%1").arg(i + 1), {left, 0.25, right - left, 5},
                                 QStringLiteral("C%1").arg(i + 1), {}, {}, columns[i].second));
    }
    // Runs before each row and sets the font both ways, so a plain row does not stay bold after a
    // bold one.
    band.beforePrint = [](report::BandContext& c) {
        const bool bold = c.value(QStringLiteral("BOLD")).toBool();
        for (Item& item : c.band.items)
            item.font.bold = bold;
    };
}

// The capital form is for the heading where these words follow a full stop.
QString statusWords(InvoiceStatus s, bool capital)
{
    switch (s) {
    case InvoiceStatus::Unpaid:
        return capital ? QStringLiteral("Unpaid invoices.") : QStringLiteral("unpaid invoices.");
    case InvoiceStatus::Paid:
        return capital ? QStringLiteral("Paid invoices.") : QStringLiteral("paid invoices.");
    case InvoiceStatus::All:
        break;
    }
    return capital ? QStringLiteral("All invoices") : QStringLiteral("all invoices.");
}

} // namespace

report::Report allSuppliersReport(const PayablesReportData& d, const QDateTime& printTime)
{
    report::Report r = payablesA4(kAllSuppliersCaption, true, printTime);
    addHeadings(r, QStringLiteral("Accounts payable report - ") + statusWords(d.choice.status, false), d,
                QStringLiteral("Page No:"), QStringLiteral("JXSRptA1"));
    PayablesRows rows;
    qint64 total = 0;
    qint64 grand = 0;
    for (const ReportSupplier& s : d.suppliers) {
        rows.add({s.suppCode + QStringLiteral("  ") + s.busName}, true);
        // The column captions are ordinary rows repeated under each supplier, since the page
        // header carries none.
        rows.add({QStringLiteral("Narrative"), QStringLiteral("Due Date"), QStringLiteral(" Paid"),
                  QStringLiteral("Charged"), QStringLiteral("Balance Due")},
                 true);
        for (const ReportInvoice& i : s.invoices) {
            rows.add({QStringLiteral("Invoice : ") + i.invoice.invoiceNo + QStringLiteral("  ") + i.invoice.desc,
                      report::formatDateTime(QDateTime(i.invoice.dueDate, QTime(0, 0)), QStringLiteral("d mmmm yyyy")),
                      pos::Money::textOfCents(i.paidValue())});
            // Summary leaves out the single lines only; the invoice total below still adds them
            // all up.
            if (d.choice.details)
                for (const ChargeLine& l : i.lines)
                    rows.add({l.narrative, {}, {}, groupedCents(l.charAmt)});
            rows.add({QStringLiteral("Invoice total :"), {}, {}, groupedCents(i.charged())});
        }
        rows.add({QStringLiteral("Total this supplier :"), {}, {}, groupedCents(s.charged()),
                  pos::Money::textOfCents(s.balanceDue())},
                 true);
        rows.blank();
        // The closing row adds up the supplier totals already printed, so the two agree. With no
        // suppliers it still prints, with zero sums.
        total += s.charged();
        grand += s.balanceDue();
    }
    rows.add({QStringLiteral("Total supplier invoices this period : "), {}, {}, groupedCents(total),
              pos::Money::textOfCents(grand)},
             true);
    // Starting positions are in millimetres across the landscape page. The three money columns are
    // right-aligned so that their figures line up.
    setRows(r, rows, {{0, Align::Left}, {120, Align::Left}, {160, Align::Right}, {200, Align::Right},
                      {240, Align::Right}});
    return r;
}

report::Report selectedSupplierReport(const PayablesReportData& d, const QDateTime& printTime)
{
    report::Report r = payablesA4(kSelectedSupplierCaption, false, printTime);
    addHeadings(r, QStringLiteral("Accounts payable report - selected supplier. ") + statusWords(d.choice.status, true),
                d, QStringLiteral("Page :"), {});
    PayablesRows rows;
    qint64 supplierBalance = 0;
    // Prints whatever suppliers the data holds. Narrowing to one happens earlier, through suppCode
    // in the choice.
    for (const ReportSupplier& s : d.suppliers) {
        rows.add({QStringLiteral("Supplier"), s.suppCode, s.busName}, true);
        for (const ReportInvoice& i : s.invoices) {
            rows.add({QStringLiteral("Invoice No.  ") + i.invoice.invoiceNo, i.invoice.desc, QStringLiteral("Date due:"),
                      payablesDateText(i.invoice.dueDate)},
                     true);
            rows.add({QStringLiteral("Account Details"), QStringLiteral("Account Code"), {}, QStringLiteral("To Pay")});
            if (d.choice.details)
                for (const ChargeLine& l : i.lines)
                    rows.add({l.narrative, l.acctNo, {}, pos::Money::textOfCents(l.charAmt)});
            rows.add({QStringLiteral("Total Charged :"), {}, {}, pos::Money::textOfCents(i.charged())});
            // An invoice without payments gets no payment section, and its balance then takes
            // nothing off for them. The notes below work the same way.
            if (!i.payments.empty()) {
                rows.add({QStringLiteral("Payment Details "), QStringLiteral("Cheque No."), QStringLiteral("Narrative"),
                          QStringLiteral("Paid"), QStringLiteral("Pay Date")});
                for (const SupplierPayment& p : i.payments)
                    rows.add({{}, p.chequeNo, p.narrative, pos::Money::textOfCents(p.totAmt),
                              payablesDateText(p.chqDate)});
                rows.add({QStringLiteral("Total Paid :"), {}, {}, pos::Money::textOfCents(i.paid())});
            }
            if (!i.notes.empty()) {
                rows.add({QStringLiteral("Credits/Debits Details "), {}, {}, QStringLiteral("Amount"),
                          QStringLiteral("Entry Date")});
                for (const InvoiceNote& n : i.notes)
                    rows.add({n.desc, {}, {}, pos::Money::textOfCents(n.crDrAmount), payablesDateText(n.crDrDate)});
                rows.add({QStringLiteral("Total Credits/Debits :"), {}, {}, pos::Money::textOfCents(i.creditsDebits())});
            }
            // Follows from the totals above it: charged, less paid, less credits/debits.
            rows.add({QStringLiteral("Balance :"), {}, {}, pos::Money::textOfCents(i.balance())}, true);
            rows.blank();
        }
        // Sums the same invoice balances as printed above, so the closing figure matches them.
        supplierBalance += s.balance();
    }
    rows.add({QStringLiteral("To pay : "), {}, {}, pos::Money::textOfCents(supplierBalance)}, true);
    // Positions for the narrower portrait page, where the last column runs from 165 to 190 mm and
    // holds the dates.
    setRows(r, rows, {{0, Align::Left}, {60, Align::Left}, {95, Align::Left}, {135, Align::Right},
                      {165, Align::Right}});
    return r;
}

} // namespace brindle::payables
