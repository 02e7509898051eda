#pragma once
// The two number counters of the stock-control record StkCntrl.DBF, raised
// by one step for every caller: the last docket number LASTSLIPNO (each new
// docket of the counter) and the last supplier order or requisition number
// LASTSTKORD (supplier orders, replenishment, requisitions).
//
//   data::Table control;
//   control.open(dataFolder, kStockControlTable);
//   double slip = raiseStockControlCounter(control, coyCode, StockCounter::LastSlipNo);
//   double order = raiseStockControlCounter(control, coyCode, StockCounter::LastStockOrder);
//
// Design.  A company's stock-control row is its first row of the table in
// file order.  The raise is the data layer's locked counter step
// (data::Table::incrementCounter): the row is locked, read again from the
// file, raised by one and written before the lock goes, so lanes raising
// the same counter at the same moment each draw their own number and no
// number is drawn twice.  A company without a row gets one (both counters
// 0) the first time a counter is raised; when two lanes add one at the same
// moment, the first row in file order is the one both raise, and the other
// row is never read as a counter.
//
// Failures throw data::DataError naming the table: the table cannot be
// written, another lane keeps the row locked past the lock wait, or the
// counter holds no number (a value that is not finite), which a raise would
// only carry on; the counter is then left as it was found.
#include <QString>

#include <cstdint>

namespace brindle::data {
class Table;
}

namespace brindle::stock {

inline const QString kStockControlTable = QStringLiteral("StkCntrl.DBF");

// The counter columns.
namespace StockCounter {
inline const QString LastSlipNo = QStringLiteral("LASTSLIPNO");       // last docket number
inline const QString LastStockOrder = QStringLiteral("LASTSTKORD");   // last order or requisition number
} // namespace StockCounter

// The record number of the company's stock-control row in control (open on
// StkCntrl.DBF), or 0 when it has none.
uint32_t stockControlRow(data::Table& control, int coyCode);
// The same, adding the company's row (COYCODE, both counters 0) when it has
// none; returns the row that counts, which is the first in file order.
uint32_t stockControlRowMade(data::Table& control, int coyCode);

// Raises the company's counter by one in one locked step and returns the
// new value, the number the caller takes.
double raiseStockControlCounter(data::Table& control, int coyCode, const QString& counter);
// The same on a table opened for the call and closed again.
double raiseStockControlCounter(const QString& dataFolder, int coyCode, const QString& counter);

} // namespace brindle::stock
