/*
 * Builds two reports as report::Report objects that the caller lays out: the audit of a company's
 * stock take, counts against stock, and the value of its stock with and without G.S.T. Each report
 * runs its query once and copies the rows into memory. It hands them to the layout through a
 * MemoryDataSource, so a finished report is a snapshot that later sales or counts do not change.
 * Progress comes in two phases, first while rows are read and then while the detail band prints.
 * Page set-up, print date, page number and the second progress phase are shared by both reports.
 */
#include "purchasing/StockTakeReports.h"

#include "data/sql/Connection.h"
#include "data/sql/Query.h"
#include "pos/Money.h"
#include "purchasing/StockTake.h"
#include "shell/CompanyControl.h"

#include <memory>

namespace brindle::purchasing {

using report::Align;
using report::Band;
using report::FontSpec;
using report::Item;
using report::MemoryDataSource;
using report::PrintContext;

namespace {

const QString kReportDateFormat = QStringLiteral("dd/mm/yyyy");

// The source is shared because the report keeps using it after the function that built it has
// returned.
std::shared_ptr<MemoryDataSource> auditSource(const std::vector<AuditRow>& rows)
{
    // Values in addRow are matched to these names by position, and the detail fields and totals
    // look them up by name, so the names, the row order and the dataField calls must change
    // together. The two quantities stay numbers here, which lets the report format them as 0.00
    // and sum them.
    auto source = std::make_shared<MemoryDataSource>(QStringList{"MATCODE", "MATDESC", "NOITEMS", "STKAMOUNT"});
    for (const AuditRow& r : rows)
        source->addRow({r.matCode, r.matDesc, r.noItems, r.stkAmount});
    return source;
}

QVariant printDate(const PrintContext& c)
{
    // The print time is fixed once in a4Report, so every page carries the same date even if the
    // layout runs past midnight.
    return QVariant(c.printTime());
}

QVariant pageNumber(const PrintContext& c)
{
    return QString::number(c.pageNumber());
}

// Tells progress of each print of the detail band, the rows laid out of rows.
void tellRowsLaidOut(report::Report& r, qint64 rows, const ProgressFunction& progress)
{
    // Without a progress function the band gets no hook at all, so layout pays nothing per row.
    if (!progress)
        return;
    // The count lives on the heap because the hook outlives this call, and copies of the hook,
    // made when the report is returned or copied, must go on counting in the same place.
    auto printed = std::make_shared<qint64>(0);
    r.detail.band.beforePrint = [printed, rows, progress](report::BandContext&) {
        // Counted before telling, so the first row reports 1 and the last reports rows, which
        // tellProgress needs to recognise the last one.
        tellProgress(progress, QStringLiteral("Preparing the report"), ++*printed, rows);
    };
}

// An A4 report with 10 mm margins, titled with its preview's caption.
report::Report a4Report(const QString& title, report::Paper paper, const QDateTime& printTime)
{
    report::Report r;
    r.title = title;
    r.page = report::PageSetup::of(paper);
    // Both reports place their columns from printableWidth, so the margins must be set before that
    // is read: A4 portrait leaves 210 - 20 = 190 mm, landscape 297 - 20 = 277 mm.
    r.page.leftMm = r.page.rightMm = 10;
    r.page.topMm = r.page.bottomMm = 10;
    r.printTime = printTime;
    return r;
}

} // namespace

// Reads the company's work rows in code order into plain copies; the connection lives only for
// this call. An empty stock take gives an empty list and tells no progress.
std::vector<AuditRow> auditRows(const QString& dataFolder, int coyCode, AuditRows which,
                                const ProgressFunction& progress)
{
    data::sql::Connection db(dataFolder);
    data::sql::Query q(db);
    QStringList sql{QStringLiteral("SELECT * FROM STKTAKE"), QStringLiteral("WHERE COYCODE  =:iCoyCode")};
    // NOITEMS is the stock at the load and STKAMOUNT starts at 0, so an item not yet counted is
    // listed as a difference unless its stock was 0: loaded 5 and uncounted is listed, loaded 0
    // and uncounted is not.
    if (which == AuditRows::Differences)
        sql << QStringLiteral("AND STKAMOUNT <> NOITEMS");
    sql << QStringLiteral("ORDER BY MATCODE");
    q.setSql(sql);
    q.setParam(QStringLiteral("iCoyCode"), coyCode);
    q.open();
    std::vector<AuditRow> rows;
    const qint64 total = q.rowCount();
    for (q.first(); !q.eof(); q.next()) {
        // The row is added after this line, hence the + 1: the first row tells 1 and the last
        // tells total.
        tellProgress(progress, QStringLiteral("Reading items"), qint64(rows.size()) + 1, total);
        rows.push_back({q.field(QStringLiteral("MATCODE")).asString(), q.field(QStringLiteral("MATDESC")).asString(),
                        q.field(QStringLiteral("NOITEMS")).asFloat(), q.field(QStringLiteral("STKAMOUNT")).asFloat()});
    }
    return rows;
}

// Values one item at its buying price, in cents: 3 items at 1.25 give 375. Each row is brought to
// cents on its own, so the report's totals are the sums of the row values it prints.
StockValueRow stockValueOf(const QString& matCode, const QString& matDesc, double noItems, double matBuy,
                           double gstPercent)
{
    StockValueRow r;
    r.matCode = matCode;
    r.matDesc = matDesc;
    r.noItems = noItems;
    r.valueIncl = pos::Money::cents(noItems * matBuy);
    // A rate of 0 switches the rule off, which is also what a company without a record gets.
    const pos::GstRule gst{gstPercent != 0, gstPercent};
    // The tax is worked out from the value already in cents, not from the raw product, so it
    // belongs to the amount that is printed.
    r.gst = pos::Money::cents(gst.contentByRate(pos::Money::dollars(r.valueIncl)));
    return r;
}

std::vector<StockValueRow> stockValueRows(const QString& dataFolder, int coyCode, double gstPercent,
                                          const ProgressFunction& progress)
{
    data::sql::Connection db(dataFolder);
    data::sql::Query q(db);
    // Only items with stock above 0 are read, so negative stock neither appears nor lowers the
    // total value.
    q.setSql({QStringLiteral("SELECT * FROM MATERIALS"), QStringLiteral("WHERE COYCODE =:iCoyCode"),
              QStringLiteral("AND NOITEMS >:dNoItems"), QStringLiteral("ORDER BY MATCODE")});
    q.setParam(QStringLiteral("iCoyCode"), coyCode);
    q.setParam(QStringLiteral("dNoItems"), 0.0);
    q.open();
    std::vector<StockValueRow> rows;
    const qint64 total = q.rowCount();
    for (q.first(); !q.eof(); q.next()) {
        tellProgress(progress, QStringLiteral("Reading items"), qint64(rows.size()) + 1, total);
        rows.push_back(stockValueOf(q.field(QStringLiteral("MATCODE")).asString(),
                                    q.field(QStringLiteral("MATDESC")).asString(),
                                    q.field(QStringLiteral("NOITEMS")).asFloat(),
                                    q.field(QStringLiteral("MATBUY")).asFloat(), gstPercent));
    }
    return rows;
}

report::Report stockTakeAuditReport(const QString& dataFolder, int coyCode, AuditRows which,
                                    const QDateTime& printTime, const ProgressFunction& progress)
{
    const QString busName = shell::CompanyControl(dataFolder).businessName(coyCode);
    report::Report r = a4Report(StockTakeText::AuditCaption, report::Paper::A4Portrait, printTime);
    // The last column takes what is left of the width: 190 - 156 = 34 mm, the same as the
    // inventory column.
    const double w = r.page.printableWidth();
    const FontSpec bold = FontSpec::arial(10, true);

    Band& title = r.addTitle(18);
    title.add(Item::label("heading", {0, 1, w, 7},
                          which == AuditRows::Differences
                              ? QStringLiteral("Stock take audit report where inventory does not equal stock.")
                              : QStringLiteral("Stock take audit report - all entries."),
                          FontSpec::arial(12, true), Align::Centre));
    title.add(Item::label("busName", {0, 9, w, 6}, busName, bold, Align::Centre));

    Band& columns = r.addColumnHeader(15);
    columns.add(Item::label("printedOnCaption", {0, 0, 25, 5}, QStringLiteral("Printed on :")));
    columns.add(Item::computed("printedOn", {25, 0, 40, 5}, printDate, kReportDateFormat));
    columns.add(Item::label("pageCaption", {w - 40, 0, 20, 5}, QStringLiteral("Page No."), {}, Align::Right));
    columns.add(Item::computed("pageNo", {w - 18, 0, 18, 5}, pageNumber, {}, {}, Align::Right));
    columns.add(Item::label("colCode", {0, 7, 35, 5}, QStringLiteral("Stock Code"), bold));
    columns.add(Item::label("colDesc", {36, 7, 84, 5}, QStringLiteral("Description"), bold));
    columns.add(Item::label("colStock", {121, 7, 34, 5}, QStringLiteral("Inventory Total"), bold, Align::Right));
    columns.add(Item::label("colCount", {156, 7, w - 156, 5}, QStringLiteral("Stock Take Total"), bold,
                            Align::Right));
    columns.add(Item::line("colRule", {0, 13}, {w, 13}, 0.3));

    // The rows are read before the detail is set up because their number is the total for the
    // layout progress.
    const std::vector<AuditRow> rows = auditRows(dataFolder, coyCode, which, progress);
    r.setDetail(auditSource(rows), 6);
    tellRowsLaidOut(r, qint64(rows.size()), progress);
    Band& row = r.detail.band;
    row.add(Item::dataField("matCode", {0, 0.5, 35, 5}, "MATCODE"));
    row.add(Item::dataField("matDesc", {36, 0.5, 84, 5}, "MATDESC"));
    row.add(Item::dataField("noItems", {121, 0.5, 34, 5}, "NOITEMS", "0.00", {}, Align::Right));
    row.add(Item::dataField("stkAmount", {156, 0.5, w - 156, 5}, "STKAMOUNT", "0.00", {}, Align::Right));
    // The report sums these two fields while it prints the detail; the summary fetches each sum by
    // the name given here, so the names must match those passed to c.total.
    r.detail.totals.push_back({"stockTotal", "NOITEMS", {}, {}});
    r.detail.totals.push_back({"countTotal", "STKAMOUNT", {}, {}});

    Band& summary = r.addSummary(10);
    summary.add(Item::line("totalRule", {121, 1}, {w, 1}, 0.3));
    summary.add(Item::label("totalsCaption", {80, 3, 40, 5}, QStringLiteral("Totals :"), bold, Align::Right));
    summary.add(Item::computed(
        "stockTotal", {121, 3, 34, 5}, [](const PrintContext& c) { return c.total("stockTotal"); }, "0.00", bold,
        Align::Right));
    summary.add(Item::computed(
        "countTotal", {156, 3, w - 156, 5}, [](const PrintContext& c) { return c.total("countTotal"); }, "0.00",
        bold, Align::Right));
    return r;
}

report::Report stockValueReport(const QString& dataFolder, int coyCode, const QDateTime& printTime,
                                const ProgressFunction& progress)
{
    const shell::CompanyControl control(dataFolder);
    // A company without a record still gets its report, with an empty name in the heading and a
    // G.S.T. rate of 0.
    const std::optional<shell::CompanyRecord> company = control.company(coyCode);
    const QString busName = company ? company->busName : QString();
    const std::vector<StockValueRow> rows =
        stockValueRows(dataFolder, coyCode, company ? company->gstPercent : 0, progress);
    // Kept in whole cents, so adding many rows brings no floating-point drift.
    qint64 totalIncl = 0;
    qint64 totalExcl = 0;
    auto source = std::make_shared<MemoryDataSource>(
        QStringList{"MATCODE", "MATDESC", "NOITEMS", "VALUEINCL", "VALUEEXCL"});
    for (const StockValueRow& v : rows) {
        // The values go in as finished text, so their detail fields carry no number format and the
        // report cannot sum them as it does in the audit; the totals are added up in this loop
        // instead.
        source->addRow({v.matCode, v.matDesc, v.noItems, pos::Money::textOfCents(v.valueIncl),
                        pos::Money::textOfCents(v.valueExcl())});
        totalIncl += v.valueIncl;
        totalExcl += v.valueExcl();
    }

    report::Report r = a4Report(StockTakeText::ReviewCaption, report::Paper::A4Landscape, printTime);
    const double w = r.page.printableWidth();
    const FontSpec bold = FontSpec::arial(10, true);

    Band& header = r.addPageHeader(7);
    header.add(Item::label("printedOnCaption", {0, 0, 25, 5}, QStringLiteral("Printed on : ")));
    header.add(Item::computed("printedOn", {25, 0, 40, 5}, printDate, kReportDateFormat));
    header.add(Item::label("pageCaption", {w - 35, 0, 15, 5}, QStringLiteral("Page :"), {}, Align::Right));
    header.add(Item::computed("pageNo", {w - 18, 0, 18, 5}, pageNumber, {}, {}, Align::Right));

    Band& title = r.addTitle(10);
    title.add(Item::label("heading", {0, 1, w, 7}, QStringLiteral("Stock value report. For:  ") + busName,
                          FontSpec::arial(12, true), Align::Centre));

    Band& columns = r.addColumnHeader(9);
    columns.add(Item::label("colCode", {0, 1, 45, 5}, QStringLiteral("Stock Code"), bold));
    columns.add(Item::label("colDesc", {46, 1, 110, 5}, QStringLiteral("Description"), bold));
    columns.add(Item::label("colStock", {157, 1, 30, 5}, QStringLiteral("In Stock"), bold, Align::Right));
    columns.add(Item::label("colIncl", {188, 1, 40, 5}, QStringLiteral("Value (incl G.S.T.)"), bold, Align::Right));
    // Landscape leaves 277 - 229 = 48 mm for this last column.
    columns.add(Item::label("colExcl", {229, 1, w - 229, 5}, QStringLiteral("Value (excl G.S.T.)"), bold,
                            Align::Right));
    columns.add(Item::line("colRule", {0, 7.5}, {w, 7.5}, 0.3));

    r.setDetail(source, 6);
    tellRowsLaidOut(r, qint64(rows.size()), progress);
    Band& row = r.detail.band;
    row.add(Item::dataField("matCode", {0, 0.5, 45, 5}, "MATCODE"));
    row.add(Item::dataField("matDesc", {46, 0.5, 110, 5}, "MATDESC"));
    row.add(Item::dataField("noItems", {157, 0.5, 30, 5}, "NOITEMS", "0.00", {}, Align::Right));
    row.add(Item::dataField("valueIncl", {188, 0.5, 40, 5}, "VALUEINCL", {}, {}, Align::Right));
    row.add(Item::dataField("valueExcl", {229, 0.5, w - 229, 5}, "VALUEEXCL", {}, {}, Align::Right));

    Band& summary = r.addSummary(10);
    summary.add(Item::line("totalRule", {188, 1}, {w, 1}, 0.3));
    summary.add(Item::label("totalCaption", {140, 3, 45, 5}, QStringLiteral("Total value :"), bold, Align::Right));
    // Plain labels suffice here because both totals are known before the layout starts.
    summary.add(Item::label("totalIncl", {188, 3, 40, 5}, pos::Money::textOfCents(totalIncl), bold, Align::Right));
    summary.add(Item::label("totalExcl", {229, 3, w - 229, 5}, pos::Money::textOfCents(totalExcl), bold,
                            Align::Right));
    return r;
}

} // namespace brindle::purchasing
