/*
 * Keeps a company's stock items as a list of record numbers and lets one current row drive
 * whatever depends on the item. A rebuilt list, a search hit or a click sets current_ and then
 * runs afterMove, which reads the item, gives its key to the shared context and updates the
 * buttons and batches. SQL goes through statement, which keeps one query per text, while the
 * current item is read through itemTable. FormActivate sets the flags that afterMove checks, so
 * the buttons and batches follow the current row only once it has run.
 */
#include "stock/StockHub.h"

#include "data/DataError.h"
#include "data/Table.h"
#include "data/sql/Connection.h"
#include "data/sql/Query.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "report/DisplayFormat.h"
#include "shell/CompanyControl.h"
#include "stock/ListedRows.h"
#include "stock/StockContext.h"
#include "stock/StockRecords.h"

#include <algorithm>

namespace brindle::stock {

using data::Table;
using data::sql::Query;

namespace {

// The list and the searches keep only the rows' record numbers (the grid
// reads each row it draws from the table): the statement asks for one
// column, so no other column of a wide table is read for every row.
const QString kSelectItems = QStringLiteral("SELECT MATCODE FROM MATERIALS");
const QString kOfCompany = QStringLiteral("WHERE COYCODE =:iCoyCode");
// The searches write the company condition without the blank.
const QString kSearchOfCompany = QStringLiteral("WHERE COYCODE=:iCoyCode");
const QString kCompanyParam = QStringLiteral("iCoyCode");

const QString kByCode = QStringLiteral("AND UPPER(MATCODE) =:sMatDesc");
const QString kByDescription = QStringLiteral("AND UPPER(MATDESC) LIKE UPPER(:sMatDesc)");
const QString kByAltCode = QStringLiteral("AND UPPER(SRCHNAME) LIKE UPPER(:sSrchName)");
// Only the column is put in upper case here, unlike the LIKE conditions, so letters in the
// parameter match only if the caller passes them in upper case.
const QString kFindCode = QStringLiteral("AND UPPER(MATCODE)=:sMatcode");
const QString kFindBarCode = QStringLiteral("AND UPPER(BARCODE)=:sMatcode");

// The totals in one pass over the company's rows.
const QStringList kTotals = {
    QStringLiteral("SELECT SUM(NOITEMS) AS TOTITEMS, SUM(NOITEMS * MATBUY) AS TOTVALUE,"),
    QStringLiteral("SUM(NOITEMS * MATPRICE) AS TOTRETAIL FROM MATERIALS"),
    kOfCompany,
    QStringLiteral("AND NONSTOCK = 0 AND NOITEMS > 0"),
};

// Not one of kHubTables: the hub opens without it, and afterMove checks that it exists before each
// batch lookup.
const QString kOrderDetailTable = QStringLiteral("OrdDetail.dbf");

// Tables the hub and the screens it opens need besides the item table.
const char* const kHubTables[] = {"JXCntrl.DBF", "StkLine.dbf", "StckGrp.DBF", "JXSupp.DBF", "StkCntrl.DBF"};

QString money(double v)
{
    return report::formatNumber(v, QStringLiteral("0.00"));
}

} // namespace

QString hubColumnTitle(HubColumn column)
{
    switch (column) {
    case HubColumn::Code:
        return QStringLiteral("Code");
    case HubColumn::Description:
        return QStringLiteral("Description");
    case HubColumn::Price:
        return QStringLiteral("Price");
    case HubColumn::InStock:
        return QStringLiteral("In stock");
    // Leaves the switch for the return at the end, so the function gives a text on every path.
    case HubColumn::AddDescr:
        break;
    }
    return QStringLiteral("Add descr");
}

QString HubRow::text(HubColumn column) const
{
    switch (column) {
    case HubColumn::Code:
        return matCode;
    case HubColumn::Description:
        return matDesc;
    case HubColumn::Price:
        return money(matPrice);
    case HubColumn::InStock:
        return report::formatValue(noItems);
    case HubColumn::AddDescr:
        break;
    }
    return fdesc;
}

// With widths 100, 200, 80, 60, 150 and a client width of 800, sum is 601 and the spare 184, so
// the two columns with a minimum get 92 each and become 192 and 292. At a client width of 500 the
// share is -58: they would drop to 42 and 142 and are raised to their minimums of 100 and 220.
std::vector<int> fittedColumnWidths(std::vector<int> widths, const std::vector<int>& minimums, int clientWidth)
{
    int sum = 11;
    int fitted = 0;
    for (size_t i = 0; i < widths.size(); ++i) {
        sum += widths[i];
        if (i < minimums.size() && minimums[i] > 0)
            ++fitted;
    }
    // Without a column to stretch, the division below would be by zero.
    if (fitted == 0)
        return widths;
    const int share = (clientWidth - sum - 15) / fitted;
    for (size_t i = 0; i < widths.size(); ++i) {
        // minimums may be shorter than widths; a column past its end counts as one without a
        // minimum.
        if (i >= minimums.size() || minimums[i] <= 0)
            continue;
        widths[i] = std::max(widths[i] + share, minimums[i]);
    }
    return widths;
}

std::vector<int> hubColumnMinimums()
{
    // In the order of HubColumn; a 0 marks a column that keeps its width.
    return {100, 220, 0, 0, 0};
}

QString HubTotals::itemsText() const
{
    return QStringLiteral("Total items:  ") + money(items) + (stale ? HubText::TotalsStale : QString());
}
QString HubTotals::valueText() const
{
    return QStringLiteral("Total value:  ") + money(value) + (stale ? HubText::TotalsStale : QString());
}
QString HubTotals::retailText() const
{
    return QStringLiteral("Total retail value : ") + money(retail) + (stale ? HubText::TotalsStale : QString());
}

QStringList itemBatchesStatement()
{
    // The parameter names here must match the three that itemBatches binds.
    return {QStringLiteral("SELECT ORDNUM, BATCHID,EXPDATE,MANDATE FROM ORDDETAIL"), kOfCompany,
            QStringLiteral("AND STOCKNO =:sStockNo"), QStringLiteral("AND BATCHID <>:sId"),
            QStringLiteral("ORDER BY ORDNUM")};
}

// q must already hold the text of itemBatchesStatement. Only the parameters are set here, so one
// prepared query can serve item after item.
std::vector<BatchRow> itemBatches(Query& q, int coyCode, const QString& matCode)
{
    std::vector<BatchRow> out;
    q.setParam(kCompanyParam, coyCode);
    q.setParam(QStringLiteral("sStockNo"), matCode);
    q.setParam(QStringLiteral("sId"), QString());
    q.open();
    for (q.first(); !q.eof(); q.next())
        out.push_back({q.field(QStringLiteral("ORDNUM")).asString(), q.field(QStringLiteral("BATCHID")).asString(),
                       q.field(QStringLiteral("EXPDATE")).asDate(), q.field(QStringLiteral("MANDATE")).asDate()});
    q.close();
    return out;
}

namespace {

// The columns of an item that a hub row shows.
HubRow readHubRow(const Table& t)
{
    // The table must already stand on the wanted record; nothing here moves it.
    const StockItem item = readStockItem(t);
    HubRow r;
    r.recNo = t.recNo();
    r.matCode = item.matCode;
    r.matDesc = item.matDesc;
    r.matPrice = item.matPrice;
    r.noItems = item.noItems;
    r.fdesc = item.fdesc;
    r.matActive = item.matActive;
    r.itemWarn = item.itemWarn;
    r.subGroup = item.subGroup;
    return r;
}

} // namespace

// The folder is moved into the context, so rows_ asks the context for it. This relies on context_
// being declared before rows_ in the class and therefore built first.
StockHub::StockHub(QString dataFolder, const StockHubRequest& request)
    : context_(std::make_unique<StockContext>(std::move(dataFolder), request)),
      rows_(context_->dataFolder(), kItemTable, readHubRow)
{
}

// Defined here because the header only forward-declares the types held by unique_ptr, and
// destroying them needs their full definitions. The queries go before the connection they use, as
// statements_ is declared after db_.
StockHub::~StockHub() = default;

int StockHub::coyCode() const
{
    return context_->coyCode();
}

void StockHub::showFailure(const std::exception& e) const
{
    platform::dialogs().error(QString::fromStdString(e.what()));
}

// The returned reference stays good while further statements are added, since the map holds
// pointers to the queries. The caller binds the parameters anew before each open.
Query& StockHub::statement(const QStringList& sql)
{
    if (!db_)
        db_ = std::make_unique<data::sql::Connection>(context_->dataFolder());
    // The joined text is both the SQL and the map key. Parameter values are not part of it, so a
    // search run at each keystroke finds the same query again.
    const QString key = sql.join(QLatin1Char('\n'));
    auto it = statements_.find(key);
    if (it == statements_.end()) {
        auto q = std::make_unique<Query>(*db_);
        q->setSql(key);
        it = statements_.emplace(key, std::move(q)).first;
    }
    return *it->second;
}

Table& StockHub::itemTable() const
{
    if (!items_) {
        // The table is stored only after it has opened, so a failed open leaves items_ empty and
        // the next call tries again.
        auto t = std::make_unique<Table>();
        t->open(context_->dataFolder(), kItemTable);
        items_ = std::move(t);
    }
    return *items_;
}

bool StockHub::openTables()
{
    try {
        const QString& folder = context_->dataFolder();
        // Each table is opened just to prove that it can be; the local object goes at the end of
        // the turn.
        for (const char* name : kHubTables) {
            Table t;
            t.open(folder, QLatin1String(name));
        }
        items_.reset();
        itemTable();
        // Set before the list is built, because afterMove leaves the buttons and batches alone
        // while this is false.
        bTablesOpen = true;
        // runList shows its own table errors and does not pass them on, so a failed list statement
        // does not turn bTablesOpen back to false.
        RefreshStock();
    } catch (const data::DataError&) {
        bTablesOpen = false;
        platform::dialogs().messageBox(HubText::UnableToOpen, {}, platform::MessageKind::Error);
    }
    return bTablesOpen;
}

bool StockHub::FormActivate(Activation why)
{
    if (why == Activation::ModalScreenClosed)
        return false;
    bBrowsing = true;
    bAppending = false;
    bEditing = false;
    totals_ = {};
    // titleClick flips the direction before it sorts, so starting from DESC makes the first click
    // ascending.
    sSortOrder = QStringLiteral("DESC");
    if (!bTablesOpen)
        openTables();
    try {
        caption_ = HubText::CaptionPrefix + shell::CompanyControl(context_->dataFolder()).businessName(coyCode());
    } catch (const data::DataError& e) {
        showFailure(e);
    }

    HubButtons b;
    // These three depend on the current row and may just have been set by afterMove through
    // openTables; a fresh HubButtons would put them back to their defaults.
    b.batchDetailsVisible = buttons_.batchDetailsVisible;
    b.packageItemsEnabled = buttons_.packageItemsEnabled;
    b.itemDetailsEnabled = buttons_.itemDetailsEnabled;
    try {
        const StockModes& m = context_->readModes();
        // The books mode is tested first and wins over the other settings. It leaves
        // optionsVisible at its default of true, so the legend becomes "Has options".
        if (m.bHasBooks) {
            b.itemDetailsVisible = b.suppliersDetailsVisible = false;
        } else if (m.settingsPresent) {
            b.itemDetailsVisible = b.suppliersDetailsVisible = m.bClothing;
            b.optionsVisible = m.hasOptions;
            // afterMove may enable the package button again for a later row, but it never changes
            // its visibility, so the button stays hidden.
            if (m.hasOptions)
                b.packageItemsVisible = b.packageItemsEnabled = false;
        } else {
            b.itemDetailsVisible = b.suppliersDetailsVisible = b.optionsVisible = false;
        }
    } catch (const data::DataError& e) {
        showFailure(e);
    }
    b.packageLegend = b.optionsVisible ? HubText::HasOptions : HubText::IsAPackage;
    buttons_ = b;

    CalcStockValue();
    // Comes last because a search can only move within a list that is already filled.
    if (!context_->request().sStockCode.isEmpty())
        searchCode(context_->request().sStockCode);
    return true;
}

QString StockHub::statusDate() const
{
    return report::formatDateTime(QDateTime(platform::appClock().today(), QTime()), QStringLiteral("d mmmm yyyy"));
}

// An empty orderLine gives the list without a sort. If the statement fails to open, the function
// returns before the current row changes or a callback runs.
void StockHub::runList(const QString& orderLine)
{
    try {
        QStringList sql{kSelectItems, kOfCompany};
        if (!orderLine.isEmpty())
            sql << orderLine;
        Query& q = statement(sql);
        q.setParam(kCompanyParam, coyCode());
        q.open();
        rows_.take(q);
    } catch (const data::DataError& e) {
        showFailure(e);
        return;
    }
    current_ = rows_.empty() ? -1 : 0;
    // The list callback runs before afterMove, so its listener knows the new rows before it hears
    // of a new current row.
    if (onListChanged)
        onListChanged();
    afterMove();
}

void StockHub::RefreshStock() { runList({}); }

namespace {

// Any sortOrder other than "DESC" sorts ascending, the empty string included. The column goes into
// the SQL as text and not as a parameter, so callers pass fixed names.
QString orderBy(const char* column, const QString& sortOrder)
{
    return QStringLiteral("ORDER BY ") + QLatin1String(column)
         + (sortOrder == QLatin1String("DESC") ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
}

} // namespace

void StockHub::ByMatCode() { runList(orderBy("MATCODE", sSortOrder)); }
void StockHub::ByMatDesc() { runList(orderBy("MATDESC", sSortOrder)); }
void StockHub::ByMatPrice() { runList(orderBy("MATPRICE", sSortOrder)); }

void StockHub::titleClick(HubColumn column)
{
    const bool sorts = column == HubColumn::Code || column == HubColumn::Description || column == HubColumn::Price;
    boldTitle_ = sorts ? std::optional<HubColumn>(column) : std::nullopt;
    // The direction flips on every title, even those that do not sort. From DESC, a click on Price
    // sorts ascending, a click on In stock flips to DESC and leaves the list alone, and the next
    // click on Price sorts ascending again.
    sSortOrder = sSortOrder == QLatin1String("DESC") ? QStringLiteral("ASC") : QStringLiteral("DESC");
    switch (column) {
    case HubColumn::Code:
        ByMatCode();
        break;
    case HubColumn::Description:
        ByMatDesc();
        break;
    case HubColumn::Price:
        ByMatPrice();
        break;
    case HubColumn::InStock:
    case HubColumn::AddDescr:
        break;
    }
}

void StockHub::CalcStockValue()
{
    // Clears the old sums and the stale mark first, so a failed query leaves zeros and not figures
    // from an earlier run. An item with 4 in stock, bought at 2.50 and sold at 4.00, adds 4, 10
    // and 16; one with -2 in stock adds nothing.
    totals_ = {};
    try {
        Query& q = statement(kTotals);
        q.setParam(kCompanyParam, coyCode());
        q.open();
        if (!q.eof()) {
            totals_.items = q.field(QStringLiteral("TOTITEMS")).asFloat();
            totals_.value = q.field(QStringLiteral("TOTVALUE")).asFloat();
            totals_.retail = q.field(QStringLiteral("TOTRETAIL")).asFloat();
        }
        q.close();
    } catch (const data::DataError& e) {
        showFailure(e);
    }
}

HubRow StockHub::row(int index) const
{
    // An index outside the list gives a default row, whose recNo is 0.
    if (index < 0 || index >= rowCount())
        return {};
    try {
        return rows_.row(index);
    } catch (const data::DataError&) {
        // A row the table no longer holds (the file was replaced) draws
        // empty until the next refresh.
        HubRow r;
        r.recNo = rows_.recNo(index);
        return r;
    }
}

int StockHub::rowOfRecord(uint32_t recNo) const
{
    return rows_.rowOf(recNo);
}

void StockHub::setCurrentRow(int index)
{
    // Choosing the current row again does nothing, which saves a read and a batch lookup;
    // currentItemWritten is the way to force both.
    if (index < 0 || index >= rowCount() || index == current_)
        return;
    current_ = index;
    afterMove();
}

std::optional<StockItem> StockHub::currentItem() const
{
    // Found by the context's key and not by the grid row, so it follows the last afterMove.
    return context_->currentItem();
}

void StockHub::afterMove()
{
    // Stays empty when there is no row or the read fails; both then clear the key, disable the two
    // buttons and empty the batches.
    std::optional<StockItem> item;
    if (current_ >= 0) {
        try {
            Table& t = itemTable();
            t.goTo(rows_.recNo(current_));
            item = readStockItem(t);
            // A record without a stored key gets one built from its code and company, in this copy
            // only; the table is not written.
            if (item->matCodeCoy.isEmpty())
                item->matCodeCoy = matCodeCoy(item->matCode, item->coyCode);
        } catch (const data::DataError& e) {
            showFailure(e);
        }
    }
    // Set before onCurrentChanged runs, so a listener that asks the context already gets the new
    // item.
    context_->setCurrentKey(item ? item->matCodeCoy : QString());
    if (bBrowsing && bTablesOpen) {
        if (!item) {
            // A package can open only its package items, an item flagged with hasItems only its
            // item details, and any other item both.
            buttons_.packageItemsEnabled = buttons_.itemDetailsEnabled = false;
        } else if (item->subGroup == ItemKind::Package) {
            buttons_.packageItemsEnabled = true;
            buttons_.itemDetailsEnabled = false;
        } else if (flagOn(item->hasItems)) {
            buttons_.packageItemsEnabled = false;
            buttons_.itemDetailsEnabled = true;
        } else {
            buttons_.packageItemsEnabled = buttons_.itemDetailsEnabled = true;
        }
        // Emptied before the lookup, so an error cannot leave the previous item's batches on show.
        batches_.clear();
        if (item) {
            try {
                if (data::tableExists(context_->dataFolder(), kOrderDetailTable))
                    batches_ = itemBatches(statement(itemBatchesStatement()), coyCode(), item->matCode);
            } catch (const data::DataError&) {
                // Without readable order lines the item shows no batches.
            }
        }
        buttons_.batchDetailsVisible = !batches_.empty();
    }
    if (onCurrentChanged)
        onCurrentChanged();
}

// The result keeps "no such record" apart from "found, but not in the list", because FindMatCode
// goes on to the bar code only after the first.
StockHub::Search StockHub::searchAndMove(const QString& condition, const QString& param, const QString& value)
{
    if (rows_.empty())
        return Search::NoRow;
    try {
        Query& q = statement({kSelectItems, kSearchOfCompany, condition});
        q.setParam(kCompanyParam, coyCode());
        q.setParam(param, value);
        // Only the first row the statement gives is used.
        q.open(1);
        const uint32_t found = q.eof() ? 0 : q.recNo();
        q.close();
        if (!found)
            return Search::NoRow;
        // The grid row of the record the search returned: the row of that
        // item's code.
        const int at = rowOfRecord(found);
        // The record exists but the list was built without it, for example when another lane added
        // it since.
        if (at < 0)
            return Search::NotInList;
        // Already standing on the match counts as Moved, without reading the item again.
        if (at != current_) {
            current_ = at;
            afterMove();
        }
        return Search::Moved;
    } catch (const data::DataError& e) {
        showFailure(e);
        return Search::NoRow;
    }
}

bool StockHub::searchCode(const QString& typed)
{
    if (typed.isEmpty())
        return false;
    // Matches the whole code and not its beginning: " ab12 " is searched as "AB12" and does not
    // find "AB123".
    return searchAndMove(kByCode, QStringLiteral("sMatDesc"), typed.trimmed().toUpper()) == Search::Moved;
}

bool StockHub::searchDescription(const QString& typed)
{
    if (typed.isEmpty())
        return false;
    // The case is left as typed, because this condition applies UPPER to both sides.
    return searchAndMove(kByDescription, QStringLiteral("sMatDesc"), likePattern(typed.trimmed())) == Search::Moved;
}

bool StockHub::searchAltCode(const QString& typed)
{
    if (typed.isEmpty())
        return false;
    return searchAndMove(kByAltCode, QStringLiteral("sSrchName"), likePattern(typed.trimmed())) == Search::Moved;
}

bool StockHub::FindMatCode(const QString& code)
{
    const Search byCode = searchAndMove(kFindCode, QStringLiteral("sMatcode"), code);
    // A code that exists but is not in the list ends the search with false; its text is not tried
    // as a bar code.
    if (byCode != Search::NoRow)
        return byCode == Search::Moved;
    return searchAndMove(kFindBarCode, QStringLiteral("sMatcode"), code) == Search::Moved;
}

bool StockHub::GotoStockCode(const QString& text)
{
    // A try with the same text as an earlier one would find what it found
    // (a scanned bar code is the same in every case): it is not run again.
    QStringList tried;
    // "Ab1" can take three tries, "AB1" two and "12345" one; the first that moves the grid ends
    // the loop.
    for (const QString& t : {text.toUpper(), text.toLower(), text}) {
        if (tried.contains(t))
            continue;
        if (FindMatCode(t))
            return true;
        tried << t;
    }
    return false;
}

bool StockHub::locateMatCode(const QString& matCode)
{
    try {
        // The code is passed on as given, neither trimmed nor changed in case, unlike in the
        // search boxes.
        const std::optional<StockItem> item = context_->records().itemByCode(coyCode(), matCode);
        // An unknown code and an item outside the list both end up as -1.
        const int at = item ? rowOfRecord(item->recNo) : -1;
        if (at < 0)
            return false;
        if (at != current_) {
            current_ = at;
            afterMove();
        }
        return true;
    } catch (const data::DataError& e) {
        showFailure(e);
        return false;
    }
}

} // namespace brindle::stock
