/*
 * Reads and writes a company's stock-control row and its customer numbers at suppliers, both held
 * in DBF tables. The object keeps only the folder and the company number: each method opens its
 * tables anew, so results reflect the files at that moment. Saving and removing both consult
 * highestOrderNumberInUse(), which scans orders and requisitions, to keep the order counter from
 * falling below a number in use. Customer rows are addressed by record number, and
 * goToCustomerNumber() checks that number again before a row is changed or deleted.
 */
#include "purchasing/StockControl.h"

#include "data/DataError.h"
#include "data/Table.h"
#include "data/TextValues.h"
#include "purchasing/RecordColumns.h"
#include "purchasing/Requisitions.h"
#include "purchasing/SupplierOrders.h"
#include "purchasing/TypedNumber.h"
#include "stock/StockControlCounter.h"

#include <cmath>

namespace brindle::purchasing {

using data::Table;
using detail::ColumnWriter;

namespace {

// Serves reading only. save() writes its columns one by one because the counters are written under
// conditions.
const auto stockControlColumns = [](auto& r, auto&& v) {
    v("COYCODE", r.coyCode);
    v("STKKEY", r.stkKey);
    v("STKKEYCOY", r.stkKeyCoy);
    v("DESC", r.desc);
    v("LASTBARC", r.lastBarc);
    v("LASTSTKORD", r.lastStkOrd);
    v("LASTSLIPNO", r.lastSlipNo);
    v("BOOKLIST", r.bookList);
};

// One list for both directions: readRow fills the struct through it and saveCustomerNumber writes
// through it, so a column added here is both read and written.
const auto customerNumberColumns = [](auto& r, auto&& v) {
    v("COYCODE", r.coyCode);
    v("STKKEY", r.stkKey);
    v("STKKEYCOY", r.stkKeyCoy);
    v("SUPPCODE", r.suppCode);
    v("CUSTNUM", r.custNum);
};

StockControl readStockControlRow(const Table& t)
{
    return detail::readRow<StockControl>(t, stockControlColumns);
}

CustomerNumber readCustomerNumberRow(const Table& t)
{
    return detail::readRow<CustomerNumber>(t, customerNumberColumns);
}

// The customer-number row recNo of the company, the table standing on it;
// DataError when the row is gone or is another company's.
void goToCustomerNumber(Table& t, uint32_t recNo, int coyCode)
{
    // The caller's record number may come from a list read earlier, so the range is tested against
    // the refreshed count before moving. DBF records count from 1, which rules out 0.
    t.refresh();
    if (recNo == 0 || recNo > t.recordCount())
        throw data::DataError("Customer number row " + std::to_string(recNo) + " of StkCust.dbf is gone.");
    t.goTo(recNo);
    // A deleted DBF record keeps its place until the file is packed, so being in range does not
    // prove that the row still exists.
    if (t.isDeleted() || t.field(QStringLiteral("COYCODE")).asInteger() != coyCode)
        throw data::DataError("Customer number row " + std::to_string(recNo)
                              + " of StkCust.dbf is no longer this company's.");
}

} // namespace

QString stockKeyCoy(const QString& stkKey, int coyCode)
{
    // Key "MAIN" of company 3 gives "MAIN-3"; an empty key gives "-3".
    return stkKey + QLatin1Char('-') + QString::number(coyCode);
}

QString counterText(double value)
{
    return data::doubleText(value);
}

StockControlRecords::StockControlRecords(QString dataFolder, int coyCode)
    : dataFolder_(std::move(dataFolder)), coyCode_(coyCode)
{
}

std::optional<StockControl> StockControlRecords::read() const
{
    Table t;
    t.open(dataFolder_, stock::kStockControlTable);
    if (!stock::stockControlRow(t, coyCode_))
        return std::nullopt;
    return readStockControlRow(t);
}

StockControl StockControlRecords::save(const StockControlEntry& entry, bool adding)
{
    // Both texts are checked before anything is written.
    const std::optional<double> order = typedNumber(entry.lastStkOrd, true);
    if (!order)
        throw CounterTextError("\"" + entry.lastStkOrd.toStdString() + "\" is not a number of orders.");
    // The flag differs from the one above: an empty order text counts as 0, while an empty docket
    // text is refused.
    const std::optional<double> slip = typedNumber(entry.lastSlipNo, false);
    if (!slip)
        throw CounterTextError("\"" + entry.lastSlipNo.toStdString() + "\" is not a docket number.");
    // Compared as trimmed text, not as numbers. If the screen showed 1041 and another station has
    // since raised the counter to 1045, an untouched text leaves 1045 in place.
    const bool orderTyped = entry.lastStkOrd.trimmed() != entry.shownStkOrd.trimmed();
    const bool slipTyped = entry.lastSlipNo.trimmed() != entry.shownSlipNo.trimmed();
    if (orderTyped || adding) {
        // Equality is allowed: with 1041 in use, 1041 may be typed because the next number drawn
        // is 1042. An empty text counts as 0 and is refused once the company holds a number above
        // 0.
        const double inUse = highestOrderNumberInUse();
        if (*order < inUse)
            throw CounterInUseError("The last stock order cannot be below " + counterText(inUse).toStdString()
                                   + ": that number is in use.");
    }

    Table t;
    t.open(dataFolder_, stock::kStockControlTable);
    const uint32_t row = stock::stockControlRow(t, coyCode_);
    // An edit does not bring back a row that has vanished; only an add may create one.
    if (!row && !adding)
        throw data::DataError("The stock-control record of company " + std::to_string(coyCode_)
                              + " was deleted on another lane.");
    // Shared by new and existing rows. newRow forces both counters in, since a new row has no
    // earlier values to keep.
    const auto fill = [&](Table& r, bool newRow) {
        const ColumnWriter w{r};
        w("COYCODE", coyCode_);
        w("STKKEY", entry.stkKey);
        w("STKKEYCOY", stockKeyCoy(entry.stkKey, coyCode_));
        w("DESC", entry.desc);
        w("LASTBARC", entry.lastBarc);
        if (newRow || orderTyped) {
            // An emptied order text is stored as a blank field, not as 0. The check above lets it
            // through only when no number is in use.
            if (entry.lastStkOrd.trimmed().isEmpty())
                r.field(stock::StockCounter::LastStockOrder).clear();
            else
                w("LASTSTKORD", *order);
        }
        if (newRow || slipTyped)
            w("LASTSLIPNO", *slip);
        w("BOOKLIST", entry.bookList ? 1 : 0);
    };
    // An existing row is used even when adding, with newRow false, so counters the user did not
    // type keep the values in the file.
    if (row) {
        t.goTo(row);
        detail::editRow(t, [&](Table& r) { fill(r, false); });
    } else {
        detail::appendRow(t, [&](Table& r) { fill(r, true); });
        // A lane that made the company's row at the same moment wins: the
        // values go into the first row, the one every screen reads.
        const uint32_t first = stock::stockControlRow(t, coyCode_);
        if (first != t.recNo()) {
            const uint32_t mine = t.recNo();
            t.goTo(first);
            detail::editRow(t, [&](Table& r) { fill(r, false); });
            t.goTo(mine);
            t.deleteRecord();
            t.goTo(first);
        }
    }
    return readStockControlRow(t);
}

void StockControlRecords::remove()
{
    {
        Table cust;
        cust.open(dataFolder_, kCustomerNumberTable);
        // customerNumbers() returns its own list, so deleting does not disturb the walk. A row
        // that has gone meanwhile throws here, before the stock-control row is touched.
        for (const CustomerNumber& n : customerNumbers()) {
            goToCustomerNumber(cust, n.recNo, coyCode_);
            cust.deleteRecord();
        }
    }
    const double inUse = highestOrderNumberInUse();
    Table t;
    t.open(dataFolder_, stock::kStockControlTable);
    if (!stock::stockControlRow(t, coyCode_))
        return;
    // The counters stay: a row made again from 0 would hand out docket and
    // order numbers a second time.
    detail::editRow(t, [&](Table& r) {
        const ColumnWriter w{r};
        w("STKKEY", QString());
        w("STKKEYCOY", QString());
        w("DESC", QString());
        w("LASTBARC", QString());
        w("BOOKLIST", 0);
        // A blank counter or one below the highest number in use is raised to it: 1041 becomes
        // 1043 when order 1043 exists, while 1050 stays.
        const data::Field order = r.field(stock::StockCounter::LastStockOrder);
        if (order.isNull() || order.asFloat() < inUse)
            w("LASTSTKORD", inUse);
    });
}

double StockControlRecords::highestOrderNumberInUse() const
{
    double highest = 0;
    const auto take = [&](const QString& number) {
        bool ok = false;
        const double n = number.trimmed().toDouble(&ok);
        if (ok && std::isfinite(n) && n > highest)
            highest = n;
    };
    // A folder may lack either table (no orders or requisitions yet).
    if (data::tableExists(dataFolder_, kOrderTable)) {
        Table t;
        t.open(dataFolder_, kOrderTable);
        const int coy = t.fieldIndex(QStringLiteral("COYCODE"));
        const int no = t.fieldIndex(QStringLiteral("ORDERNO"));
        const QString company = QString::number(coyCode_);
        for (t.first(); !t.eof(); t.next())
            if (t.field(coy).asString().trimmed() == company)
                take(t.field(no).asString());
    }
    if (!data::tableExists(dataFolder_, kRequisitionTable))
        return highest;
    Table r;
    r.open(dataFolder_, kRequisitionTable);
    const int coy = r.fieldIndex(QStringLiteral("COYCODE"));
    const int no = r.fieldIndex(QStringLiteral("REQNO"));
    const QString prefix = QStringLiteral("REQ-");
    for (r.first(); !r.eof(); r.next()) {
        const QString reqNo = r.field(no).asString().trimmed();
        // Requisitions draw from the same counter as orders, so both are scanned. "REQ-1042"
        // counts as 1042, and numbers without the prefix are ignored.
        if (r.field(coy).asInteger() == coyCode_ && reqNo.startsWith(prefix))
            take(reqNo.mid(prefix.size()));
    }
    return highest;
}

double StockControlRecords::takeOrderNumber()
{
    return stock::raiseStockControlCounter(dataFolder_, coyCode_, stock::StockCounter::LastStockOrder);
}

double StockControlRecords::takeFreeOrderNumber(const std::function<bool(double)>& takeIfFree)
{
    constexpr int kMostPassedOver = 1000;
    // Each refused number stays drawn. With the counter at 1041 and 1042 and 1043 taken, the third
    // pass returns 1044. The limit ends the loop when the callback keeps refusing.
    for (int passed = 0; passed < kMostPassedOver; ++passed) {
        const double number = takeOrderNumber();
        if (takeIfFree(number))
            return number;
    }
    throw data::DataError("No free order number was found: the last " + std::to_string(kMostPassedOver)
                          + " numbers of the counter were all taken.");
}

std::vector<CustomerNumber> StockControlRecords::customerNumbers() const
{
    std::vector<CustomerNumber> out;
    Table t;
    t.open(dataFolder_, kCustomerNumberTable);
    const int coy = t.fieldIndex(QStringLiteral("COYCODE"));
    for (t.first(); !t.eof(); t.next())
        if (t.field(coy).asInteger() == coyCode_)
            out.push_back(readCustomerNumberRow(t));
    return out;
}

CustomerNumber StockControlRecords::saveCustomerNumber(std::optional<uint32_t> recNo, const QString& suppCode,
                                                      const QString& custNum)
{
    // The key is copied from the company's row at the time of saving and is empty when there is
    // none. Rows are looked up by COYCODE, so an empty key does not hide them.
    const std::optional<StockControl> control = read();
    CustomerNumber n;
    n.coyCode = coyCode_;
    n.stkKey = control ? control->stkKey : QString();
    n.stkKeyCoy = stockKeyCoy(n.stkKey, coyCode_);
    n.suppCode = suppCode;
    n.custNum = custNum;
    Table t;
    t.open(dataFolder_, kCustomerNumberTable);
    const auto fill = [&](Table& r) { customerNumberColumns(n, ColumnWriter{r}); };
    if (recNo) {
        goToCustomerNumber(t, *recNo, coyCode_);
        detail::editRow(t, fill);
    } else {
        detail::appendRow(t, fill);
    }
    // Read back from the table so that the caller gets the record number, by which SaveCustomer
    // finds the row again.
    return readCustomerNumberRow(t);
}

void StockControlRecords::deleteCustomerNumber(uint32_t recNo)
{
    Table t;
    t.open(dataFolder_, kCustomerNumberTable);
    // Moves to the row and checks its owner first, so an outdated record number cannot delete
    // another company's row.
    goToCustomerNumber(t, recNo, coyCode_);
    t.deleteRecord();
}

QString StockControlRecords::customerNumberAt(const QString& suppCode) const
{
    // The match is exact, including case. With several rows for one supplier, the first in file
    // order wins.
    for (const CustomerNumber& n : customerNumbers())
        if (n.suppCode == suppCode)
            return n.custNum;
    return {};
}

} // namespace brindle::purchasing
