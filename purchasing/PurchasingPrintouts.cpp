/*
 * Builds the purchasing printouts as report::Report objects: one stock order, one requisition, the
 * requisitions of a date range, and the items due for replenishment grouped by supplier. Each
 * builder reads its tables, lays out bands by position from the printable width, and binds fields
 * by name to a MemoryDataSource. Rows are gathered while the report is being built, except the
 * lines in the date-range report, which a callback reads as each requisition prints. A record that
 * is not found leaves its part of the page blank and does not stop the report.
 */
#include "purchasing/PurchasingPrintouts.h"

#include "data/Table.h"
#include "pos/Money.h"
#include "purchasing/Requisitions.h"
#include "purchasing/StockControl.h"
#include "purchasing/SupplierOrders.h"
#include "report/ReportDataSource.h"
#include "shell/CompanyControl.h"
#include "stock/StockRecords.h"

#include <QLocale>

#include <algorithm>
#include <map>
#include <memory>

namespace brindle::purchasing {

using report::Align;
using report::Band;
using report::FontSpec;
using report::Item;
using report::MemoryDataSource;

namespace {

// The shared page set-up. Margins of 12 mm on A4 paper 210 mm wide leave 186 mm, the width used in
// the worked positions below.
report::Report a4Printout(const QString& title)
{
    report::Report r;
    r.title = title;
    r.page = report::PageSetup::of(report::Paper::A4Portrait);
    r.page.leftMm = r.page.rightMm = 12;
    r.page.topMm = r.page.bottomMm = 12;
    return r;
}

// "Code", "Description", "Quantity" over the rows of source.
void addCodeColumns(Band& heads, report::DataBand& rows, double w, double top)
{
    // Headings and row fields share their x positions and widths, so a change to one needs the
    // same change to the other. At a width of 186 the code runs from 0 to 40, the description from
    // 42 to 146 and the quantity from 148 to 186.
    const FontSpec bold = FontSpec::arial(10, true);
    heads.add(Item::label("colCode", {0, top, 40, 5}, QStringLiteral("Code"), bold));
    heads.add(Item::label("colDesc", {42, top, w - 82, 5}, QStringLiteral("Description"), bold));
    heads.add(Item::label("colQty", {w - 38, top, 38, 5}, QStringLiteral("Quantity"), bold, Align::Right));
    heads.add(Item::line("colRule", {0, top + 6}, {w, top + 6}, 0.3));
    // These names must be among the fields of the caller's data source; both callers create theirs
    // with CODE, DESC and QTY.
    rows.band.add(Item::dataField("code", {0, 0.5, 40, 5}, "CODE"));
    rows.band.add(Item::dataField("desc", {42, 0.5, w - 82, 5}, "DESC"));
    rows.band.add(Item::dataField("qty", {w - 38, 0.5, 38, 5}, "QTY", "0.00", {}, Align::Right));
}

// Gives an empty text when the item is not found, so the line still prints with its code. A finder
// is made for each call, which costs more than sharing one when there are many lines.
QString itemDescription(const QString& dataFolder, int coyCode, const QString& matCode)
{
    const std::optional<stock::StockItem> item = OrderItemFinder(dataFolder, coyCode).findBy(ItemMatch::MatCode, matCode);
    return item ? item->matDesc : QString();
}

// A requisition's header block: reason, who by, number and date.
void addRequisitionBlock(Band& b, double w, const Requisition& r, double top)
{
    b.add(Item::label("reasonCap", {0, top, 30, 5}, QStringLiteral("Reason : ")));
    b.add(Item::label("reason", {30, top, w - 100, 5}, r.reason));
    b.add(Item::label("numberCap", {w - 70, top, 35, 5}, QStringLiteral("Requisition No. :")));
    b.add(Item::label("number", {w - 35, top, 35, 5}, r.reqNo, {}, Align::Right));
    b.add(Item::label("whoCap", {0, top + 6, 30, 5}, QStringLiteral("Who by : ")));
    b.add(Item::label("who", {30, top + 6, w - 100, 5}, r.whoFor));
    b.add(Item::label("dateCap", {w - 70, top + 6, 20, 5}, QStringLiteral("Date :")));
    // The C locale keeps the month names in English whatever the machine's settings.
    b.add(Item::label("date", {w - 50, top + 6, 50, 5}, QLocale::c().toString(r.reqDate, QStringLiteral("dd MMMM yyyy")),
                      {}, Align::Right));
}

std::shared_ptr<MemoryDataSource> requisitionLineSource(const QString& dataFolder, int coyCode,
                                                        const std::vector<RequisitionLine>& lines)
{
    auto source = std::make_shared<MemoryDataSource>(QStringList{"CODE", "DESC", "QTY"});
    for (const RequisitionLine& l : lines)
        source->addRow({l.matCode, itemDescription(dataFolder, coyCode, l.matCode), l.quantity});
    return source;
}

} // namespace

// For a single look-up. Loops should make one finder and call the other overload, as
// stockOrderReport does.
QString supplierCodeOfLine(const QString& dataFolder, int coyCode, const QString& stockNo)
{
    return supplierCodeOfLine(OrderItemFinder(dataFolder, coyCode), stockNo);
}

// Finds the supplier's own code for a stock number, trying it as a bar code first and as a
// material code only if that finds nothing. An item found by bar code with a blank busCode
// therefore gives stockNo back without a second search. The result is never blank unless stockNo
// is.
QString supplierCodeOfLine(const OrderItemFinder& finder, const QString& stockNo)
{
    std::optional<stock::StockItem> item = finder.findBy(ItemMatch::BarCode, stockNo);
    if (!item)
        item = finder.findBy(ItemMatch::MatCode, stockNo);
    if (!item || item->busCode.trimmed().isEmpty())
        return stockNo;
    return item->busCode;
}

// Returns a report even when the order does not exist: the number asked for is printed, with no
// date, supplier block or lines.
report::Report stockOrderReport(const QString& dataFolder, int coyCode, const QString& orderNo)
{
    const std::optional<shell::CompanyRecord> company = shell::CompanyControl(dataFolder).company(coyCode);
    const std::optional<SupplierOrder> order =
        SupplierOrders(dataFolder, coyCode).order(orderKey(orderNo.trimmed(), coyCode));
    const QString suppCode = order ? order->suppCode : QString();
    // Suppliers are looked up by company and code joined with a dash, so company 1 and supplier
    // ACME give 1-ACME.
    const std::optional<stock::Supplier> supplier =
        stock::StockRecords(dataFolder).supplier(QString::number(coyCode) + QLatin1Char('-') + suppCode);
    // The customer number is looked up under the supplier's code, so without a code there is
    // nothing to look up.
    const QString custNum = suppCode.isEmpty() ? QString()
                                               : StockControlRecords(dataFolder, coyCode).customerNumberAt(suppCode);

    report::Report r = a4Printout(PrintoutText::OrderCaption);
    const double w = r.page.printableWidth();
    Band& title = r.addTitle(46);
    title.add(Item::label("heading", {0, 0, w, 7}, QStringLiteral("Stock Order"), FontSpec::arial(12, true),
                          Align::Centre));
    title.add(Item::label("forCap", {0, 10, 15, 5}, QStringLiteral("For :")));
    if (company) {
        // Four rows 5 mm apart, at 10, 15, 20 and 25. The width of w / 2 - 16 ends the block at 93
        // of 186 mm, clear of the right-hand column that starts at 101.
        const QStringList block{company->busName, company->address1, company->address2, company->address3};
        for (int i = 0; i < block.size(); ++i)
            title.add(Item::label(QStringLiteral("for%1").arg(i), {16, 10.0 + 5 * i, w / 2 - 16, 5}, block[i]));
    }
    const double right = w - 85;
    title.add(Item::label("custCap", {right, 10, 35, 5}, QStringLiteral("Customer Code : ")));
    title.add(Item::label("custNum", {right + 35, 10, 50, 5}, custNum));
    title.add(Item::label("orderCap", {right, 16, 35, 5}, QStringLiteral("Order No. :")));
    title.add(Item::label("orderNo", {right + 35, 16, 50, 5}, order ? order->orderNo : orderNo));
    title.add(Item::label("dateCap", {right, 22, 35, 5}, QStringLiteral("Order date :")));
    title.add(Item::label("orderDate", {right + 35, 22, 50, 5},
                          order ? QLocale::c().toString(order->ordDate, QStringLiteral("dd MMMM yyyy")) : QString()));
    Item rule = Item::line("titleRule", {0, 44}, {w, 44}, 0.8);
    rule.colour = Qt::gray;
    title.add(rule);

    Band& heads = r.addColumnHeader(40);
    heads.add(Item::label("suppCap", {0, 1, 20, 5}, QStringLiteral("Supplier :")));
    if (supplier) {
        // The rows fall at 1, 6, 11 and 16, so the post code at 16 stands beside the last address
        // row, just past the block's right edge at 112.
        const QStringList block{supplier->busName, supplier->postAddr1, supplier->postAddr2, supplier->postAddr3};
        for (int i = 0; i < block.size(); ++i)
            heads.add(Item::label(QStringLiteral("supp%1").arg(i), {22, 1.0 + 5 * i, 90, 5}, block[i]));
        heads.add(Item::label("postCode", {114, 16, 30, 5}, supplier->postCode));
    }

    auto source = std::make_shared<MemoryDataSource>(QStringList{"CODE", "DESC", "QTY"});
    if (order) {
        // One finder for every line: the item table opened once.
        const OrderItemFinder finder(dataFolder, coyCode);
        for (const OrderLine& l : SupplierOrders(dataFolder, coyCode).lines(order->ordCoyNo))
            source->addRow({supplierCodeOfLine(finder, l.stockNo), l.lineDesc, l.lineUnits});
    }
    r.setDetail(source, 6);
    // The column headings start at 30, below the supplier block, and their rule at 36 still fits
    // the 40 mm band.
    addCodeColumns(heads, r.detail, w, 30);
    Band& close = r.addSummary(4);
    close.add(Item::line("closeRule", {0, 1}, {w, 1}, 0.3));
    return r;
}

// An unknown requisition, or one without lines, gives a page with the headings and nothing else.
report::Report requisitionReport(const QString& dataFolder, int coyCode, const QString& reqNo)
{
    const QString busName = shell::CompanyControl(dataFolder).businessName(coyCode);
    const Requisitions reqs(dataFolder, coyCode);
    const std::optional<Requisition> req = reqs.find(reqNo);
    // The lines are fetched by the number stored in the record found, not by the text passed in.
    const std::vector<RequisitionLine> lines = req ? reqs.lines(req->reqNo) : std::vector<RequisitionLine>{};

    report::Report r = a4Printout(PrintoutText::RequisitionCaption);
    const double w = r.page.printableWidth();
    Band& title = r.addTitle(48);
    title.add(Item::label("heading", {0, 0, w, 7}, QStringLiteral("Stock Requisitions "), FontSpec::arial(12, true),
                          Align::Centre));
    title.add(Item::label("busName", {0, 8, w, 6}, busName, FontSpec::arial(10, true), Align::Centre));
    // The details and the signature line are left out when there is nothing to sign for.
    if (req && !lines.empty()) {
        addRequisitionBlock(title, w, *req, 18);
        title.add(Item::label("signCap", {0, 32, 30, 5}, QStringLiteral("Signature :")));
        title.add(Item::label("signLine", {30, 32, 90, 5}, QString(40, QLatin1Char('_'))));
    }
    Band& heads = r.addColumnHeader(9);
    r.setDetail(requisitionLineSource(dataFolder, coyCode, lines), 6);
    addCodeColumns(heads, r.detail, w, 1);
    return r;
}

// Collects the items to reorder, grouped by supplier, with costs in whole cents. Errors from
// opening or reading the item table are not caught here, so callers have to expect them.
std::vector<ReplenishReportSupplier> replenishmentDue(const QString& dataFolder, int coyCode)
{
    // The map keeps suppliers sorted by code and their items together. replenishmentReport relies
    // on that, because its group is keyed on the SUPP field of successive rows.
    std::map<QString, ReplenishReportSupplier> bySupplier;
    data::Table t;
    t.open(dataFolder, stock::kItemTable);
    // The field's position is looked up once, not for every row of the table.
    const int coy = t.fieldIndex(QStringLiteral("COYCODE"));
    for (t.first(); !t.eof(); t.next()) {
        if (t.field(coy).asInteger() != coyCode)
            continue;
        const stock::StockItem i = stock::readStockItem(t);
        // Due means switched on for loading, active, with a supplier and a warning level that
        // stock has reached. With a level of 10, stock of 10 is due and 11 is not; a level of 0
        // turns the warning off.
        if (i.autoLoad != 1 || i.matActive != 1 || i.suppCode.isEmpty() || i.itemWarn == 0 || i.itemWarn < i.noItems)
            continue;
        // Creates the supplier's entry at its first due item, so suppliers with nothing due do not
        // appear.
        ReplenishReportSupplier& s = bySupplier[i.suppCode];
        // Each cost is brought to cents before it is added, so the printed costs add up to the
        // printed total. Two lines of 4 at 0.251 cost 1.00 each and total 2.00, where the raw sum
        // of 2.008 would print as 2.01.
        const qint64 cents = pos::Money::cents(i.matBuy * i.totalOrd);
        s.lines.push_back({i.matCode, i.matDesc, i.matBuy, i.totalOrd, pos::Money::dollars(cents)});
        s.total = pos::Money::dollars(pos::Money::cents(s.total) + cents);
    }
    std::vector<ReplenishReportSupplier> out;
    const stock::StockRecords records(dataFolder);
    for (auto& [code, s] : bySupplier) {
        s.suppCode = code;
        // A supplier without a record keeps an empty name, and its items are still reported.
        if (const std::optional<stock::Supplier> supp =
                records.supplier(QString::number(coyCode) + QLatin1Char('-') + code))
            s.suppName = supp->busName;
        out.push_back(std::move(s));
    }
    return out;
}

// Prints the result of replenishmentDue with a heading and a total per supplier and a grand total
// at the end. With nothing due, the heading and a grand total of 0.00 remain.
report::Report replenishmentReport(const QString& dataFolder, int coyCode)
{
    const std::vector<ReplenishReportSupplier> due = replenishmentDue(dataFolder, coyCode);
    report::Report r = a4Printout(PrintoutText::ReplenishCaption);
    const double w = r.page.printableWidth();
    const FontSpec bold = FontSpec::arial(10, true);
    Band& title = r.addTitle(14);
    Item heading = Item::label("heading", {0, 0, w, 12}, PrintoutText::ReplenishTitle, bold);
    heading.wordWrap = true;
    title.add(heading);

    auto rows = std::make_shared<MemoryDataSource>(
        QStringList{"SUPP", "SUPPNAME", "CODE", "DESC", "BUY", "QTY", "COST", "SUPPTOTAL"});
    // The two levels are flattened into one row per item, repeating the supplier's code, name and
    // total so that the group bands can read them from a row.
    for (const ReplenishReportSupplier& s : due)
        for (const ReplenishReportLine& l : s.lines)
            rows->addRow({s.suppCode, s.suppName, l.matCode, l.matDesc, l.matBuy, l.totalOrd, l.cost, s.total});
    // Columns: code, description (wrapping), buy price, default order, cost.
    const double codeW = 38, numW = 26, descW = w - codeW - 3 * numW - 4;
    // At a width of 186 the description gets 186 - 38 - 78 - 4 = 66, which puts buy price at 108,
    // quantity at 134 and cost at 160, ending exactly at the right margin. The 4 is two gaps of 2
    // mm around the description.
    const double xBuy = codeW + descW + 4, xQty = xBuy + numW, xCost = xQty + numW;
    Band& line = r.setDetail(rows, 5.5);
    line.add(Item::dataField("code", {0, 0.5, codeW, 5}, "CODE"));
    Item desc = Item::dataField("desc", {codeW + 2, 0.5, descW, 5}, "DESC");
    desc.wordWrap = true;
    // Lets a wrapped description make its row taller than the 5.5 mm set above.
    desc.stretch = true;
    line.add(desc);
    line.add(Item::dataField("buy", {xBuy, 0.5, numW, 5}, "BUY", "0.00", {}, Align::Right));
    line.add(Item::dataField("qty", {xQty, 0.5, numW, 5}, "QTY", "0.00", {}, Align::Right));
    line.add(Item::dataField("cost", {xCost, 0.5, numW, 5}, "COST", "0.00", {}, Align::Right));

    // The group is keyed on the supplier code and not the name, so two suppliers with the same
    // name stay apart.
    report::Group& bySupplier = r.detail.addGroup(QStringLiteral("supplier"), QStringLiteral("SUPP"));
    Band header(QStringLiteral("supplierHeader"), report::BandKind::GroupHeader, 14);
    header.add(Item::computed("supplier", {0, 1, w, 5}, [](const report::PrintContext& c) {
        return QVariant(QStringLiteral("Supplier : ") + c.value(QStringLiteral("SUPP")).toString() + QLatin1Char(' ')
                        + c.value(QStringLiteral("SUPPNAME")).toString());
    }, {}, bold));
    header.add(Item::label("colCode", {0, 7, codeW, 5}, QStringLiteral("Stock code"), bold));
    header.add(Item::label("colDesc", {codeW + 2, 7, descW, 5}, QStringLiteral("Description"), bold));
    header.add(Item::label("colBuy", {xBuy, 7, numW, 5}, QStringLiteral("Buy price"), bold, Align::Right));
    // Starts 8 mm to the left of its column to make room for the longer heading, but keeps the
    // same right edge as the figures.
    header.add(Item::label("colQty", {xQty - 8, 7, numW + 8, 5}, QStringLiteral("Default order no."), bold, Align::Right));
    header.add(Item::label("colCost", {xCost, 7, numW, 5}, QStringLiteral("Default cost"), bold, Align::Right));
    header.add(Item::line("headRule", {0, 13}, {w, 13}, 0.3));
    bySupplier.header = header;
    Band footer(QStringLiteral("supplierFooter"), report::BandKind::GroupFooter, 9);
    footer.add(Item::line("footRule", {0, 0.5}, {w, 0.5}, 0.3));
    // Runs from 28 to 160 at a width of 186, so the right-aligned caption ends where the total
    // begins.
    footer.add(Item::label("suppTotalCap", {xBuy - 80, 2, 80 + 2 * numW, 5}, PrintoutText::ReplenishSupplierTotal, {},
                           Align::Right));
    // The supplier's total rides on its rows, so the footer prints it
    // without a running sum of its own.
    footer.add(Item::dataField("suppTotal", {xCost, 2, numW, 5}, "SUPPTOTAL", "0.00", {}, Align::Right));
    bySupplier.footer = footer;

    double grand = 0;
    // Added in cents like the supplier totals, so adding many amounts builds up no binary
    // fractions.
    for (const ReplenishReportSupplier& s : due)
        grand = pos::Money::dollars(pos::Money::cents(grand) + pos::Money::cents(s.total));
    Band& sums = r.addSummary(9);
    FontSpec boldLined = bold;
    boldLined.underline = true;
    sums.add(Item::label("grandCap", {0, 2, xCost - 2, 5}, PrintoutText::ReplenishGrandTotal, boldLined, Align::Right));
    sums.add(Item::label("grand", {xCost, 2, numW, 5}, QLocale::c().toString(grand, 'f', 2), boldLined, Align::Right));
    return r;
}

// Tells whether the range holds a requisition with at least one line. Both end dates count, and a
// range whose start is after its end finds nothing.
bool requisitionsBetween(const QString& dataFolder, int coyCode, const QDate& from, const QDate& to)
{
    const Requisitions reqs(dataFolder, coyCode);
    for (const Requisition& h : reqs.all())
        if (h.reqDate >= from && h.reqDate <= to && !reqs.lines(h.reqNo).empty())
            return true;
    return false;
}

// Prints the requisitions dated from one day to the other, both included, as a heading block
// followed by their lines. The headings are read now and the lines while printing, so lines
// changed in between show their new state under the earlier headings.
report::Report requisitionsReport(const QString& dataFolder, int coyCode, const QDate& from, const QDate& to)
{
    const QString busName = shell::CompanyControl(dataFolder).businessName(coyCode);
    const Requisitions reqs(dataFolder, coyCode);
    report::Report r = a4Printout(PrintoutText::RequisitionsCaption);
    const double w = r.page.printableWidth();
    Band& title = r.addTitle(24);
    title.add(Item::label("heading", {0, 0, w, 7}, QStringLiteral("Stock Requisition"), FontSpec::arial(12, true),
                          Align::Centre));
    title.add(Item::label("busName", {0, 8, w, 6}, busName, FontSpec::arial(10, true), Align::Centre));
    const QString shortDate = QStringLiteral("dd/MM/yyyy");
    title.add(Item::label("range", {0, 15, w, 6},
                          QStringLiteral("Requisitions between  ") + QLocale::c().toString(from, shortDate)
                              + QStringLiteral("  and ") + QLocale::c().toString(to, shortDate),
                          {}, Align::Centre));

    // One master row per requisition in the range; its lines print as the
    // row's sub-detail, read again for each requisition.
    auto headers = std::make_shared<MemoryDataSource>(QStringList{"REQNO", "REASON", "WHOFOR", "REQDATE"});
    // Requisitions without lines are taken too and print as a heading block alone, though
    // requisitionsBetween does not count them.
    for (const Requisition& h : reqs.all())
        if (h.reqDate >= from && h.reqDate <= to)
            headers->addRow({h.reqNo, h.reason, h.whoFor, QLocale::c().toString(h.reqDate, QStringLiteral("dd MMMM yyyy"))});
    Band& b = r.setDetail(headers, 20);
    b.add(Item::label("reasonCap", {0, 1, 30, 5}, QStringLiteral("Reason : ")));
    b.add(Item::dataField("reason", {30, 1, w - 100, 5}, "REASON"));
    b.add(Item::label("numberCap", {w - 70, 1, 35, 5}, QStringLiteral("Requisition No. :")));
    b.add(Item::dataField("number", {w - 35, 1, 35, 5}, "REQNO", {}, {}, Align::Right));
    b.add(Item::label("whoCap", {0, 7, 30, 5}, QStringLiteral("Who by : ")));
    b.add(Item::dataField("who", {30, 7, w - 100, 5}, "WHOFOR"));
    b.add(Item::label("dateCap", {w - 70, 7, 20, 5}, QStringLiteral("Date :")));
    b.add(Item::dataField("date", {w - 50, 7, 50, 5}, "REQDATE", {}, {}, Align::Right));
    const FontSpec bold = FontSpec::arial(10, true);
    // The column headings belong to the detail band, so they repeat under each requisition instead
    // of once per page.
    b.add(Item::label("colCode", {0, 14, 40, 5}, QStringLiteral("Code"), bold));
    b.add(Item::label("colDesc", {42, 14, w - 82, 5}, QStringLiteral("Description"), bold));
    b.add(Item::label("colQty", {w - 38, 14, 38, 5}, QStringLiteral("Quantity"), bold, Align::Right));

    auto lineSource = std::make_shared<MemoryDataSource>(QStringList{"CODE", "DESC", "QTY"});
    report::DataBand& sub = r.detail.addSubDetail("lines", lineSource, 6);
    const QString folder = dataFolder;
    // Runs before the lines of a requisition print, after this function has returned. It therefore
    // holds its own copy of the folder and shares ownership of both sources, and makes a new
    // Requisitions instead of using the local one.
    sub.beforeOpen = [headers, lineSource, folder, coyCode](report::PrintContext& c) {
        // Drops the lines of the requisition printed before, which would otherwise print again
        // under this one.
        lineSource->clear();
        // Names the headers source explicitly, because the number has to come from the master row
        // and the line source has no REQNO field.
        const QString reqNo = c.value(*headers, QStringLiteral("REQNO")).toString();
        for (const RequisitionLine& l : Requisitions(folder, coyCode).lines(reqNo))
            lineSource->addRow({l.matCode, itemDescription(folder, coyCode, l.matCode), l.quantity});
    };
    sub.band.add(Item::dataField("code", {0, 0.5, 40, 5}, "CODE"));
    sub.band.add(Item::dataField("desc", {42, 0.5, w - 82, 5}, "DESC"));
    sub.band.add(Item::dataField("qty", {w - 38, 0.5, 38, 5}, "QTY", "0.00", {}, Align::Right));
    return r;
}

} // namespace brindle::purchasing
