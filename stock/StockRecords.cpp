/*
 * Reads stock rows into plain records, finds them by key, and changes or deletes items. The
 * readers copy the current row of a table. Most look-ups ask the kept tables for a table on a tag,
 * seek the key there and pass the row to a reader, while sub-rows are selected with SQL through a
 * connection opened for the call. Results are copies, so moving the table afterwards does not
 * alter them. Item changes, deletes and flushes all ask for the item table on the MATCODECOY tag,
 * and a change reaches the disk for sure only once a flush has returned.
 */
#include "stock/StockRecords.h"

#include "data/DataError.h"
#include "data/KeptTables.h"
#include "data/Table.h"
#include "data/sql/Connection.h"
#include "data/sql/Query.h"
#include "stock/CodeRows.h"
#include "stock/RowColumns.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace brindle::stock {

using data::Table;

namespace {

// Shared by the table reader and the query reader, so both fill a SubRow alike. Columns may hand
// out its indexes strictly in turn, so the order of these reads must stay the same as the name
// list in readSubRow. recNo is not a column and stays 0 until the caller sets it.
template <class Columns>
SubRow subRowWith(const Columns& c)
{
    SubRow r;
    r.coyCode = c.integer("COYCODE");
    r.stkCode = c.text("STKCODE");
    r.itemCode = c.text("ITEMCODE");
    r.itemCoy = c.text("ITEMCOY");
    r.edition = c.text("EDITION");
    r.matCodeCoy = c.text("MATCODECOY");
    r.itemDesc = c.text("ITEMDESC");
    r.itemPrice = c.number("ITEMPRICE");
    r.itemBuy = c.number("ITEMBUY");
    r.itemStkd = c.number("ITEMSTKD");
    r.sold = c.integer("SOLD");
    r.barCode = c.text("BARCODE");
    r.itemIn = c.date("ITEMIN");
    r.itemOut = c.date("ITEMOUT");
    r.picLoc = c.text("PICLOC");
    r.fdesc = c.text("fdesc");
    r.prnGrp = c.text("prngrp");
    return r;
}

// For rows whose columns are found by name at the time of reading, such as a query's. The order of
// reads does not matter on this path.
template <class Row>
SubRow subRowFrom(Row& row)
{
    return subRowWith(RowColumns<Row>{row});
}

// Rounds to the nearest whole number, halves away from zero. A count held as 2.9999999 gives 3,
// where a plain cast would cut it to 2.
int wholeNumber(double v)
{
    return int(std::lround(v));
}

const QString kPromptEdition = QStringLiteral("PROMPT");

} // namespace

// At most one of the two fields comes back set, so a caller never applies both. An item with
// ITEMLIFE 5 and MATNUM 10 gives percent 0 and amount 5; with ITEMLIFE 0 it gives percent 10 and
// amount 0.
SpecialDecrease specialDecrease(const StockItem& item)
{
    if (item.itemLife != 0)
        return {0, item.itemLife};
    return {item.matNum, 0};
}

bool itemSpecialOn(const StockItem& item, const QDate& today)
{
    return item.onSpecial(today);
}

// With MATPRICE 20, an amount of 5 gives 15, and a percentage of 10 gives 20 - 20 * 10 / 100 = 18.
// The result is not rounded, and the dates are not looked at: ask itemSpecialOn first whether the
// special applies today.
double specialPrice(const StockItem& item)
{
    const SpecialDecrease d = specialDecrease(item);
    if (d.amount != 0)
        return item.matPrice - d.amount;
    return item.matPrice - item.matPrice * d.percent / 100;
}

SubRowMarkers subRowMarkers(SubRowKind kind)
{
    switch (kind) {
    case SubRowKind::PackageComponent:
        return {ItemKind::Package, QStringLiteral("PACK")};
    case SubRowKind::ComboComponent:
        return {ItemKind::Combo, ItemKind::Combo};
    case SubRowKind::OptionButton:
        return {ItemKind::Package, {}};
    case SubRowKind::ItemDetail:
        return {{}, QStringLiteral("CLSH")};
    // Leaves the switch for the return at the end, which gives the prompt markers.
    case SubRowKind::ExtrasPrompt:
        break;
    }
    return {{}, kPromptEdition};
}

// Tries the marker pair of each kind in turn. Both markers must match, and the five pairs all
// differ, so the order of the list does not affect the answer: "PACKAGE" with "PACK" is a
// component, "PACKAGE" with an empty edition is an option button. A null QString equals an empty
// one, so the empty markers match either.
std::optional<SubRowKind> subRowKind(const QString& itemCoy, const QString& edition)
{
    for (SubRowKind k : {SubRowKind::PackageComponent, SubRowKind::ComboComponent, SubRowKind::OptionButton,
                         SubRowKind::ItemDetail, SubRowKind::ExtrasPrompt}) {
        const SubRowMarkers m = subRowMarkers(k);
        if (m.itemCoy == itemCoy && m.edition == edition)
            return k;
    }
    // Prompt rows written before the edition marker was in use have both markers empty, which
    // equals none of the pairs above.
    if (itemCoy.isEmpty() && edition.isEmpty())
        return SubRowKind::ExtrasPrompt;
    return std::nullopt;
}

// The caller must set iCoyCode and sMatCode itself; markers lists just the parameters that differ
// by kind. A name in markers must match the one written after the colon in the SQL.
SubRowSelection subRowSelection(SubRowKind kind)
{
    SubRowSelection s;
    s.sql = {QStringLiteral("SELECT * FROM STKITEMS"), QStringLiteral("WHERE COYCODE =:iCoyCode"),
             QStringLiteral("AND STKCODE =:sMatCode")};
    // The values come from the same function that tells writers what to store, so the selection
    // and the stored rows cannot drift apart.
    const SubRowMarkers m = subRowMarkers(kind);
    switch (kind) {
    case SubRowKind::PackageComponent:
    case SubRowKind::ComboComponent:
        s.sql << QStringLiteral("AND ITEMCOY =:sPackage") << QStringLiteral("AND EDITION =:sPack");
        s.markers = {{QStringLiteral("sPackage"), m.itemCoy}, {QStringLiteral("sPack"), m.edition}};
        break;
    // Because EDITION is not tested, a row selected here may still report PackageComponent from
    // its own kind().
    case SubRowKind::OptionButton:
        s.sql << QStringLiteral("AND ITEMCOY =:sPackage");
        s.markers = {{QStringLiteral("sPackage"), m.itemCoy}};
        break;
    // An item detail is selected by its edition alone; the empty ITEMCOY that subRowKind asks for
    // is not part of the condition.
    case SubRowKind::ItemDetail:
        s.sql << QStringLiteral("AND EDITION =:sCLSH");
        s.markers = {{QStringLiteral("sCLSH"), m.edition}};
        break;
    case SubRowKind::ExtrasPrompt:
        s.sql << QStringLiteral("AND EDITION =:sPrompt");
        s.markers = {{QStringLiteral("sPrompt"), m.edition}};
        break;
    }
    return s;
}

int PriceTableRow::break1Units() const { return wholeNumber(break1); }
int PriceTableRow::break2Units() const { return wholeNumber(break2); }
int PriceTableRow::setNumber() const { return wholeNumber(minStock); }

namespace {

// The column indexes of a reader that reads one table's rows one after
// another, found by name once instead of on every row.  They are kept with
// the names of the layout they were found in and found again when the table
// at hand has another layout (a column added, an older table, another
// table), so they never point at the wrong column.  One set per thread.
class ColumnPlan {
public:
    // Keeps the pointers and not the text, so the names must outlive the plan, as string literals
    // do.
    explicit ColumnPlan(std::initializer_list<const char*> names) : names_(names) {}

    // The index of each name in t (-1 where t has no such column), in the
    // order the names were given.
    const std::vector<int>& of(const Table& t)
    {
        const auto& fields = t.structure().fields;
        // The sizes are compared first, which keeps layout_[i] in range, and the loop stops at the
        // first name that differs. Names are compared by position, so the same columns in another
        // order count as another layout. On the first call layout_ is empty, so a table with
        // columns is always looked up.
        bool same = fields.size() == layout_.size();
        for (size_t i = 0; same && i < fields.size(); ++i)
            same = fields[i].name == layout_[i];
        if (!same) {
            // The names are copied, so the next comparison does not need the earlier table to be
            // open still.
            layout_.clear();
            for (const auto& f : fields)
                layout_.push_back(f.name);
            // Emptied and refilled to one entry per asked name. A missing column still takes its
            // place as -1; leaving it out would shift the indexes after it.
            at_.clear();
            for (const char* name : names_)
                at_.push_back(t.fieldIndex(QLatin1String(name)));
        }
        // The reference stays good as long as the plan, but a later call with a table of another
        // layout rewrites what it shows.
        return at_;
    }
    const std::vector<const char*>& names() const { return names_; }

private:
    // The asked names, in order; at_ runs parallel to them.
    std::vector<const char*> names_;
    // The field names of the table that at_ was worked out for.
    std::vector<std::string> layout_;
    std::vector<int> at_;
};

// RowColumns for a planned reader: the columns asked for in the order of
// the plan's names, each by its kept index.
struct PlannedColumns : ColumnReads<PlannedColumns> {
    // Holds references only, so it must not outlive the plan or the table. One is made for each
    // row read, which is what starts next at 0 again.
    const std::vector<int>& columns;
    const std::vector<const char*>& names;
    const Table& row;
    // Position of the next read in names. Mutable because at() is const yet moves it on.
    mutable size_t next = 0;

    PlannedColumns(ColumnPlan& plan, const Table& t) : columns(plan.of(t)), names(plan.names()), row(t) {}
    int at(const char* name) const
    {
        // Checks that the reads follow the plan's order. Where assertions are compiled out nothing
        // checks it, and a read out of turn would quietly return another column's value.
        Q_ASSERT(next < names.size() && std::strcmp(names[next], name) == 0);
        Q_UNUSED(name);
        return columns[next++];
    }
};

} // namespace

StockItem readStockItem(const Table& t)
{
    // The reads below must follow this list exactly, name for name. A new column goes into both at
    // the same position, or the values after it land in the wrong fields. The plan is kept per
    // thread, so threads never share its vectors.
    thread_local ColumnPlan plan({
        "COYCODE", "BUSCODE", "LINKCODE", "MATCODECOY", "STKLINE", "STKGROUP", "SUBGROUP", "MATCODE",
        "SUPPCODE", "BARCODE", "MATACTIVE", "MATDESC", "MATCOST", "MATPRICE", "MATNUM", "MATBUY", "OPENSTK",
        "LINENO", "NOITEMS", "ITEMSOLD", "ITEMWARN", "ITEMDATE", "ITEMLIFE", "ITEMSTOCK", "REPLACE",
        "STOCKCODE", "AUTOLOAD", "UNITS", "WARNPER", "HASITEMS", "AUTHOR", "PUBLISHER", "EDITION", "SRCHNAME",
        "TOTALSOLD", "RETURNED", "RET_DATE", "LAST_ORD", "TOTAL_ORD", "LAST_SOLD", "NO_SOLD", "IMAGELOC",
        "DISCLIMIT", "NONSTOCK", "PROMPT", "NOLOYALTY", "fdesc", "disptext",
    });
    const PlannedColumns c{plan, t};
    StockItem i;
    i.recNo = t.recNo();
    i.coyCode = c.integer("COYCODE");
    i.busCode = c.text("BUSCODE");
    i.linkCode = c.text("LINKCODE");
    i.matCodeCoy = c.text("MATCODECOY");
    i.stkLine = c.text("STKLINE");
    i.stkGroup = c.text("STKGROUP");
    i.subGroup = c.text("SUBGROUP");
    i.matCode = c.text("MATCODE");
    i.suppCode = c.text("SUPPCODE");
    i.barCode = c.text("BARCODE");
    i.matActive = c.integer("MATACTIVE");
    i.matDesc = c.text("MATDESC");
    i.matCost = c.number("MATCOST");
    i.matPrice = c.number("MATPRICE");
    i.matNum = c.number("MATNUM");
    i.matBuy = c.number("MATBUY");
    i.openStk = c.number("OPENSTK");
    i.lineNo = c.number("LINENO");
    i.noItems = c.number("NOITEMS");
    i.itemSold = c.number("ITEMSOLD");
    i.itemWarn = c.number("ITEMWARN");
    i.itemDate = c.date("ITEMDATE");
    i.itemLife = c.number("ITEMLIFE");
    i.itemStock = c.number("ITEMSTOCK");
    i.replace = c.date("REPLACE");
    i.stockCode = c.text("STOCKCODE");
    i.autoLoad = c.integer("AUTOLOAD");
    i.units = c.text("UNITS");
    i.warnPer = c.number("WARNPER");
    i.hasItems = c.integer("HASITEMS");
    i.author = c.text("AUTHOR");
    i.publisher = c.text("PUBLISHER");
    i.edition = c.text("EDITION");
    i.srchName = c.text("SRCHNAME");
    i.totalSold = c.number("TOTALSOLD");
    i.returned = c.number("RETURNED");
    i.retDate = c.date("RET_DATE");
    i.lastOrd = c.date("LAST_ORD");
    i.totalOrd = c.number("TOTAL_ORD");
    i.lastSold = c.date("LAST_SOLD");
    i.noSold = c.number("NO_SOLD");
    i.imageLoc = c.text("IMAGELOC");
    i.discLimit = c.number("DISCLIMIT");
    i.nonStock = c.integer("NONSTOCK");
    i.prompt = c.integer("PROMPT");
    i.noLoyalty = c.integer("NOLOYALTY");
    i.fdesc = c.text("fdesc");
    i.dispText = c.integer("disptext");
    return i;
}

Supplier readSupplier(const Table& t)
{
    // Finds the columns by name on each read, so these lines may stand in any order, unlike those
    // of the planned readers.
    const RowColumns<const Table> c{t};
    Supplier s;
    s.suppCode = c.text("SUPPCODE");
    s.coyNo = c.integer("COYNO");
    s.suppCoy = c.text("SUPPCOY");
    s.conFName = c.text("CONFNAME");
    s.conInitial = c.text("CONINITIAL");
    s.conLName = c.text("CONLNAME");
    s.fullName = c.text("FULLNAME");
    s.busName = c.text("BUSNAME");
    s.descr = c.text("DESCR");
    s.bankAcct = c.text("BANKACCT");
    s.postAddr1 = c.text("POST_ADDR1");
    s.postAddr2 = c.text("POST_ADDR2");
    s.postAddr3 = c.text("POST_ADDR3");
    s.phyAddr1 = c.text("PHY_ADDR1");
    s.phyAddr2 = c.text("PHY_ADDR2");
    s.phyAddr3 = c.text("PHY_ADDR3");
    s.postCode = c.text("POSTCODE");
    s.phoneNo = c.text("PHONENO");
    s.mobNo = c.text("MOBNO");
    s.email = c.text("EMAIL");
    s.faxNo = c.text("FAXNO");
    s.supTrNo = c.text("SUPTRNO");
    s.gstReg = c.integer("GSTREG");
    s.country = c.text("COUNTRY");
    return s;
}

SubRow readSubRow(const Table& t)
{
    // The matching reads are in subRowWith, not here; change the two together.
    thread_local ColumnPlan plan({
        "COYCODE", "STKCODE", "ITEMCODE", "ITEMCOY", "EDITION", "MATCODECOY", "ITEMDESC", "ITEMPRICE",
        "ITEMBUY", "ITEMSTKD", "SOLD", "BARCODE", "ITEMIN", "ITEMOUT", "PICLOC", "fdesc", "prngrp",
    });
    SubRow r = subRowWith(PlannedColumns{plan, t});
    r.recNo = t.recNo();
    return r;
}

PriceTableRow readPriceTableRow(const Table& t)
{
    // Same order as the reads below, which take their indexes in turn.
    thread_local ColumnPlan plan({
        "COYCODE", "PRODCODE", "RRP", "PRICE1", "BREAK1", "PRICE2", "BREAK2", "PRICE3", "MINSTOCK", "MAXSTOCK",
        "AUTOORDER",
    });
    const PlannedColumns c{plan, t};
    PriceTableRow r;
    r.coyCode = c.integer("COYCODE");
    r.prodCode = c.text("PRODCODE");
    r.rrp = c.number("RRP");
    r.price1 = c.number("PRICE1");
    r.break1 = c.number("BREAK1");
    r.price2 = c.number("PRICE2");
    r.break2 = c.number("BREAK2");
    r.price3 = c.number("PRICE3");
    r.minStock = c.number("MINSTOCK");
    r.maxStock = c.number("MAXSTOCK");
    r.autoOrder = c.integer("AUTOORDER");
    return r;
}

DiscountSet readDiscountSet(const Table& t)
{
    const RowColumns<const Table> c{t};
    DiscountSet s;
    // This table stores the company as text, so it is trimmed and converted: " 1" gives 1. Empty
    // or non-numeric text gives 0.
    s.coyCode = c.text("COYCODE").trimmed().toInt();
    s.bucketCode = c.integer("BUCKETCODE");
    s.quantity = c.number("QUANTITY");
    s.price = c.number("PRICE");
    return s;
}

SetMember readSetMember(const Table& t)
{
    const RowColumns<const Table> c{t};
    // The values fill SetMember by position, so they must keep the order in which its fields are
    // declared.
    return {c.integer("COYCODE"), c.integer("BUCKETCODE"), c.text("MATCODE")};
}

StockLine readStockLine(const Table& t)
{
    const RowColumns<const Table> c{t};
    StockLine l;
    l.recNo = t.recNo();
    l.coyCode = c.integer("COYCODE");
    l.linkCode = c.text("LINKCODE");
    l.cntrlCode = c.text("CNTRLCODE");
    l.stkCoy = c.text("STKCOY");
    l.stkDesc = c.text("STKDESC");
    l.fdesc = c.text("fdesc");
    return l;
}

StockGroup readStockGroup(const Table& t)
{
    // The order here is that of the reads below, not that of the fields in StockGroup.
    thread_local ColumnPlan plan({
        "STKGRP", "STKSUBGRP", "GRPSALE", "GRPPERCENT", "SALESTART", "SALEEND", "COYCODE", "CNTRLCODE", "GRPDESC",
        "STKCOY", "LINKCODE",
    });
    const PlannedColumns c{plan, t};
    StockGroup g;
    g.recNo = t.recNo();
    g.stkGrp = c.text("STKGRP");
    g.stkSubGrp = c.text("STKSUBGRP");
    g.grpSale = c.integer("GRPSALE");
    g.grpPercent = c.number("GRPPERCENT");
    g.saleStart = c.date("SALESTART");
    g.saleEnd = c.date("SALEEND");
    g.coyCode = c.integer("COYCODE");
    g.cntrlCode = c.text("CNTRLCODE");
    g.grpDesc = c.text("GRPDESC");
    g.stkCoy = c.text("STKCOY");
    g.linkCode = c.text("LINKCODE");
    return g;
}

// tables_ is built from the member dataFolder_, not from the parameter, which has been moved from
// by then. This relies on dataFolder_ being declared before tables_ in the class.
StockRecords::StockRecords(QString dataFolder)
    : dataFolder_(std::move(dataFolder)), tables_(std::make_unique<data::KeptTables>(dataFolder_))
{
}

// Defined here because the header only forward-declares KeptTables, and the unique_ptr needs the
// complete type to delete it.
StockRecords::~StockRecords() = default;

namespace {

// Every row of the tag's key, in the tag's order, that passes keep.  The
// tag orders by its column, so the rows of the key follow one another.
template <class Record, class Reader, class Keep>
std::vector<Record> rowsOfKey(Table& t, const QString& tag, const QVariant& key, Reader read, Keep keep)
{
    std::vector<Record> out;
    // The table must already be on the order of the same tag, as the callers arrange through
    // tables_->get. Seek then stands on the first row of the key; no such row gives an empty list.
    if (!t.seek({key}))
        return out;
    const int k = t.fieldIndex(tag);
    // The type of the key picks the comparison: text is compared exactly, case included, and other
    // keys as integers.
    const bool text = key.typeId() == QMetaType::QString;
    for (; !t.eof(); t.next()) {
        const data::Field f = t.field(k);
        // The first row with another key ends the run. With keys 4, 4, 7 and a search for 4, two
        // rows are looked at and the walk stops at 7.
        if (text ? f.asString() != key.toString() : f.asInteger() != key.toLongLong())
            break;
        // A row that keep refuses is skipped without ending the walk, since a wanted row may
        // follow it under the same key.
        if (keep(t))
            out.push_back(read(t));
    }
    return out;
}

const auto everyRow = [](const Table&) { return true; };

} // namespace

std::optional<StockItem> StockRecords::item(const QString& matCodeCoy) const
{
    // An empty key names no item, so the table is not even asked for.
    if (matCodeCoy.isEmpty())
        return std::nullopt;
    Table& t = tables_->get(kItemTable, QStringLiteral("MATCODECOY"));
    if (!t.seek({matCodeCoy}))
        return std::nullopt;
    return readStockItem(t);
}

std::optional<StockItem> StockRecords::itemByCode(int coyCode, const QString& matCode) const
{
    if (matCode.isEmpty())
        return std::nullopt;
    Table& t = tables_->get(kItemTable, QStringLiteral("MATCODE"));
    // Several companies may use the same code, so the rows of the code are filtered by company. If
    // companies 1 and 2 both have "ABCD", a call for company 2 passes over the first one's row.
    // Should more than one row remain, the first in tag order is taken.
    const std::vector<StockItem> rows = rowsOfKey<StockItem>(
        t, QStringLiteral("MATCODE"), matCode, readStockItem,
        [coyCode](const Table& r) { return r.field(QStringLiteral("COYCODE")).asInteger() == coyCode; });
    return rows.empty() ? std::nullopt : std::optional<StockItem>(rows.front());
}

namespace {

// firstRowOfEachCode on the item table's MATCODE; an empty code names no
// item, as for itemByCode.
template <class Value, class Reader>
std::vector<std::optional<Value>> itemOfEachCode(Table& t, int coyCode, const QStringList& codes, Reader read)
{
    std::vector<std::optional<Value>> out =
        firstRowOfEachCode<Value>(t, QStringLiteral("MATCODE"), coyCode, codes, read);
    // The result has one entry per code at the same position. Entries for empty codes are cleared,
    // so a row with a blank MATCODE cannot answer for them.
    for (qsizetype i = 0; i < codes.size(); ++i)
        if (codes[i].isEmpty())
            out[size_t(i)].reset();
    return out;
}

} // namespace

// The answers line up with matCodes by position, with nullopt where the company has no such item.
// The table is asked for without a tag, since the rows are not walked in a tag's order here.
std::vector<std::optional<StockItem>> StockRecords::itemsByCode(int coyCode, const QStringList& matCodes) const
{
    return itemOfEachCode<StockItem>(tables_->get(kItemTable, {}, data::KeptTables::Use::LookUp), coyCode, matCodes,
                                      readStockItem);
}

std::vector<std::optional<double>> StockRecords::itemPricesByCode(int coyCode, const QStringList& matCodes) const
{
    Table& t = tables_->get(kItemTable, {}, data::KeptTables::Use::LookUp);
    // Found once before the look-up, so that reading a price needs neither a search by name nor a
    // whole StockItem.
    const int price = t.fieldIndex(QStringLiteral("MATPRICE"));
    return itemOfEachCode<double>(t, coyCode, matCodes, [price](const Table& r) { return r.field(price).asFloat(); });
}

std::optional<Supplier> StockRecords::supplier(const QString& suppCoy) const
{
    if (suppCoy.isEmpty())
        return std::nullopt;
    Table& t = tables_->get(kSupplierTable, QStringLiteral("SUPPCOY"));
    if (!t.seek({suppCoy}))
        return std::nullopt;
    return readSupplier(t);
}

std::optional<StockLine> StockRecords::stockLine(const QString& stkCoy) const
{
    if (stkCoy.isEmpty())
        return std::nullopt;
    Table& t = tables_->get(kStockLineTable, QStringLiteral("STKCOY"));
    if (!t.seek({stkCoy}))
        return std::nullopt;
    return readStockLine(t);
}

std::vector<StockGroup> StockRecords::groupsOfLine(const QString& stkCoy) const
{
    if (stkCoy.isEmpty())
        return {};
    Table& t = tables_->get(kGroupTable, QStringLiteral("STKCOY"));
    // No company filter is needed, because the line's key already ends in the company code.
    return rowsOfKey<StockGroup>(t, QStringLiteral("STKCOY"), stkCoy, readStockGroup, everyRow);
}

std::optional<StockGroup> StockRecords::groupOfCompany(int coyCode, const QString& stkGrp) const
{
    if (stkGrp.isEmpty())
        return std::nullopt;
    Table& t = tables_->get(kGroupTable, QStringLiteral("COYCODE"));
    // The tag orders by company, so this walks all the company's groups and keeps those whose code
    // matches exactly. coyCode goes in as an integer, which makes rowsOfKey compare numbers.
    const std::vector<StockGroup> rows = rowsOfKey<StockGroup>(
        t, QStringLiteral("COYCODE"), coyCode, readStockGroup,
        [&stkGrp](const Table& r) { return r.field(QStringLiteral("STKGRP")).asString() == stkGrp; });
    return rows.empty() ? std::nullopt : std::optional<StockGroup>(rows.front());
}

std::vector<SubRow> StockRecords::subRows(int coyCode, const QString& parentCode, SubRowKind kind) const
{
    std::vector<SubRow> out;
    // Without the table there are no sub-rows, and no query is made.
    if (!tables_->exists(kSubRowTable))
        return out;
    const SubRowSelection s = subRowSelection(kind);
    data::sql::Connection db(dataFolder_);
    data::sql::Query q(db);
    q.setSql(s.sql);
    // The two parameters common to all kinds are set here; the loop below adds one or two more,
    // depending on the kind.
    q.setParam(QStringLiteral("iCoyCode"), coyCode);
    q.setParam(QStringLiteral("sMatCode"), parentCode);
    for (const auto& [name, value] : s.markers)
        q.setParam(name, value);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        SubRow r = subRowFrom(q);
        // The record number comes from the query itself, as subRowFrom copies columns only.
        r.recNo = q.recNo();
        out.push_back(std::move(r));
    }
    return out;
}

std::optional<PriceTableRow> StockRecords::priceRow(int coyCode, const QString& prodCode) const
{
    // The table is optional, so its presence is tested before it is asked for; a missing one reads
    // as having no row.
    if (prodCode.isEmpty() || !tables_->exists(kPriceTable))
        return std::nullopt;
    Table& t = tables_->get(kPriceTable, QStringLiteral("PRODCODE"));
    const std::vector<PriceTableRow> rows = rowsOfKey<PriceTableRow>(
        t, QStringLiteral("PRODCODE"), prodCode, readPriceTableRow,
        [coyCode](const Table& r) { return r.field(QStringLiteral("COYCODE")).asInteger() == coyCode; });
    return rows.empty() ? std::nullopt : std::optional<PriceTableRow>(rows.front());
}

std::optional<DiscountSet> StockRecords::discountSet(int bucketCode) const
{
    if (!tables_->exists(kSetTable))
        return std::nullopt;
    Table& t = tables_->get(kSetTable, QStringLiteral("BUCKETCODE"));
    // The set's number alone is the key. The company is not compared here; it comes back in the
    // record.
    if (!t.seek({bucketCode}))
        return std::nullopt;
    return readDiscountSet(t);
}

std::vector<SetMember> StockRecords::setMembers(int bucketCode) const
{
    if (!tables_->exists(kSetMemberTable))
        return {};
    Table& t = tables_->get(kSetMemberTable, QStringLiteral("BUCKETCODE"));
    return rowsOfKey<SetMember>(t, QStringLiteral("BUCKETCODE"), bucketCode, readSetMember, everyRow);
}

// The statement narrows by company and item code, and the loop then picks the kinds and leaves out
// the item's own rows.
std::vector<SubRow> StockRecords::rowsNaming(int coyCode, const QString& itemCode) const
{
    std::vector<SubRow> out;
    if (itemCode.isEmpty() || !tables_->exists(kSubRowTable))
        return out;
    data::sql::Connection db(dataFolder_);
    data::sql::Query q(db);
    q.setSql({QStringLiteral("SELECT * FROM STKITEMS"), QStringLiteral("WHERE COYCODE =:iCoyCode"),
              QStringLiteral("AND ITEMCODE =:sItemCode")});
    q.setParam(QStringLiteral("iCoyCode"), coyCode);
    q.setParam(QStringLiteral("sItemCode"), itemCode);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        SubRow r = subRowFrom(q);
        const std::optional<SubRowKind> k = r.kind();
        // Details and prompts are left out: a detail's ITEMCODE may be its own code, so an equal
        // value there does not mean the row refers to this item. Markers of no kind give nullopt,
        // which equals none of the three.
        const bool names = k == SubRowKind::PackageComponent || k == SubRowKind::ComboComponent
                        || k == SubRowKind::OptionButton;
        // A row whose parent is the item itself is not a use by another item.
        if (names && r.stkCode != itemCode) {
            r.recNo = q.recNo();
            out.push_back(std::move(r));
        }
    }
    return out;
}

StockItem StockRecords::updateItem(const QString& matCodeCoy, const std::function<void(Table&)>& change)
{
    Table& t = tables_->get(kItemTable, QStringLiteral("MATCODECOY"));
    // Emptiness is tested first, so an empty key is reported like a missing item instead of being
    // sought.
    if (matCodeCoy.isEmpty() || !t.seek({matCodeCoy}))
        throw data::DataError("The item " + matCodeCoy.toStdString() + " is no longer in the item table.");
    // edit() locks the row and reads it again: the change starts from what
    // other lanes last posted.
    t.editRow(change);
    // Read after the change from the same table, so the caller gets the row as it now stands.
    // Nothing is flushed here; that is left to flushItemChanges or flushItems.
    return readStockItem(t);
}

void StockRecords::flushItemChanges()
{
    // Must ask for the table by the same tag as updateItem, so that it is the one holding those
    // changes.
    tables_->get(kItemTable, QStringLiteral("MATCODECOY")).flushOwnChanges();
}

// Runs in a fixed order: seek, lock, check, delete, flush. Up to the delete a failure leaves the
// item in place; after it, a failed flush is answered by taking the delete back.
void StockRecords::deleteItem(const QString& matCodeCoy, const std::function<void(const StockItem&)>& check)
{
    Table& t = tables_->get(kItemTable, QStringLiteral("MATCODECOY"));
    if (matCodeCoy.isEmpty() || !t.seek({matCodeCoy}))
        throw data::DataError("The item " + matCodeCoy.toStdString() + " is no longer in the item table.");
    // Locks the row and reads it again, so check judges what other lanes last posted, and the row
    // cannot change between the check and the delete.
    t.edit();
    try {
        // check may throw anything to keep the item, hence the catch of every type. The edit is
        // cancelled before the exception passes on, so the row does not stay locked.
        check(readStockItem(t));
    } catch (...) {
        t.cancel();
        throw;
    }
    // Marks the row deleted under its record lock, read again first.
    const uint32_t recNo = t.recNo();
    t.deleteRecord();
    try {
        // Uses the same method as the screens, so a hook set with setBeforeFlush can also bring
        // about the failure handled below.
        flushItems();
    } catch (const data::DataError&) {
        // Not on the disk for sure: the item stays, as the caller is told.
        try {
            // Returns to the row by its record number, kept from before the delete, so that recall
            // acts on that row wherever the table stands now.
            t.goTo(recNo);
            t.recall();
        } catch (const data::DataError&) {
            // the delete stands; the caller still hears of the failure
        }
        // Rethrows the flush failure. An error from the recall has been handled by then and does
        // not take its place.
        throw;
    }
}

void StockRecords::flushItems()
{
    // An empty std::function throws when called, so it is tested first. If the hook throws, the
    // flush below does not happen.
    if (beforeFlush_)
        beforeFlush_();
    tables_->get(kItemTable, QStringLiteral("MATCODECOY")).flush();
}

} // namespace brindle::stock
