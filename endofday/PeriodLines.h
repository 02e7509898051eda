#pragma once
// The sale lines of a period, read once: the company's rows of SalesDet.dbf
// (or of the library's RSalesDet.dbf) dated from one day to another, both
// included, walked through the table's SALEDATE tag in date order, the
// lines of one day in the order they were written.
//
//   PeriodLines lines(dataFolder, QStringLiteral("SalesDet.dbf"));
//   const int code = lines.column("MATCODE"), net = lines.column("NETPRICE");
//   lines.forEach(1, from, to, [&](const data::Table& t) {
//       sums[t.field(code).asString()] += t.field(net).asFloat();
//   });
//
// The reports that total a period's lines per item (the item sales
// summary and its family, the stock line chart) read them this way rather
// than by a statement per item, or by a statement that sorts the period:
// each line is read once and grouped as it comes, and a group's lines are
// already in date order.  A month of a year's table reads a month's rows.
//
// The tag is this system's, added by the start-up upgrade; a table whose
// index lacks it (the lane that found the table in use leaves it for a
// later start) is read whole in record order and its lines of the period
// are visited in date order all the same.  Deleted rows are passed over.
// A table that cannot be opened or read throws data::DataError.
#include <QDate>
#include <QString>

#include <QByteArray>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

namespace brindle::data {
class Table;
}

namespace brindle::endofday {

class PeriodLines {
public:
    // Opens the line table (shared) in the data folder.
    PeriodLines(const QString& dataFolder, const QString& lineTable);
    ~PeriodLines();
    PeriodLines(const PeriodLines&) = delete;
    PeriodLines& operator=(const PeriodLines&) = delete;

    // A column's index for Table::field; -1 when the table has no such column.
    int column(const QString& name) const;
    // Visits each line of the company dated from..to with the table on it
    // (visit reads fields and must not move the table).
    void forEach(int coyCode, const QDate& from, const QDate& to,
                 const std::function<void(const data::Table&)>& visit);
private:
    // The first and last day the date tag holds between from and to;
    // nothing when the table has no date tag.
    std::optional<std::pair<QDate, QDate>> taggedDays(const QDate& from, const QDate& to);

    std::unique_ptr<data::Table> table_;
};

// The company's dockets not completed, in a docket header table
// (CshSales.dbf, or the library's RCashSales.dbf): those whose header has no
// SALETYPE, which storing a paid docket writes.  A docket being rung up,
// held ("Hold sale") or left open is one; the sales reports pass over its
// lines, as the banking figures pass over its money, and count a held
// docket once it is paid, on the day it is paid (the counter dates its
// lines by its payment).  Lines whose header is not there at all count.
// Read once for a report, through the table's COYCODE tag where it has
// one; no header table, no docket left out.
//
//   UnpaidDockets unpaid(dataFolder, headerTableOf(QStringLiteral("SalesDet.dbf")), 1);
//   if (unpaid.contains(q.field("SLIPNO").asFloat())) continue;
class UnpaidDockets {
public:
    UnpaidDockets(const QString& dataFolder, const QString& headerTable, int coyCode);
    bool contains(double slipNo) const;

private:
    std::unordered_set<qint64> numbers_;
};

// The header table of a line table: CshSales.dbf for SalesDet.dbf, the
// library's RCashSales.dbf for RSalesDet.dbf (any letter case).
QString headerTableOf(const QString& lineTable);
// The file of a line table a statement names: SalesDet.dbf for SALESDET,
// RSalesDet.dbf for RSALESDET (any letter case, with or without ".dbf").
QString lineTableFileOf(const QString& lineTable);

// The positions of n groups in the order of their codes as the text's
// bytes compare (the order of an ORDER BY on the code); codeOf(i) gives
// group i's code.  Then reorder(v, order) puts a vector in that order.
template <class CodeOf>
std::vector<size_t> codeOrder(size_t n, CodeOf codeOf)
{
    std::vector<size_t> order(n);
    std::vector<QByteArray> keys(n);
    for (size_t i = 0; i < n; ++i) {
        order[i] = i;
        keys[i] = codeOf(i).toUtf8();
    }
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    return order;
}

template <class T>
void reorder(std::vector<T>& v, const std::vector<size_t>& order)
{
    std::vector<T> sorted;
    sorted.reserve(order.size());
    for (size_t i : order)
        sorted.push_back(std::move(v[i]));
    v = std::move(sorted);
}

} // namespace brindle::endofday
