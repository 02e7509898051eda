/*
 * Turns one line of a price list into planned writes. ListRowReader::readRow cuts the line with
 * readListRow, gathers the source, its policy, the run kind and the builder in a RowPlanning, and
 * passes both to the planner of the source's family. The planner fills an ItemPlan and hands it to
 * the PlanBuilder, with any stock line, group, supplier or side row that goes with it; no table is
 * written here. A planner returns a text when the row cannot be read, while nullopt stands for a
 * planned row, a skipped row and the end of the list alike. checkTables is the part that opens
 * tables, to refuse a run before its file is read.
 */
#include "pricelists/RowReaders.h"

#include "data/DataError.h"
#include "data/Table.h"
#include "data/catalogue/Catalogue.h"
#include "pricelists/ListRows.h"
#include "pricelists/PriceRules.h"
#include "stock/StockRecords.h"
#include "stock/StockValues.h"


namespace brindle::pricelists {

namespace {

// Goes into the items' SUPPCODE and into the supplier row planned with them, so the items name a
// supplier that the run also adds.
const QString kRizavaSupplier = QStringLiteral("RIZAVAS");
// checkTables looks in this table to see whether the company's breaks are loaded, and
// planRizavaBreaksRow plans the rows that go into it.
const QString kRizavaPriceTable = QStringLiteral("rizavaspl.DBF");
const QString kPromptTable = QStringLiteral("StkItems.dbf");

// Each family has one planner, except Rizava, whose two lists have one each.
enum class Family { Supplier, Rizava, Accounting, Book };

Family familyOf(ListSource s)
{
    // A source not named here falls to planSupplierRow, which gives it an empty stock line, group
    // and bar code unless its own switches name the source.
    switch (s) {
    case ListSource::RizavaPriceBreaks:
    case ListSource::RizavaSilverCore: return Family::Rizava;
    case ListSource::OrvanelComplete:
    case ListSource::Myob:
    case ListSource::QuickBooks:
    case ListSource::BrindleInventory: return Family::Accounting;
    case ListSource::EducationalDistributors:
    case ListSource::HarperCollins:
    case ListSource::DavidBateman:
    case ListSource::Reeds:
    case ListSource::CraigPotton: return Family::Book;
    default: return Family::Supplier;
    }
}

// The planning of one row, shared by the families below.
struct RowPlanning {
    ListSource source;
    // policy, b and o are references, so a RowPlanning must not be kept beyond the readRow call
    // that builds it.
    const SourcePolicy& policy;
    RunKind kind;
    PlanBuilder& b;
    const RunOptions& o;

    bool load() const { return kind == RunKind::Load; }
    // Planners call this as they fill a price field, so an amount passed without it is stored
    // before GST. The percentage is not looked at while addGst is off.
    double gst(double amount) const { return o.addGst ? calcGst(amount, o.gstPercent) : amount; }

    // The code an item is stored and keyed under: as listed for a load, in
    // capitals for an update (QuickBooks keeps its letters either way).
    QString matCode(const QString& code) const
    {
        // A code wider than MATCODE does not stop the planner: cut() notes the problem on the
        // builder, which gives it out through takeRowProblem, and the rest of the row is still
        // planned.
        const bool upper = !load() && policy.updateCodeUpper;
        return b.cut(QStringLiteral("MATCODE"), upper ? code.toUpper() : code);
    }

    // A new ItemPlan with the defaults of a new item and the run's key.
    ItemPlan item(const QString& listCode, const QString& code) const
    {
        ItemPlan it;
        // The listed code is kept for the messages; the key and the new item's fields are made
        // from the stored code, which may differ from it in capitals.
        it.code = listCode;
        it.newFields = newItemFields(o.iCoyCode, code, o.iInvLine, o.today);
        // A load is keyed by company and code whatever updateKey says, so the policy's key counts
        // for updates alone. The last case builds the key from the same code and suffix as
        // STOCKCODE, so that the two agree.
        if (load() || policy.updateKey == UpdateKey::MatCodeCoy)
            it.key = stock::matCodeCoy(code, o.iCoyCode);
        else if (policy.updateKey == UpdateKey::MatCode)
            it.key = code;
        else
            it.key = stock::stockCode(code, policy.suffix);
        return it;
    }

    QString stockCode(const QString& code) const
    {
        return b.cut(QStringLiteral("STOCKCODE"), stock::stockCode(code, policy.suffix));
    }

    // Codes are held to the item table's columns before any line or group is planned, so the rows
    // made from them start from the text the item itself carries.
    QString lineCode(const QString& line) const { return b.cut(QStringLiteral("STKLINE"), line); }
    QString groupCode(const QString& group) const { return b.cut(QStringLiteral("STKGROUP"), group); }

    // A stock line and its group, created on the way with the naming given.
    // A group code longer than a stock group holds is cut to the group
    // table's width, for the group row and the item alike (group is set to
    // the code the item takes), so that the item always names a group that
    // exists; the cut is listed, and so are two codes that become one.
    // False when the row's item is not to be written.
    bool createLineAndGroup(const QString& line, QString& group, LineNaming naming) const
    {
        // A group belongs to a line, so a row without a line plans neither, even when it names a
        // group.
        if (line.isEmpty())
            return true;
        b.addLine(line, lineDescription(naming, line));
        if (!group.isEmpty()) {
            // The group table's column has its own width, apart from the item's STKGROUP. Callers
            // must call this before they copy group into newFields, or the item would keep the
            // code from before the cut.
            group = b.groupCode(line, group, data::schema::textWidth(stock::kGroupTable.toStdString(), "STKGRP"));
            b.addGroup(line, group, groupDescription(naming, line, group));
        }
        return true;
    }
};

std::optional<QString> planSupplierRow(const RowPlanning& p, const ListRow& r)
{
    // Returned as a problem, not skipped, so the source's policy decides whether the run is
    // refused or goes on.
    if (r.code.isEmpty())
        return QStringLiteral("the row has no item code.");
    if (p.source == ListSource::CartersGroups && r.fieldCount < 7)
        return QStringLiteral("the row has %1 fields; a Carters list with lines and groups has 7 (is this a list "
                              "without groups?).")
            .arg(r.fieldCount);
    const RunOptions& o = p.o;
    const QString code = p.matCode(r.code);
    ItemPlan it = p.item(r.code, code);

    QString line, group;
    // Sources not listed leave line and group empty. Both end up in newFields, so a stocked item
    // keeps the ones it has.
    switch (p.source) {
    case ListSource::Placemakers:
        // An empty line stays empty and does not become a bare "-PL", which would read as a real
        // stock line; "NAILS" becomes "NAILS-PL".
        line = r.line.isEmpty() ? QString() : p.lineCode(r.line + QStringLiteral("-PL"));
        group = p.groupCode(r.group);
        break;
    case ListSource::CartersGroups:
        // An update takes the line and group from the list whatever the box says, for the items it
        // may add, but the rows of the line and group tables are planned by a load alone.
        if (!p.load() || o.createLinesAndGroups) {
            line = p.lineCode(r.line + QStringLiteral("-CG"));
            group = p.groupCode(r.group);
            if (p.load() && !p.createLineAndGroup(line, group, LineNaming::Carters))
                return std::nullopt;
        }
        break;
    case ListSource::MasterTrade:
        // The division chosen on the screen goes on every item of the load. Its line is not
        // planned here, because checkTables has already refused a load whose line the company does
        // not have.
        if (p.load() && o.byLineAndGroup) {
            line = p.lineCode(o.divisionLine);
            group = p.groupCode(o.divisionGroup);
        }
        break;
    case ListSource::Mico:
        // Here the item takes the listed line and group even with the box unticked; the box
        // decides only whether a load also plans their rows.
        line = p.lineCode(r.line);
        group = p.groupCode(r.group);
        if (p.load() && o.createLinesAndGroups && !p.createLineAndGroup(line, group, LineNaming::Mico))
            return std::nullopt;
        break;
    default: break;
    }

    // One source uses its item code as the bar code and two list a bar code of their own; for the
    // others it stays empty.
    QString barCode;
    if (p.source == ListSource::Placemakers)
        barCode = code;
    else if (p.source == ListSource::JARussell || p.source == ListSource::Telfers)
        barCode = r.barCode;

    // These reach an item only when it is added. A column that an update should also change on
    // stocked items belongs in setFields below.
    it.newFields.insert(it.newFields.end(), {
        {QStringLiteral("STKLINE"), line},
        {QStringLiteral("STKGROUP"), group},
        {QStringLiteral("STOCKCODE"), p.stockCode(code)},
        {QStringLiteral("SUPPCODE"), o.suppCode},
        {QStringLiteral("MATDESC"), r.description},
        {QStringLiteral("UNITS"), r.units},
        {QStringLiteral("BARCODE"), p.b.cut(QStringLiteral("BARCODE"), barCode)},
        {QStringLiteral("NOITEMS"), 0.0},
    });
    it.setFields = {{QStringLiteral("MATPRICE"), p.gst(r.retail)}, {QStringLiteral("MATBUY"), p.gst(r.buy)}};
    // Only these four sources put a trade price into MATCOST; for the others this planner leaves
    // the column out altogether.
    switch (p.source) {
    case ListSource::Placemakers:
    case ListSource::MasterTrade:
    case ListSource::Telfers:
    case ListSource::IdealElectrical: it.setFields.push_back({QStringLiteral("MATCOST"), p.gst(r.trade)}); break;
    default: break;
    }
    p.b.addItem(std::move(it));
    return std::nullopt;
}

std::optional<QString> planSilverCoreRow(const RowPlanning& p, const ListRow& r)
{
    if (r.code.isEmpty()) {
        // The load ends at a row without a code (a list saved from a
        // spreadsheet ends in rows of bare commas); the update passes it over.
        if (p.load())
            p.b.endList(QStringLiteral("the row has no item code"));
        else
            p.b.skip(QStringLiteral("no item code."));
        return std::nullopt;
    }
    // Skipped before anything is planned, so a row without its prices cannot put 0 over the prices
    // of a stocked item.
    if (!r.twoPrices) {
        p.b.skip(QStringLiteral("item %1 has no retail and buy price (\"$\" fields).").arg(r.code));
        return std::nullopt;
    }
    const QString code = p.matCode(r.code);
    // Worked out once because both are used twice: for a new item, and for the blank columns of a
    // stocked one.
    const QString stockCode = p.stockCode(code);
    const QString barCode = p.b.cut(QStringLiteral("BARCODE"), r.barCode);
    ItemPlan it = p.item(r.code, code);
    it.newFields.insert(it.newFields.end(), {
        {QStringLiteral("STKLINE"), QString()},
        {QStringLiteral("STKGROUP"), QString()},
        {QStringLiteral("SUPPCODE"), kRizavaSupplier},
        {QStringLiteral("STOCKCODE"), stockCode},
        {QStringLiteral("MATDESC"), r.description},
        {QStringLiteral("UNITS"), QStringLiteral("EA")},
        {QStringLiteral("BARCODE"), barCode},
        {QStringLiteral("MATCOST"), 0.0},
        {QStringLiteral("NOITEMS"), 0.0},
    });
    it.setFields = {{QStringLiteral("MATPRICE"), p.gst(r.retail)}, {QStringLiteral("MATBUY"), p.gst(r.buy)}};
    // An update fills these three only where the stocked item has them blank, so a supplier, bar
    // code or stock code already entered is kept. The two prices above carry no such condition.
    if (!p.load()) {
        it.setFields.push_back({QStringLiteral("SUPPCODE"), kRizavaSupplier, WriteWhen::WhenBlank});
        it.setFields.push_back({QStringLiteral("BARCODE"), barCode, WriteWhen::WhenBlank});
        it.setFields.push_back({QStringLiteral("STOCKCODE"), stockCode, WriteWhen::WhenBlank});
    }
    // Planned only when the run may add items; an update that just re-prices brings no supplier
    // row with it.
    if (p.load() || p.o.createNewItems)
        p.b.addSupplier(kRizavaSupplier, QStringLiteral("Electus Distribution"));
    p.b.addItem(std::move(it));
    return std::nullopt;
}

std::optional<QString> planAccountingRow(const RowPlanning& p, const ListRow& r)
{
    const RunOptions& o = p.o;
    const bool quickBooks = p.source == ListSource::QuickBooks;
    QString line, group;
    // The line and group are planned before the checks on code and price further down, so a row
    // that is then skipped for either reason still brings its stock line and group.
    if (quickBooks) {
        // The part before the colon names the line and its group; a load
        // describes both by the line, an update as the stock screens do.
        if (!r.line.trimmed().isEmpty()) {
            line = p.lineCode(r.line);
            group = p.groupCode(r.group);
            if (!p.createLineAndGroup(line, group, p.load() ? LineNaming::Plain : LineNaming::Myob))
                return std::nullopt;
        }
    } else if (!p.load() || o.createLinesAndGroups) {
        // Three cases: an update takes the codes but plans no rows, a load with the box ticked
        // does both, and a load with it unticked leaves the item without line or group.
        line = p.lineCode(r.line);
        group = p.groupCode(r.group);
        if (p.load() && o.createLinesAndGroups && !p.createLineAndGroup(line, group, p.policy.lineNaming))
            return std::nullopt;
    }
    if (r.code.isEmpty()) {
        p.b.skip(QStringLiteral("no item code."));
        return std::nullopt;
    }
    // Only a price of exactly 0 is passed over; 0.01 is planned like any other.
    if (quickBooks && r.retail == 0) {
        p.b.skip(QStringLiteral("item %1 has a sales price of 0.").arg(r.code));
        return std::nullopt;
    }
    const QString code = p.matCode(r.code);
    ItemPlan it = p.item(r.code, code);
    // The quantity on hand stands among the new item's fields, so it is the opening figure of an
    // added item and not a change to a stocked one.
    it.newFields.insert(it.newFields.end(), {
        {QStringLiteral("STKLINE"), line},
        {QStringLiteral("STKGROUP"), group},
        {QStringLiteral("BARCODE"), p.b.cut(QStringLiteral("BARCODE"), quickBooks ? r.barCode : QString())},
        {QStringLiteral("SUPPCODE"), QString()},
        {QStringLiteral("STOCKCODE"), QString()},
        {QStringLiteral("MATDESC"), r.description},
        {QStringLiteral("UNITS"), quickBooks ? QStringLiteral("Ea") : r.units},
        {QStringLiteral("MATCOST"), 0.0},
        {QStringLiteral("NOITEMS"), quickBooks ? 0.0 : r.onHand},
    });
    if (p.source == ListSource::OrvanelComplete)
        it.newFields.push_back({QStringLiteral("ITEMSTOCK"), r.onOrder});
    // The other accounting sources end here with GST applied to both prices; what follows is for
    // the one source that also has a status and a prompt.
    if (p.source != ListSource::Myob) {
        it.setFields = {{QStringLiteral("MATPRICE"), p.gst(r.retail)}, {QStringLiteral("MATBUY"), p.gst(r.buy)}};
        p.b.addItem(std::move(it));
        return std::nullopt;
    }
    // MYOB: prices as written; the status and the extra prompt.
    const QString prompt = r.prompt.trimmed().isEmpty() ? QString() : r.prompt;
    // The match is exact and minds capitals: "Active" gives 1, while "active" or an empty status
    // gives 0.
    it.newFields.push_back({QStringLiteral("MATACTIVE"), r.status == QLatin1String("Active") ? 1 : 0});
    it.newFields.push_back({QStringLiteral("HASITEMS"), prompt.isEmpty() ? 0 : 1});
    it.newFields.push_back({QStringLiteral("MATBUY"), 0.0});
    it.setFields = {{QStringLiteral("MATPRICE"), r.retail}};
    // Made from the same code and company as the item's own key in a load, which is what ties the
    // prompt row to its item.
    const QString coyKey = stock::matCodeCoy(code, o.iCoyCode);
    p.b.addItem(std::move(it));
    // A prompt made of blanks alone was turned into an empty text above, so it plans no row.
    if (p.load() && !prompt.isEmpty()) {
        SideRowPlan row;
        row.table = kPromptTable;
        // With mayEdit left false and mayCreate true, a prompt already stored under these three
        // columns stays as it is and only a missing one is added.
        row.keyFields = {QStringLiteral("COYCODE"), QStringLiteral("MATCODECOY"), QStringLiteral("ITEMCODE")};
        row.fields = {{QStringLiteral("COYCODE"), o.iCoyCode}, {QStringLiteral("STKCODE"), code},     {QStringLiteral("ITEMCODE"), code},
                      {QStringLiteral("MATCODECOY"), coyKey},  {QStringLiteral("ITEMDESC"), prompt},  {QStringLiteral("ITEMPRICE"), 0.0},
                      {QStringLiteral("BARCODE"), QString()},  {QStringLiteral("SOLD"), 0.0}};
        // Must follow addItem: the true ties this row to the item added last, so calling it
        // earlier would tie the prompt to the item of another row.
        p.b.addSideRow(std::move(row), true);
    }
    return std::nullopt;
}

std::optional<QString> planRizavaBreaksRow(const RowPlanning& p, const ListRow& r)
{
    // A row without a code ends the list for a load and an update alike, whereas planSilverCoreRow
    // lets an update pass over it and go on.
    if (r.code.isEmpty()) {
        p.b.endList(QStringLiteral("the row has no item code"));
        return std::nullopt;
    }
    if (r.notStocked) {
        p.b.skip(QStringLiteral("item %1 has a price 1 of 0.00: not stocked.").arg(r.code));
        return std::nullopt;
    }
    const RunOptions& o = p.o;
    auto local = [&](double amount) { return applyMultiplier(amount, o.multiplier); };
    // The multiplier is applied first and GST after it. Only this item price carries GST; the RRP
    // and the three break prices below are stored converted but without it.
    const double retail = p.gst(local(r.retail));
    const QString code = p.matCode(r.code);

    SideRowPlan price;
    price.table = kRizavaPriceTable;
    price.keyFields = {QStringLiteral("COYCODE"), QStringLiteral("PRODCODE")};
    price.fields = {{QStringLiteral("COYCODE"), o.iCoyCode},   {QStringLiteral("PRODCODE"), code},           {QStringLiteral("RRP"), local(r.retail)},
                    {QStringLiteral("PRICE1"), local(r.price1)}, {QStringLiteral("BREAK1"), double(r.break1)}, {QStringLiteral("PRICE2"), local(r.price2)},
                    {QStringLiteral("BREAK2"), double(r.break2)}, {QStringLiteral("PRICE3"), local(r.price3)}};
    // A load only adds price rows. An update edits the ones it finds, and adds a missing one only
    // when new items may be created.
    price.mayEdit = !p.load();
    price.mayCreate = p.load() || o.createNewItems;
    // The false leaves the price row on its own: it is written whether or not the item planned
    // below is found or added.
    p.b.addSideRow(std::move(price), false);

    ItemPlan it = p.item(r.code, code);
    const QString stockCode = p.stockCode(code);
    // The break prices live in the price table, so a new item starts with a MATBUY of 0 and an
    // update does not touch the one a stocked item has.
    it.newFields.insert(it.newFields.end(), {
        {QStringLiteral("STKLINE"), QString()},
        {QStringLiteral("STKGROUP"), QString()},
        {QStringLiteral("MATDESC"), r.description},
        {QStringLiteral("UNITS"), QStringLiteral("EA")},
        {QStringLiteral("MATBUY"), 0.0},
        {QStringLiteral("MATCOST"), 0.0},
        {QStringLiteral("NOITEMS"), 0.0},
    });
    // Unlike in planSilverCoreRow, the supplier and stock code have no blank-only condition here,
    // so an update replaces what the item holds.
    it.setFields = {{QStringLiteral("SUPPCODE"), kRizavaSupplier}, {QStringLiteral("STOCKCODE"), stockCode}, {QStringLiteral("MATPRICE"), retail}};
    if (p.load())
        p.b.addSupplier(kRizavaSupplier, QStringLiteral("Electus Distribution"));
    p.b.addItem(std::move(it));
    return std::nullopt;
}

// A publisher's stock status: whether a new title is active.
bool bookActive(ListSource source, const QString& status)
{
    // The two sources work in opposite directions. The first counts a title active only when its
    // status is exactly "In Stock", so an empty status is inactive; the second names its inactive
    // letters, so an empty or unlisted status is active.
    switch (source) {
    case ListSource::EducationalDistributors: return status == QLatin1String("In Stock");
    case ListSource::HarperCollins:
        return !(status == QLatin1String("A") || status == QLatin1String("D") || status == QLatin1String("V")
                 || status == QLatin1String("Y"));
    default: return true;
    }
}

std::optional<QString> planBookRow(const RowPlanning& p, const ListRow& r)
{
    if (r.code.isEmpty()) {
        // One source passes over a row without a code and goes on; for the others it is a problem
        // that their policy deals with.
        if (p.source == ListSource::CraigPotton) {
            p.b.skip(QStringLiteral("no product code."));
            return std::nullopt;
        }
        return QStringLiteral("the row has no product code.");
    }
    if (r.retailEmpty && !(p.source == ListSource::DavidBateman && !p.load()))
        return QStringLiteral("the retail price of %1 is empty.").arg(r.code);
    // Only this source's buying price is stored, so only here does an empty one stop the row.
    if (p.source == ListSource::CraigPotton && r.buyEmpty)
        return QStringLiteral("the buying price of %1 is empty.").arg(r.code);

    const QString code = p.matCode(r.code);
    ItemPlan it = p.item(r.code, code);
    const bool active = bookActive(p.source, r.status);
    // The product code serves as bar code and as the base of the stock code. The active flag is
    // set on new titles only, so an update does not switch a stocked title on or off.
    it.newFields.insert(it.newFields.end(), {
        {QStringLiteral("STKLINE"), QString()},
        {QStringLiteral("STKGROUP"), QString()},
        {QStringLiteral("BARCODE"), p.b.cut(QStringLiteral("BARCODE"), code)},
        {QStringLiteral("SUPPCODE"), p.o.suppCode},
        {QStringLiteral("STOCKCODE"), p.stockCode(code)},
        {QStringLiteral("MATDESC"), r.description},
        {QStringLiteral("MATCOST"), 0.0},
        {QStringLiteral("NOITEMS"), 0.0},
        {QStringLiteral("UNITS"), QStringLiteral("EA")},
        {QStringLiteral("MATACTIVE"), active ? 1 : 0},
    });
    // Follows the active flag: 1 for an active title and 0 for an inactive one. One source leaves
    // the column out.
    if (p.source != ListSource::HarperCollins)
        it.newFields.push_back({QStringLiteral("OPENSTK"), active ? 1.0 : 0.0});
    switch (p.source) {
    case ListSource::HarperCollins:
        it.newFields.push_back({QStringLiteral("AUTHOR"), r.author});
        it.newFields.push_back({QStringLiteral("PUBLISHER"), QStringLiteral("Harper Collins")});
        it.newFields.push_back({QStringLiteral("SRCHNAME"), r.searchName});
        break;
    case ListSource::DavidBateman:
    case ListSource::CraigPotton:
        it.newFields.push_back({QStringLiteral("AUTHOR"), r.author});
        it.newFields.push_back({QStringLiteral("PUBLISHER"), r.publisher});
        break;
    default: break;
    }
    it.setFields = {{QStringLiteral("MATPRICE"), p.gst(r.retail)}};
    // With a listed buying price MATBUY goes into setFields and is re-priced by updates. Without
    // one, a new title starts at 0 and a stocked title keeps its buying price.
    if (p.source == ListSource::CraigPotton)
        it.setFields.push_back({QStringLiteral("MATBUY"), p.gst(r.buy)});
    else
        it.newFields.push_back({QStringLiteral("MATBUY"), 0.0});
    p.b.addItem(std::move(it));
    return std::nullopt;
}

// Whether the company already has rows in the price-break table.
bool companyHasPriceBreaks(const QString& dataFolder, int coyCode)
{
    // Both callers make sure the table exists before they come here, and a DataError raised here
    // is left to the catch in checkTables.
    data::Table prices;
    prices.open(dataFolder, kRizavaPriceTable);
    bool any = false;
    prices.forEachEqual(QStringLiteral("COYCODE"), coyCode, [&](const data::Table&) { any = true; });
    return any;
}

} // namespace

std::optional<QString> ListRowReader::checkTables(const QString& dataFolder, const RunOptions& options,
                                                  RunKind kind) const
{
    // The try spans all the checks, so a table that cannot be opened or read refuses the run with
    // a message instead of throwing out of it.
    try {
        if (source_ == ListSource::MasterTrade && kind == RunKind::Load && options.byLineAndGroup) {
            data::Table lines;
            lines.open(dataFolder, stock::kStockLineTable);
            // Both sides are compared in capitals, and the stored one trimmed, so that neither
            // letter case nor column padding hides a line that exists.
            const QString key = stock::stkCoy(options.divisionLine, options.iCoyCode).toUpper();
            bool found = false;
            lines.forEachEqual(QStringLiteral("COYCODE"), options.iCoyCode, [&](const data::Table& t) {
                found = found || t.field(QStringLiteral("STKCOY")).asString().trimmed().toUpper() == key;
            });
            if (!found)
                return QStringLiteral("The stock line \"%1\" does not exist. Choose a stock line of the company.")
                    .arg(options.divisionLine);
        }
        if (source_ == ListSource::RizavaPriceBreaks) {
            // Written as not greater than 0 so that NaN is refused too, along with negative
            // numbers and the 0 that stands until a multiplier is entered.
            if (!(options.multiplier > 0))
                return kind == RunKind::Load
                           ? QStringLiteral("Enter the currency conversion multiplier. Or supplier record not created")
                           : QStringLiteral("Please enter the currency conversion multiplier.");
            // Has to come before companyHasPriceBreaks, which opens the table.
            if (!data::tableExists(dataFolder, kRizavaPriceTable))
                return QStringLiteral("The price table %1 is missing from the data folder.").arg(kRizavaPriceTable);
            // One look serves two opposite rules: a load needs the company to have no price rows
            // yet, and an update needs it to have some.
            const bool any = companyHasPriceBreaks(dataFolder, options.iCoyCode);
            if (kind == RunKind::Load && any)
                return QStringLiteral("Rizavas price list has already been loaded.  Use update instead.");
            if (kind == RunKind::Update && !any)
                return QStringLiteral("Rizavas price list lookup not created.  Load it first.");
        }
        // A folder without the price table has no price breaks to guard.
        if (source_ == ListSource::RizavaSilverCore && kind == RunKind::Load
            && data::tableExists(dataFolder, kRizavaPriceTable)
            && companyHasPriceBreaks(dataFolder, options.iCoyCode))
            return QStringLiteral("Rizavas Silver Core price list has already been loaded.  Use update instead.");
    } catch (const data::DataError& e) {
        return QString::fromUtf8(e.what());
    }
    return std::nullopt;
}

std::optional<QString> ListRowReader::readRow(const QString& line, RunKind kind, PlanBuilder& b) const
{
    const ListRowRead read = readListRow(source_, line);
    // No row means the line could not be cut. Nothing has been planned for it at this point, so
    // returning the problem leaves the plan as it was.
    if (!read.row) {
        // QuickBooks lists the row by its item and goes on.
        if (source_ == ListSource::QuickBooks)
            return QStringLiteral("%1  %2 %3: %4")
                .arg(kind == RunKind::Load ? QStringLiteral("Could not import item number:")
                                           : QStringLiteral("Could not import/update item number:"),
                     read.code, read.description, read.problem);
        return read.problem;
    }
    // Built afresh for each line; the source's policy and the run's options are referred to, not
    // copied.
    const RowPlanning p{source_, sourcePolicy(source_), kind, b, b.options()};
    switch (familyOf(source_)) {
    case Family::Supplier: return planSupplierRow(p, *read.row);
    case Family::Rizava:
        return source_ == ListSource::RizavaPriceBreaks ? planRizavaBreaksRow(p, *read.row) : planSilverCoreRow(p, *read.row);
    case Family::Accounting: return planAccountingRow(p, *read.row);
    case Family::Book: return planBookRow(p, *read.row);
    }
    // Reached only if familyOf gave a value outside the four families; it keeps every path
    // returning a value.
    return std::nullopt;
}

} // namespace brindle::pricelists
