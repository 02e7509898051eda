/*
 * Walks a company's sale lines of a period in date order and picks out the dockets whose header
 * has no sale type. A report builds the docket set once, then asks it about the slip number of
 * each line the walk hands over. The walk first asks the date tag which days hold rows and looks
 * those days up one by one; where that gives no answer it scans the whole table and sorts what it
 * found. Both routes move the one table object the caller's column numbers refer to.
 */
#include "endofday/PeriodLines.h"

#include "data/DataError.h"
#include "data/Table.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace brindle::endofday {

UnpaidDockets::UnpaidDockets(const QString& dataFolder, const QString& headerTable, int coyCode)
{
    // Returning here leaves the set empty, so contains() answers false for every docket.
    if (!data::tableExists(dataFolder, headerTable))
        return;
    data::Table t;
    t.open(dataFolder, headerTable);
    const int number = t.fieldIndex(QStringLiteral("SLIPNO"));
    const int saleType = t.fieldIndex(QStringLiteral("SALETYPE"));
    if (number < 0 || saleType < 0)
        throw data::DataError("The table " + headerTable.toStdString() + " has no SLIPNO or SALETYPE.");
    t.forEachEqual(QStringLiteral("COYCODE"), coyCode, [&](const data::Table& row) {
        // Slip numbers are read as floating point; storing them as whole numbers, with the same
        // cast in contains(), makes the lookup an exact match.
        if (row.field(saleType).asString().trimmed().isEmpty())
            numbers_.insert(qint64(row.field(number).asFloat()));
    });
}

bool UnpaidDockets::contains(double slipNo) const
{
    return numbers_.count(qint64(slipNo)) != 0;
}

QString headerTableOf(const QString& lineTable)
{
    // Only the first letter decides, so any name not starting with R gets the CshSales.dbf header.
    return lineTable.startsWith(QLatin1Char('R'), Qt::CaseInsensitive) ? QStringLiteral("RCashSales.dbf")
                                                                       : QStringLiteral("CshSales.dbf");
}

QString lineTableFileOf(const QString& lineTable)
{
    return lineTable.startsWith(QLatin1Char('R'), Qt::CaseInsensitive) ? QStringLiteral("RSalesDet.dbf")
                                                                       : QStringLiteral("SalesDet.dbf");
}

PeriodLines::PeriodLines(const QString& dataFolder, const QString& lineTable) : table_(std::make_unique<data::Table>())
{
    table_->open(dataFolder, lineTable);
}

// Defined here because the header only forward-declares data::Table, and unique_ptr needs the
// complete type to delete it.
PeriodLines::~PeriodLines() = default;

int PeriodLines::column(const QString& name) const
{
    return table_->fieldIndex(name);
}

std::optional<std::pair<QDate, QDate>> PeriodLines::taggedDays(const QDate& from, const QDate& to)
{
    data::Table& t = *table_;
    if (!t.index())
        return std::nullopt;
    try {
        t.setOrder(QStringLiteral("SALEDATE"));
    } catch (const data::DataError&) {
        return std::nullopt;   // no such tag yet
    }
    t.setRange({from}, {to});
    // When no row falls in the range both dates stay invalid. That differs from nullopt: forEach()
    // then visits nothing instead of scanning the table.
    std::pair<QDate, QDate> days;
    if (!t.eof()) {
        const int date = t.fieldIndex(QStringLiteral("SALEDATE"));
        days.first = t.field(date).asDate();
        t.last();
        days.second = t.field(date).asDate();
    }
    t.setOrder(QString());
    return days;
}

void PeriodLines::forEach(int coyCode, const QDate& from, const QDate& to,
                          const std::function<void(const data::Table&)>& visit)
{
    data::Table& t = *table_;
    const int coy = t.fieldIndex(QStringLiteral("COYCODE"));
    const int date = t.fieldIndex(QStringLiteral("SALEDATE"));
    if (coy < 0 || date < 0)
        throw data::DataError("The table " + t.tableName().toStdString() + " has no COYCODE or SALEDATE.");
    if (!from.isValid() || !to.isValid() || from > to)
        return;
    // For 1 to 31 March with rows only from the 8th to the 15th, this makes 8 lookups, not 31.
    if (const auto days = taggedDays(from, to)) {
        // Each day's lines by the tag, in record order, every run of
        // neighbouring rows read in one block (a day's lines lie together,
        // as written).
        for (QDate day = days->first; day.isValid() && day <= days->second; day = day.addDays(1))
            t.forEachEqual(QStringLiteral("SALEDATE"), day, [&](const data::Table& row) {
                // The lookup is by date alone, so other companies' rows turn up here too.
                if (row.field(coy).asInteger() == coyCode)
                    visit(row);
            });
        return;
    }
    // Without the tag: the period's lines found in record order, then
    // visited by date (a stable sort keeps each day's lines as written).
    std::vector<std::pair<QDate, uint32_t>> found;
    for (t.first(); !t.eof(); t.next()) {
        const QDate day = t.field(date).asDate();
        if (day.isValid() && day >= from && day <= to && t.field(coy).asInteger() == coyCode)
            found.emplace_back(day, t.recNo());
    }
    // Records 1, 2 and 3 dated the 15th, 8th and 15th are visited as 2, 1, 3.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [day, recNo] : found) {
        t.goTo(recNo);
        visit(t);
    }
}

} // namespace brindle::endofday
