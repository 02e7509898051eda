/*
 * Builds two stock reports, how long ordered items took to sell and which batches expire in a date
 * range, each in two steps: a reader fills a plain data struct from the database, and a layout
 * function turns that struct into pages without touching the database again. The turnover reader
 * collects the order lines first, then the stock and sales of each distinct code, and only then
 * works out the days for each line. The expiry reader gathers batches by code and attaches them to
 * the company's items. Row order matters throughout, since the day figures and the order headings
 * depend on how the statements sort.
 */
#include "endofday/StockTurnReports.h"

#include "data/sql/Connection.h"
#include "data/sql/Query.h"
#include "endofday/DayTotals.h"
#include "endofday/ItemSalesReports.h"
#include "endofday/PeriodLines.h"
#include "endofday/ReportDialogs.h"
#include "endofday/ReportFrame.h"
#include "platform/Clock.h"
#include "report/ReportDataSource.h"
#include "report/ReportLayout.h"
#include "report/ReportModel.h"
#include "shell/CompanyControl.h"

#include <cmath>
#include <map>
#include <memory>

namespace brindle::endofday {

namespace {

// Height of one text line, in the page's own unit: the page is 210 by 297, so millimetres. Both
// layouts size their bands and place their items as multiples of it.
constexpr double kTurnLine = 5.0;

// Whole days as the report's "0" mask prints them (halves away from zero).
QString wholeDaysText(double days)
{
    // Rounding a small negative such as -0.3 gives negative zero, which would print as "-0"; the
    // comparison with 0 swaps it for a plain 0. An average of 2.5 prints as "3".
    const double r = std::round(days);
    return QString::number(r == 0 ? 0.0 : r, 'f', 0);
}

// Gives the weekday and the full date, such as "Monday 04 March 2024"; an invalid date gives an
// empty text, so its cell stays blank.
QString weekdayDateText(const QDate& day)
{
    return day.isValid() ? day.toString(QStringLiteral("dddd dd MMMM yyyy")) : QString();
}

} // namespace

// Turns sale dates into days since the order. The dates must be in ascending order, because the
// shortest and longest are simply taken from the first and last. Ordered on the 1st with sales on
// the 4th, 4th and 10th: the days are 3, 3 and 9, so shortest 3, longest 9 and average 15 / 3 = 5.
TurnDays turnDays(const QDate& orderDate, const std::vector<QDate>& saleDays)
{
    TurnDays t;
    // Without sales there is no first or last date to read and the average would divide by zero,
    // so the default figures go back unchanged.
    if (saleDays.empty())
        return t;
    double sum = 0;
    // Each entry counts once, so a day with several sales lines weighs more in the average than a
    // day with one.
    for (const QDate& d : saleDays)
        sum += double(orderDate.daysTo(d));
    t.shortest = double(orderDate.daysTo(saleDays.front()));
    t.longest = double(orderDate.daysTo(saleDays.back()));
    t.average = sum / double(saleDays.size());
    return t;
}

// Tells whether the company has an order dated in the period, both ends included. Order lines are
// not looked at, so a true answer does not promise that readStockTurn returns lines.
bool stockOrdersInPeriod(data::sql::Connection& db, int coyCode, const QDate& from, const QDate& to)
{
    data::sql::Query q(db);
    openStatement(q, {QStringLiteral("orders"),
                      {QStringLiteral("SELECT ORDCOYNO FROM STKORDER"), QStringLiteral("WHERE COYCODE =:sCoyCode"),
                       QStringLiteral("AND (ORDDATE BETWEEN :BegDate AND :EndDate)")},
                      {{QStringLiteral("sCoyCode"), QString::number(coyCode)},
                       {QStringLiteral("BegDate"), reportDate(from)},
                       {QStringLiteral("EndDate"), reportDate(to)}}});
    return !q.eof();
}

// Reads in two passes: the first gathers figures for each distinct code, the second gives every
// order line its own days, because the same code may stand on orders of different dates.
StockTurnData readStockTurn(data::sql::Connection& db, const QString& dataFolder, int coyCode, const QDate& from,
                            const QDate& to)
{
    StockTurnData d;
    d.busName = shell::CompanyControl(dataFolder).businessName(coyCode);
    d.from = from;
    d.to = to;
    d.printed = platform::appClock().now();
    // This query serves the order lines and afterwards the stock look-ups, so it is closed after
    // each use before the next statement opens on it. The order lines are therefore copied into
    // d.lines first. The company code is bound as text for STKORDER but as a number for ORDDETAIL.
    data::sql::Query q(db);
    // The lines of the company's orders dated in the period, each order's
    // lines together.
    openStatement(q, {QStringLiteral("orderLines"),
                      {QStringLiteral("SELECT O.ORDERNO, O.ORDDATE, D.STOCKNO, D.LINEDESC FROM STKORDER O, ORDDETAIL D"),
                       QStringLiteral("WHERE O.COYCODE =:sCoyCode"), QStringLiteral("AND D.COYCODE =:iCoyCode"),
                       QStringLiteral("AND D.ORDNUM = O.ORDERNO"),
                       QStringLiteral("AND (O.ORDDATE BETWEEN :BegDate AND :EndDate)"),
                       QStringLiteral("ORDER BY O.ORDDATE, O.ORDERNO, D.ORDLINENUM")},
                      {{QStringLiteral("sCoyCode"), QString::number(coyCode)},
                       {QStringLiteral("iCoyCode"), coyCode},
                       {QStringLiteral("BegDate"), reportDate(from)},
                       {QStringLiteral("EndDate"), reportDate(to)}}});
    for (q.first(); !q.eof(); q.next()) {
        StockTurnLine l;
        l.orderNo = q.field(QStringLiteral("ORDERNO")).asString().trimmed();
        l.orderDate = q.field(QStringLiteral("ORDDATE")).asDate();
        l.stockNo = q.field(QStringLiteral("STOCKNO")).asString().trimmed();
        l.lineDesc = q.field(QStringLiteral("LINEDESC")).asString().trimmed();
        d.lines.push_back(l);
    }
    q.close();

    // Each code's figures are read once, however many lines name it.
    struct CodeFigures {
        // Stays empty when the code has no MATERIALS row, which keeps an unknown item apart from
        // one whose stock is 0.
        std::optional<double> inStock;
        double sold = 0;
        std::vector<QDate> saleDays;   // from the period's first day, in date order
    };
    std::map<QString, CodeFigures> figures;
    // One query per statement, so each stays prepared from code to code.
    data::sql::Query sales(db);
    // Built once ahead of the loop and asked for every sales line of every code.
    const UnpaidDockets unpaid(dataFolder, headerTableOf(QStringLiteral("SalesDet.dbf")), coyCode);
    for (const StockTurnLine& l : d.lines) {
        // A code already in the map was read for an earlier line, so its statements are not run
        // again.
        if (figures.count(l.stockNo))
            continue;
        CodeFigures f;
        openStatement(q, {QStringLiteral("stock"),
                          {QStringLiteral("SELECT NOITEMS FROM MATERIALS"), QStringLiteral("WHERE COYCODE =:iCoyCode"),
                           QStringLiteral("AND MATCODE =:sMatCode")},
                          {{QStringLiteral("iCoyCode"), coyCode}, {QStringLiteral("sMatCode"), l.stockNo}}});
        if (!q.eof())
            f.inStock = q.field(QStringLiteral("NOITEMS")).asFloat();
        q.close();
        // The sales start at the period's first day but have no end date, so stock ordered late in
        // the period still shows what was sold after it. The date order is what turnDays later
        // relies on.
        openStatement(sales, {QStringLiteral("sales"),
                          {QStringLiteral("SELECT SLIPNO, NOITEMS, NETPRICE, PACKID, PACKITEMS, SALEDATE FROM SALESDET"),
                           QStringLiteral("WHERE COYCODE =:iCoyCode"), QStringLiteral("AND MATCODE =:sMatCode"),
                           QStringLiteral("AND SALEDATE >=:BegDate"), QStringLiteral("ORDER BY SALEDATE")},
                          {{QStringLiteral("iCoyCode"), coyCode},
                           {QStringLiteral("sMatCode"), l.stockNo},
                           {QStringLiteral("BegDate"), reportDate(from)}}});
        for (sales.first(); !sales.eof(); sales.next()) {
            // A line of an unpaid docket adds neither to the quantity nor to the sale dates.
            if (unpaid.contains(sales.field(QStringLiteral("SLIPNO")).asFloat()))
                continue;
            // Items by the quantity rule: a refund line's are taken off.
            f.sold += signedQuantity(sales.field(QStringLiteral("NETPRICE")).asFloat(),
                                     sales.field(QStringLiteral("NOITEMS")).asFloat(),
                                     sales.field(QStringLiteral("PACKID")).asString(),
                                     sales.field(QStringLiteral("PACKITEMS")).asFloat());
            // One date per sales line, whatever its quantity, so the average time is taken over
            // lines and not over items.
            f.saleDays.push_back(sales.field(QStringLiteral("SALEDATE")).asDate());
        }
        sales.close();
        figures.emplace(l.stockNo, std::move(f));
    }
    for (StockTurnLine& l : d.lines) {
        // Cannot fail to find the code: the loop above stored an entry for every line's stock
        // number, even one without stock row or sales.
        const CodeFigures& f = figures.at(l.stockNo);
        l.inStock = f.inStock;
        // The quantity covers sales from the period's first day, not from this order's date, so
        // two lines for one code show the same number sold.
        l.sold = f.sold;
        // Keeps only sales on or after this line's order date, still in date order. With sales on
        // the 4th and 10th, an order of the 1st gets 3 and 9 days, while an order of the 8th for
        // the same code gets only 2.
        std::vector<QDate> sinceOrder;
        for (const QDate& day : f.saleDays)
            if (day >= l.orderDate)
                sinceOrder.push_back(day);
        l.days = turnDays(l.orderDate, sinceOrder);
    }
    return d;
}

// Prints each order line over two text lines, the item on the first and its figures on the second,
// under a heading for its order.
report::PageList layOutStockTurn(const StockTurnData& d)
{
    using namespace report;
    Report r;
    r.title = QString::fromUtf8(reportDialog(QStringLiteral("TStockTurnoverForm")).reportTitle);
    r.page = PageSetup::custom(210, 297, 12.7, 12.7, 12.7, 12.7);
    r.printTime = d.printed;
    const double w = r.page.printableWidth();
    const FontSpec plain = FontSpec::arial(9);
    const FontSpec bold = FontSpec::arial(9, true);

    Band& header = r.addPageHeader(kTurnLine);
    header.add(Item::label(QStringLiteral("printedOn"), {0, 0, w, kTurnLine},
                           QStringLiteral("Printed on : ") + reportShortDateText(d.printed.date()), plain));
    Band& title = r.addTitle(kTurnLine * 3);
    title.add(Item::label(QStringLiteral("busName"), {0, 0, w, kTurnLine * 1.4}, d.busName, FontSpec::arial(12, true),
                          Align::Centre));
    title.add(Item::label(QStringLiteral("period"), {0, kTurnLine * 1.6, w, kTurnLine},
                          QStringLiteral("Stock turn for items stocked between  ") + reportShortDateText(d.from)
                              + QStringLiteral(" and ") + reportShortDateText(d.to) + QLatin1Char('.'),
                          FontSpec::arial(10), Align::Centre));

    // Columns: the item across the left, the figures to the right.
    const double soldX = 96, shortX = 126, avgX = 146, longX = 166, numW = 18;
    Band& heads = r.addColumnHeader(kTurnLine * 2.2);
    heads.add(Item::label(QStringLiteral("colItem"), {0, kTurnLine, 90, kTurnLine}, QStringLiteral("Item"), bold));
    heads.add(Item::label(QStringLiteral("colSold"), {soldX, kTurnLine, 24, kTurnLine}, QStringLiteral("No. Sold"), bold,
                          Align::Right));
    // Spans the three day columns, from 126 to 184, and sits one line above their own captions.
    heads.add(Item::label(QStringLiteral("colTime"), {shortX, 0, longX + numW - shortX, kTurnLine},
                          QStringLiteral("Time stocked"), bold, Align::Centre));
    heads.add(Item::label(QStringLiteral("colShortest"), {shortX, kTurnLine, numW, kTurnLine},
                          QStringLiteral("Shortest"), bold, Align::Right));
    heads.add(Item::label(QStringLiteral("colAverage"), {avgX, kTurnLine, numW, kTurnLine}, QStringLiteral("Average"),
                          bold, Align::Right));
    heads.add(Item::label(QStringLiteral("colLongest"), {longX, kTurnLine, numW, kTurnLine}, QStringLiteral("Longest"),
                          bold, Align::Right));

    // Cells are filled by position, so each row added below must follow this column order. Amounts
    // and days are already formatted as text here.
    auto rows = std::make_shared<MemoryDataSource>(
        QStringList{"ORDER", "INSTOCK", "STOCKNO", "LINEDESC", "SOLD", "SHORTEST", "AVERAGE", "LONGEST"});
    // A line whose code has no stock figure shows StockTurnText::InStock alone instead of the
    // caption with an amount.
    for (const StockTurnLine& l : d.lines)
        rows->addRow({l.orderNo, l.inStock ? QStringLiteral("In stock : ") + reportAmount(*l.inStock)
                                           : StockTurnText::InStock,
                      l.stockNo, l.lineDesc, reportAmount(l.sold), wholeDaysText(l.days.shortest),
                      wholeDaysText(l.days.average), wholeDaysText(l.days.longest)});
    Band& line = r.setDetail(rows, kTurnLine * 2.2);
    line.name = QStringLiteral("orderLine");
    line.add(Item::dataField(QStringLiteral("inStock"), {0, 0, 34, kTurnLine}, QStringLiteral("INSTOCK"), {}, plain));
    line.add(Item::dataField(QStringLiteral("stockNo"), {36, 0, 40, kTurnLine}, QStringLiteral("STOCKNO"), {}, bold));
    line.add(Item::dataField(QStringLiteral("lineDesc"), {78, 0, w - 78, kTurnLine}, QStringLiteral("LINEDESC"), {},
                             plain));
    // The x positions and widths repeat those of the headings, so that the right-aligned figures
    // line up under their captions.
    const struct {
        const char* field;
        double x, width;
    } figureColumns[] = {{"SOLD", soldX, 24}, {"SHORTEST", shortX, numW}, {"AVERAGE", avgX, numW},
                         {"LONGEST", longX, numW}};
    for (const auto& c : figureColumns)
        line.add(Item::dataField(QString::fromLatin1(c.field).toLower(), {c.x, kTurnLine, c.width, kTurnLine},
                                 QString::fromLatin1(c.field), {}, plain, Align::Right));

    // Grouping by order number needs an order's lines next to each other, which the reader's ORDER
    // BY provides; other sorting could split an order under several headings.
    Group& order = r.detail.addGroup(QStringLiteral("order"), QStringLiteral("ORDER"));
    Band heading(QStringLiteral("orderHeading"), BandKind::GroupHeader, kTurnLine * 1.4);
    heading.add(Item::label(QStringLiteral("orderCaption"), {0, kTurnLine * 0.3, 30, kTurnLine},
                            StockTurnText::OrderHeading, bold));
    heading.add(Item::dataField(QStringLiteral("orderNo"), {32, kTurnLine * 0.3, 60, kTurnLine}, QStringLiteral("ORDER"),
                                {}, bold));
    // The band is moved into the group, so its items have to be added before this point.
    order.header = std::move(heading);

    addPageNumberFooter(r, plain, kTurnLine, QStringLiteral("Page : "));
    return layoutReport(r);
}

// Starts from the batches and then walks the items, so only items with at least one batch expiring
// in the range are reported, in the order the item statement returns them.
StockExpiryData readStockExpiry(data::sql::Connection& db, const QString& dataFolder, int coyCode, const QDate& from,
                                const QDate& to)
{
    StockExpiryData d;
    d.busName = shell::CompanyControl(dataFolder).businessName(coyCode);
    d.from = from;
    d.to = to;
    data::sql::Query q(db);
    // The company's batches expiring in the range, by item code: read in one
    // pass rather than once per item; an order line whose code is no item of
    // the company is never reported.
    std::map<QString, std::vector<ExpiringBatch>> batches;
    // Both ends of the range are included, and sorting by expiry date leaves each item's batches
    // earliest first.
    openStatement(q, {QStringLiteral("expiring"),
                      {QStringLiteral("SELECT STOCKNO, BATCHID, MANDATE, EXPDATE FROM ORDDETAIL"),
                       QStringLiteral("WHERE COYCODE =:iCoyCode"),
                       QStringLiteral("AND (EXPDATE BETWEEN :dtStart AND :dtStop)"), QStringLiteral("ORDER BY EXPDATE")},
                      {{QStringLiteral("iCoyCode"), coyCode},
                       {QStringLiteral("dtStart"), reportDate(from)},
                       {QStringLiteral("dtStop"), reportDate(to)}}});
    for (q.first(); !q.eof(); q.next())
        batches[q.field(QStringLiteral("STOCKNO")).asString().trimmed()].push_back(
            {q.field(QStringLiteral("BATCHID")).asString().trimmed(), q.field(QStringLiteral("MANDATE")).asDate(),
             q.field(QStringLiteral("EXPDATE")).asDate()});
    q.close();
    openStatement(q, {QStringLiteral("items"),
                      {QStringLiteral("SELECT MATCODE, MATDESC, ITEMSTOCK, NOITEMS FROM MATERIALS"),
                       QStringLiteral("WHERE COYCODE =:iCoyCode")},
                      {{QStringLiteral("iCoyCode"), coyCode}}});
    for (q.first(); !q.eof(); q.next()) {
        // Set before the batches are checked: a company with items but nothing expiring still gets
        // a report with its title and headings, while one without items gets no pages.
        d.companyHasItems = true;
        const QString code = q.field(QStringLiteral("MATCODE")).asString().trimmed();
        const auto found = batches.find(code);
        if (found == batches.end())
            continue;
        ExpiringItem item;
        item.matCode = code;
        item.matDesc = q.field(QStringLiteral("MATDESC")).asString().trimmed();
        item.itemStock = q.field(QStringLiteral("ITEMSTOCK")).asFloat();
        item.noItems = q.field(QStringLiteral("NOITEMS")).asFloat();
        // Copied rather than moved, so the map keeps its list should another row carry the same
        // code.
        item.batches = found->second;
        d.items.push_back(std::move(item));
    }
    return d;
}

report::PageList layOutStockExpiry(const StockExpiryData& d)
{
    using namespace report;
    if (!d.companyHasItems)
        return {};
    Report r;
    r.title = QString::fromUtf8(reportDialog(QStringLiteral("TStockReplaceDiaForm")).reportTitle);
    r.page = PageSetup::custom(210, 297, 12.7, 12.7, 12.7, 12.7);
    const double w = r.page.printableWidth();
    const FontSpec plain = FontSpec::arial(9);
    const FontSpec bold = FontSpec::arial(9, true);

    Band& title = r.addTitle(kTurnLine * 3);
    title.add(Item::label(QStringLiteral("title"), {0, 0, w, kTurnLine * 1.4},
                          QStringLiteral("Stock expiry report for:  ") + d.busName, FontSpec::arial(12, true),
                          Align::Centre));
    title.add(Item::label(QStringLiteral("period"), {0, kTurnLine * 1.6, w, kTurnLine},
                          QStringLiteral("Stock expiring between :  ") + reportShortDateText(d.from)
                              + QStringLiteral(" and ") + reportShortDateText(d.to),
                          FontSpec::arial(10), Align::Centre));
    Band& heads = r.addColumnHeader(kTurnLine * 1.4);
    // Captions, fields and alignments all come from this table; the item fields further down use
    // it by index, so itemFields must keep the same order.
    const struct {
        const char* caption;
        double x, width;
        Align align;
    } columns[] = {{"Stock code", 0, 36, Align::Left},
                   {"Description", 38, 96, Align::Left},
                   {"On order", 136, 22, Align::Right},
                   {"In stock", 162, 22, Align::Right}};
    for (const auto& c : columns)
        heads.add(Item::label(QStringLiteral("col") + QString::fromLatin1(c.caption).remove(QLatin1Char(' ')),
                              {c.x, 0, c.width, kTurnLine}, QString::fromLatin1(c.caption), bold, c.align));

    // IDX is never printed. It carries the item's place in d.items, through which the batch band
    // finds the right batches.
    auto items = std::make_shared<MemoryDataSource>(QStringList{"IDX", "MATCODE", "MATDESC", "ITEMSTOCK", "NOITEMS"});
    for (size_t i = 0; i < d.items.size(); ++i) {
        const ExpiringItem& it = d.items[i];
        items->addRow({int(i), it.matCode, it.matDesc, reportAmount(it.itemStock), reportAmount(it.noItems)});
    }
    // Leaves room for the item's own line and, from 1.2 lines down, the batch captions, which
    // therefore repeat under every item.
    Band& item = r.setDetail(items, kTurnLine * 2.4);
    item.name = QStringLiteral("item");
    const char* itemFields[] = {"MATCODE", "MATDESC", "ITEMSTOCK", "NOITEMS"};
    for (int i = 0; i < 4; ++i)
        item.add(Item::dataField(QString::fromLatin1(itemFields[i]).toLower(),
                                 {columns[i].x, 0, columns[i].width, kTurnLine}, QString::fromLatin1(itemFields[i]), {},
                                 i == 0 ? bold : plain, columns[i].align));
    // Shared by the batch captions and the batch fields. The fields' widths stay short of the next
    // column: 10 + 48 = 58 before 60, and 60 + 58 = 118 before 120.
    const double batchX[] = {10, 60, 120};
    const char* batchCaptions[] = {"Batch id", "Manufactured date", "Expiry date"};
    for (int i = 0; i < 3; ++i)
        item.add(Item::label(QStringLiteral("batchHead%1").arg(i), {batchX[i], kTurnLine * 1.2, 56, kTurnLine},
                             QString::fromLatin1(batchCaptions[i]), bold));

    auto rows = std::make_shared<MemoryDataSource>(QStringList{"BATCHID", "MANDATE", "EXPDATE"});
    DataBand& batch = r.detail.addSubDetail(QStringLiteral("batch"), rows, kTurnLine);
    // One batch source serves all items: before the band opens for an item, the source is emptied
    // and refilled from that item's list. Without the clearing, earlier items' batches would print
    // again. The callback holds d by reference, which holds good because the layout runs before
    // this function returns.
    batch.beforeOpen = [&d, items, rows](PrintContext& c) {
        rows->clear();
        for (const ExpiringBatch& b : d.items[size_t(c.value(*items, QStringLiteral("IDX")).toInt())].batches)
            rows->addRow({b.batchId, weekdayDateText(b.manDate), weekdayDateText(b.expDate)});
    };
    const char* batchFields[] = {"BATCHID", "MANDATE", "EXPDATE"};
    for (int i = 0; i < 3; ++i)
        batch.band.add(Item::dataField(QString::fromLatin1(batchFields[i]).toLower(),
                                       {batchX[i], 0, i == 0 ? 48.0 : 58.0, kTurnLine}, QString::fromLatin1(batchFields[i]),
                                       {}, plain));
    return layoutReport(r);
}

} // namespace brindle::endofday
