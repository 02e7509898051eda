/*
 * Turns a line of the inventory file into a plan for an item, working through a PlanBuilder that
 * also carries the run's options. readRow has the line cut by readInventoryRow, fits the texts to
 * their columns, and then parts ways by run kind. A load keys the item by company and code and
 * also plans its stock line and supplier. An update keys it by the bare code and adds writes that
 * depend on the options and on what the item already holds. Problems come back as text, and
 * nullopt means the row was planned or skipped.
 */
#include "pricelists/InventoryReader.h"

#include "pricelists/InventoryFile.h"
#include "stock/StockValues.h"

namespace brindle::pricelists {

namespace {

// A supplier code of "S" or "s" stands for no supplier.
bool namesSupplier(const QString& code)
{
    return !code.isEmpty() && code != QLatin1String("S") && code != QLatin1String("s");
}

constexpr int kSupplierCodeWidth = 10;   // SUPPCODE of JXSupp.DBF

} // namespace

std::optional<QString> InventoryReader::checkHeader(const std::vector<QString>& headerLines, const RunOptions& options,
                                                    RunKind kind) const
{
    // A list without header lines has nothing to compare and passes. Otherwise the first header
    // line alone is checked, against the same two options readRow cuts by.
    if (headerLines.empty())
        return std::nullopt;
    return checkInventoryHeader(headerLines.front(), {options.linesAndGroups, options.distributorPrice});
}

std::optional<QString> InventoryReader::readRow(const QString& line, RunKind kind, PlanBuilder& b) const
{
    const RunOptions& o = b.options();
    const InventoryRead read = readInventoryRow(line, {o.linesAndGroups, o.distributorPrice});
    // Returned before the builder is touched, so a row that cannot be cut leaves nothing in the
    // plan.
    if (!read.row)
        return read.problem;
    const InventoryItem& row = *read.row;
    if (row.matCode.isEmpty()) {
        b.skip(QStringLiteral("no stock code."));
        return std::nullopt;
    }

    // Only this copy is upper-cased. item.code and STOCKCODE below take row.matCode as the file
    // writes it, so "ab12" gives the key text "AB12" but a stock code that starts "ab12".
    const QString matCode = b.cut(QStringLiteral("MATCODE"), row.matCode.toUpper());
    const bool hasSupplier = namesSupplier(row.suppCode);
    QString suppCode;
    // Must come before stockCode, which is built from the shortened supplier code. Without a
    // supplier both texts stay empty.
    if (hasSupplier)
        suppCode = kind == RunKind::Load ? b.cutTo(QStringLiteral("Supplier code"), row.suppCode, kSupplierCodeWidth)
                                         : b.cut(QStringLiteral("SUPPCODE"), row.suppCode);
    const QString stockCode = hasSupplier ? b.cut(QStringLiteral("STOCKCODE"), stock::stockCode(row.matCode, suppCode))
                                          : QString();
    // Left empty when the file has no such columns, and the isEmpty tests further down then plan
    // no line or group.
    const QString stkLine = o.linesAndGroups ? b.cut(QStringLiteral("STKLINE"), row.stkLine) : QString();
    const QString stkGroup = o.linesAndGroups ? b.cut(QStringLiteral("STKGROUP"), row.stkGroup) : QString();
    const bool takeStock = kind == RunKind::Load || o.stockLevels;

    ItemPlan item;
    item.code = row.matCode;
    const QString barCode = b.cut(QStringLiteral("BARCODE"), row.barCode);
    if (kind == RunKind::Load || o.createNewItems) {
        item.sharedNewFields = b.sharedNewItemFields();
        // The 9 equals the number of fields appended below, from STKLINE to NOITEMS.
        item.newFields = ownNewItemFields(o.iCoyCode, matCode, 9);
        item.newFields.emplace_back(QStringLiteral("STKLINE"), stkLine);
        item.newFields.emplace_back(QStringLiteral("STKGROUP"), stkGroup);
        item.newFields.emplace_back(QStringLiteral("BARCODE"), barCode);
        item.newFields.emplace_back(QStringLiteral("SUPPCODE"), suppCode);
        item.newFields.emplace_back(QStringLiteral("STOCKCODE"), stockCode);
        item.newFields.emplace_back(QStringLiteral("MATDESC"), row.matDesc);
        item.newFields.emplace_back(QStringLiteral("UNITS"), row.units);
        item.newFields.emplace_back(QStringLiteral("RETURNED"), o.distributorPrice ? row.returned : 0.0);
        item.newFields.emplace_back(QStringLiteral("NOITEMS"), takeStock ? row.noItems : 0.0);
    } else {
        // An update that adds no item writes none of a new item's fields,
        // but their texts are held to their columns as a load's are: a row
        // whose code or unit is too wide is refused, a long description
        // noted, whether or not the item is stocked.
        b.cut(QStringLiteral("MATCODECOY"), stock::matCodeCoy(matCode, o.iCoyCode));
        b.cut(QStringLiteral("MATDESC"), row.matDesc);
        b.cut(QStringLiteral("UNITS"), row.units);
    }
    // The four prices, and for an update what it adds below: a run keeps
    // every row's writes until it has written them all.
    item.setFields.reserve(kind == RunKind::Load ? 4 : 10);
    // An update can reach the ten reserved: these four, line and group, supplier and stock code,
    // stock level and distributor price.
    item.setFields.emplace_back(QStringLiteral("MATPRICE"), row.matPrice);
    item.setFields.emplace_back(QStringLiteral("MATCOST"), row.matCost);
    item.setFields.emplace_back(QStringLiteral("MATBUY"), row.matBuy);
    item.setFields.emplace_back(QStringLiteral("ITEMSTOCK"), row.itemStock);
    if (kind == RunKind::Load) {
        item.key = stock::matCodeCoy(matCode, o.iCoyCode);
        b.addItem(std::move(item));
        // stkLine and suppCode are separate strings, so they are still whole after item has been
        // moved away.
        if (o.linesAndGroups && !stkLine.isEmpty()) {
            const QString code = b.cutTo(QStringLiteral("Stock line"), stkLine, 20);
            b.addLine(code, code);
        }
        if (hasSupplier)
            b.addSupplier(suppCode, suppCode);
        return std::nullopt;
    }

    item.key = matCode;
    const WriteWhen lineWhen = o.updateLinesAndGroups ? WriteWhen::Always : WriteWhen::WhenBlank;
    // An empty line or group in the file never blanks out what the item has.
    if (!stkLine.isEmpty())
        item.setFields.push_back({QStringLiteral("STKLINE"), stkLine, lineWhen});
    if (!stkGroup.isEmpty())
        item.setFields.push_back({QStringLiteral("STKGROUP"), stkGroup, lineWhen});
    if (o.updateSupplierCodes && hasSupplier) {
        // Both writes hang on SUPPCODE differing from the row's supplier, so the pair changes
        // together. An item that already has this supplier keeps its STOCKCODE, even one of
        // another form.
        item.setFields.push_back({QStringLiteral("SUPPCODE"), suppCode, WriteWhen::WhenOtherDiffers, "SUPPCODE", suppCode});
        item.setFields.push_back({QStringLiteral("STOCKCODE"), stockCode, WriteWhen::WhenOtherDiffers, "SUPPCODE", suppCode});
    }
    if (o.stockLevels)
        item.setFields.push_back({QStringLiteral("NOITEMS"), row.noItems});
    if (o.distributorPrice)
        item.setFields.push_back({QStringLiteral("RETURNED"), row.returned});
    b.addItem(std::move(item));
    return std::nullopt;
}

} // namespace brindle::pricelists
