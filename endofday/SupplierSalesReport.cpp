/*
 * Reads one supplier's sales from the database and lays them out as a paged report.
 * readSupplierSales finds the supplier, then its stock items, then runs one sales query per item,
 * adding up item and supplier totals as the rows come in. layOutSupplierSales takes its figures
 * from the filled SupplierSalesData alone, using one band for the item and two sub-bands whose
 * rows are replaced for each item. The reader therefore has to run first, and the layout adds up
 * nothing itself.
 */
#include "endofday/SupplierSalesReport.h"

#include "data/sql/Connection.h"
#include "data/sql/Query.h"
#include "endofday/ItemSalesReports.h"
#include "endofday/PeriodLines.h"
#include "endofday/ReportDialogs.h"
#include "endofday/ReportFrame.h"
#include "platform/Clock.h"
#include "pos/SaleRecords.h"
#include "report/ReportDataSource.h"
#include "report/ReportLayout.h"
#include "report/ReportModel.h"
#include "shell/CompanyControl.h"

#include <memory>

namespace brindle::endofday {

namespace {

// Run once per item by readSupplierSales. The last day is always a condition, the first day only
// when one was chosen; both comparisons include the bound itself.
DayStatement supplierItemSalesStatement(int coyCode, const QString& matCode, const SupplierSalesChoice& c)
{
    DayStatement s{QStringLiteral("sales"),
                   {QStringLiteral("SELECT * FROM SALESDET"), QStringLiteral("WHERE COYCODE =:iCoyCode"),
                    QStringLiteral("AND MATCODE =:sMatCode"), QStringLiteral("AND SALEDATE <=:EndDate")},
                   {{QStringLiteral("iCoyCode"), coyCode},
                    {QStringLiteral("sMatCode"), matCode},
                    {QStringLiteral("EndDate"), reportDate(c.upTo)}}};
    // Condition and parameter are added together, so the text never names a parameter that has no
    // value, nor the reverse.
    if (c.from) {
        s.lines << QStringLiteral("AND SALEDATE >=:StartDate");
        s.params.emplace_back(QStringLiteral("StartDate"), reportDate(*c.from));
    }
    // Has to come after the optional condition, because SQL accepts no further AND once ORDER BY
    // is written. It also fixes the order in which an item's sale lines are listed.
    s.lines << QStringLiteral("ORDER BY SALEDATE");
    return s;
}

} // namespace

// The order matters: readSupplierSales opens the supplier lookup as element 0 and the item list as
// element 1. The choice's dates play no part here, as they only limit the per-item sales query.
// Each parameter name is spelt as in its own text, and the supplier code is trimmed in both so
// that the two look for the same value.
std::vector<DayStatement> supplierSalesStatements(int coyCode, const SupplierSalesChoice& c)
{
    return {{QStringLiteral("supplier"),
             {QStringLiteral("SELECT BUSNAME FROM JXSUPP"), QStringLiteral("WHERE COYNO =:iCoyCode"),
              QStringLiteral("AND SUPPCODE =:sSuppCode")},
             {{QStringLiteral("iCoyCode"), coyCode}, {QStringLiteral("sSuppCode"), c.suppCode.trimmed()}}},
            {QStringLiteral("items"),
             {QStringLiteral("SELECT * FROM MATERIALS"), QStringLiteral("WHERE COYCODE =:iCoyCode"),
              QStringLiteral("AND SUPPCODE =:sSuppcode"), QStringLiteral("ORDER BY MATCODE")},
             {{QStringLiteral("iCoyCode"), coyCode}, {QStringLiteral("sSuppcode"), c.suppCode.trimmed()}}}};
}

SupplierSalesData readSupplierSales(data::sql::Connection& db, const QString& dataFolder, int coyCode,
                                    const SupplierSalesChoice& choice)
{
    // Name, choice and print time are filled in before any query, so a result returned early for
    // an unknown supplier still carries what the report's title needs.
    SupplierSalesData d;
    d.busName = shell::CompanyControl(dataFolder).businessName(coyCode);
    d.choice = choice;
    d.printed = platform::appClock().now();
    const std::vector<DayStatement> statements = supplierSalesStatements(coyCode, choice);
    data::sql::Query q(db);
    openStatement(q, statements[0]);
    d.supplierFound = !q.eof();
    if (d.supplierFound)
        d.suppName = q.field(QStringLiteral("BUSNAME")).asString().trimmed();
    // The one Query object serves all three statements in turn, so each result is closed before
    // the next is opened.
    q.close();
    // The supplier's row drives the report: no supplier, no items.
    if (!d.supplierFound)
        return d;
    // The items are collected completely before any sales are read: the sales queries reuse q,
    // which would end this loop's result if they ran inside it.
    openStatement(q, statements[1]);
    for (q.first(); !q.eof(); q.next()) {
        SupplierItem item;
        item.matCode = q.field(QStringLiteral("MATCODE")).asString().trimmed();
        item.matDesc = q.field(QStringLiteral("MATDESC")).asString().trimmed();
        item.matBuy = q.field(QStringLiteral("MATBUY")).asFloat();
        item.matCost = q.field(QStringLiteral("MATCOST")).asFloat();
        item.matPrice = q.field(QStringLiteral("MATPRICE")).asFloat();
        d.items.push_back(item);
    }
    q.close();
    // Built once, before the item loop, and then asked about each sale line.
    const UnpaidDockets unpaid(dataFolder, headerTableOf(QStringLiteral("SalesDet.dbf")), coyCode);
    for (SupplierItem& item : d.items) {
        openStatement(q, supplierItemSalesStatement(coyCode, item.matCode, choice));
        for (q.first(); !q.eof(); q.next()) {
            // Skipped before anything is added, so a line on an unpaid docket appears neither in
            // the item's list nor in any total.
            if (unpaid.contains(q.field(QStringLiteral("SLIPNO")).asFloat()))
                continue;
            const double net = q.field(QStringLiteral("NETPRICE")).asFloat();
            // Items by the quantity rule: a refund line's are taken off.
            SupplierSaleLine l{pos::docketNumberText(q.field(QStringLiteral("SLIPNO")).asFloat()),
                               q.field(QStringLiteral("SALEDATE")).asDate(),
                               signedQuantity(net, q.field(QStringLiteral("NOITEMS")).asFloat(),
                                              q.field(QStringLiteral("PACKID")).asString(),
                                              q.field(QStringLiteral("PACKITEMS")).asFloat()),
                               net};
            // Totals use the signed quantity. Lines of 3 and -1 items with net prices 30.00 and
            // -10.00 give 2 items sold and a sale value of 20.00.
            item.itemsSold += l.noItems;
            item.saleValue += l.netPrice;
            item.sales.push_back(l);
        }
        q.close();
        // Added only after the item's last line, since buyValue() multiplies the buy price by the
        // finished itemsSold: at 2.50 each, 2 items sold add 5.00 to the supplier's buy value.
        d.itemsSold += item.itemsSold;
        d.saleValue += item.saleValue;
        d.buyValue += item.buyValue();
    }
    return d;
}

namespace {

// Height of one text row in millimetres; the band heights and vertical offsets are multiples of
// it.
constexpr double kSupplierLine = 5.0;

// Columns across the 184.6 mm printable width.
struct SupplierColumn {
    const char* caption;
    double x, w;
    report::Align align;
};
// The first two columns head the item's own row and the last four its sale lines. The last one
// ends at 166 + 18.6 = 184.6, exactly the printable width, so widening a column means moving or
// narrowing others.
const SupplierColumn kSupplierColumns[] = {
    {"Stock code", 0, 30, report::Align::Left},   {"Description", 32, 56, report::Align::Left},
    {"Receipt #", 90, 22, report::Align::Left},   {"Sale date", 114, 30, report::Align::Left},
    {"Items sold", 146, 18, report::Align::Right}, {"Sale ", 166, 18.6, report::Align::Right},
};

} // namespace

report::PageList layOutSupplierSales(const SupplierSalesData& d)
{
    using namespace report;
    Report r;
    r.title = QString::fromUtf8(reportDialog(QStringLiteral("TSupplierSalesForm")).reportTitle);
    // A4 in millimetres with equal margins: 210 - 2 x 12.7 leaves the 184.6 that the column table
    // is measured against.
    r.page = PageSetup::custom(210, 297, 12.7, 12.7, 12.7, 12.7);
    r.printTime = d.printed;
    const double w = r.page.printableWidth();
    const FontSpec plain = FontSpec::arial(9);
    const FontSpec bold = FontSpec::arial(9, true);

    Band& title = r.addTitle(kSupplierLine * 3);
    title.add(Item::label(QStringLiteral("title"), {0, 0, w, kSupplierLine * 1.4}, SupplierSalesText::Title + d.busName,
                          FontSpec::arial(12, true), Align::Centre));
    // Without a first day the line reads straight on from the supplier's name to "up to" and the
    // last day.
    QString sub = QStringLiteral("Sales of :  ") + d.suppName + QStringLiteral(" items.  ");
    if (d.choice.from)
        sub += QStringLiteral("From : ") + reportShortDateText(*d.choice.from) + QLatin1Char(' ');
    sub += QStringLiteral("up to ") + reportShortDateText(d.choice.upTo);
    title.add(Item::label(QStringLiteral("period"), {0, kSupplierLine * 1.6, w, kSupplierLine}, sub,
                          FontSpec::arial(10), Align::Centre));

    Band& heads = r.addColumnHeader(kSupplierLine * 1.4);
    for (const SupplierColumn& c : kSupplierColumns)
        heads.add(Item::label(QStringLiteral("col") + QString::fromUtf8(c.caption).trimmed(), {c.x, 0, c.w, kSupplierLine},
                              QString::fromUtf8(c.caption), bold, c.align));

    // IDX is not printed. It carries the item's position in d.items, so that the sub-bands can get
    // from the current row back to the item and its sales.
    auto items = std::make_shared<MemoryDataSource>(QStringList{"IDX", "MATCODE", "MATDESC", "PRICES"});
    for (size_t i = 0; i < d.items.size(); ++i) {
        const SupplierItem& it = d.items[i];
        items->addRow({int(i), it.matCode, it.matDesc,
                       QStringLiteral("Buy price : ") + reportAmount(it.matBuy) + QStringLiteral("   Trade price : ")
                           + reportAmount(it.matCost) + QStringLiteral("   Retail price : ")
                           + reportAmount(it.matPrice)});
    }
    Band& item = r.setDetail(items, kSupplierLine * 2.2);
    item.name = QStringLiteral("item");
    item.add(Item::dataField(QStringLiteral("matCode"), {0, 0, 30, kSupplierLine}, QStringLiteral("MATCODE"), {}, bold));
    item.add(Item::dataField(QStringLiteral("matDesc"), {32, 0, w - 32, kSupplierLine}, QStringLiteral("MATDESC"), {},
                             bold));
    item.add(Item::dataField(QStringLiteral("prices"), {10, kSupplierLine, w - 10, kSupplierLine},
                             QStringLiteral("PRICES"), {}, plain));

    auto sales = std::make_shared<MemoryDataSource>(QStringList{"SLIPNO", "SALEDATE", "NOITEMS", "NETPRICE"});
    DataBand& saleBand = r.detail.addSubDetail(QStringLiteral("saleLine"), sales, kSupplierLine);
    // One sales source is shared by all items and refilled here for the current one; without the
    // clear, earlier items' lines would be printed again. Capturing d by reference is sound
    // because layoutReport runs before this function returns.
    saleBand.beforeOpen = [&d, items, sales](PrintContext& c) {
        sales->clear();
        for (const SupplierSaleLine& l : d.items[size_t(c.value(*items, QStringLiteral("IDX")).toInt())].sales)
            sales->addRow({l.slipNo, reportLongDayText(l.saleDate), reportAmount(l.noItems), reportAmount(l.netPrice)});
    };
    const char* saleFields[] = {"SLIPNO", "SALEDATE", "NOITEMS", "NETPRICE"};
    // Field i sits under column i + 2, from SLIPNO under "Receipt #" (2) to NETPRICE under "Sale "
    // (5). A change to the column table must keep this offset right.
    for (int i = 0; i < 4; ++i) {
        const SupplierColumn& c = kSupplierColumns[i + 2];
        saleBand.band.add(Item::dataField(QString::fromLatin1(saleFields[i]), {c.x, 0, c.w, kSupplierLine},
                                          QString::fromLatin1(saleFields[i]), {}, plain, c.align));
    }

    auto totals = std::make_shared<MemoryDataSource>(QStringList{"SOLD", "BUY", "VALUE"});
    DataBand& totalBand = r.detail.addSubDetail(QStringLiteral("itemTotals"), totals, kSupplierLine * 1.4);
    // Always supplies exactly one row, so an item without sales still gets its totals line, with
    // zeros.
    totalBand.beforeOpen = [&d, items, totals](PrintContext& c) {
        totals->clear();
        const SupplierItem& it = d.items[size_t(c.value(*items, QStringLiteral("IDX")).toInt())];
        totals->addRow({reportAmount(it.itemsSold), QStringLiteral("Total buy value: ") + reportAmount(it.buyValue()),
                        reportAmount(it.saleValue)});
    };
    totalBand.band.add(Item::label(QStringLiteral("itemTotalsCaption"), {32, 0, 56, kSupplierLine},
                                   SupplierSalesText::ItemTotals, bold));
    totalBand.band.add(Item::dataField(QStringLiteral("itemBuyValue"), {90, 0, 54, kSupplierLine},
                                       QStringLiteral("BUY"), {}, plain));
    totalBand.band.add(Item::dataField(QStringLiteral("itemSold"), {146, 0, 18, kSupplierLine},
                                       QStringLiteral("SOLD"), {}, bold, Align::Right));
    totalBand.band.add(Item::dataField(QStringLiteral("itemValue"), {166, 0, 18.6, kSupplierLine},
                                       QStringLiteral("VALUE"), {}, bold, Align::Right));

    // These are plain labels rather than data fields, as the supplier's totals were already
    // complete when the data was read.
    Band& sums = r.addSummary(kSupplierLine * 2);
    sums.name = QStringLiteral("supplierTotals");
    sums.add(Item::label(QStringLiteral("supplierTotalsCaption"), {0, kSupplierLine * 0.6, 88, kSupplierLine},
                         SupplierSalesText::SupplierTotals, bold));
    sums.add(Item::label(QStringLiteral("supplierBuyValue"), {90, kSupplierLine * 0.6, 54, kSupplierLine},
                         QStringLiteral("Supplier buy value: ") + reportAmount(d.buyValue), plain));
    sums.add(Item::label(QStringLiteral("supplierSold"), {146, kSupplierLine * 0.6, 18, kSupplierLine},
                         reportAmount(d.itemsSold), bold, Align::Right));
    sums.add(Item::label(QStringLiteral("supplierValue"), {166, kSupplierLine * 0.6, 18.6, kSupplierLine},
                         reportAmount(d.saleValue), bold, Align::Right));
    addPageNumberFooter(r, plain, kSupplierLine, QStringLiteral("Page "));
    return layoutReport(r);
}

} // namespace brindle::endofday
