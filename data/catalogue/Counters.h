#pragma once
// The number counters of the data folder and the tables that hold the
// numbers they hand out, and the mend of a counter that fell behind them.
//
//   for (const CounterMend& m : mendCounters(folder))   // a lane's start, brindle-data check
//       print(m.text());                                 // also in the lane's log
//
// The counters, each a column of one row per owner (the first row of the
// owner in file order counts):
//   StkCntrl.DBF LASTSLIPNO of a company   docket numbers, CshSales.dbf SLIPNO
//   StkCntrl.DBF LASTSTKORD of a company   supplier order numbers (StkOrder.DBF
//                                          ORDERNO) and requisition numbers
//                                          (JXRequisition.DBF REQNO, "REQ-12")
//   JXCntrl.DBF SCHEDTABNO of a company    automatic customer codes,
//                                          Clients.DBF CLICODE
//   JXSupp.DBF SUPTRNO of a supplier       supplier transaction numbers,
//                                          Creditors.DBF SUPTRNO (text)
// (A customer's job numbers, Clients.DBF LASTJOBNO, are letters and digits:
// the job save skips a number the customer's jobs hold and adds a job only
// under a code no job of the customer has, so they need no mend here.)
//
// How a counter stays ahead of its numbers.  The first three are raised by
// data::Table::incrementCounter, which has the raise on the disk before it
// returns the number, so a power cut never takes a counter back behind a
// number that was handed out, whatever the disk kept of the rows holding it.
// SUPTRNO is raised in the step that writes the invoice, which is on the disk
// before the step reports it saved.  What this mend is for: a folder a power
// cut left with a row holding a number that was being written when the
// counter was not yet on the disk (an invoice cut short), and folders from
// before the counters were synced or written by other programs.
//
// mendCounters raises each counter that stands behind the highest number its
// tables hold (deleted rows count: their numbers were handed out) to that
// number, in a locked step on a fresh read of the counter's row (a counter
// another lane raised meanwhile is left as it is), flushes it, and writes
// each mend to the log (qWarning, the lane's brindle.log).  Counter tables
// and number tables not in the folder are passed over; a counter that holds
// no number (text that is not a whole number, a value that is not finite)
// is left for the screen that raises it to refuse.  Throws DataError naming
// the table when one cannot be read or a counter row stays locked past the
// lock wait; the counters mended before it stay mended.
#include <QString>

#include <vector>

namespace brindle::data {

struct CounterMend {
    QString table;      // the counter's table, "StkCntrl.DBF"
    QString column;     // the counter, "LASTSLIPNO"
    QString owner;      // whose counter: "company 1", "supplier 1-ACME"
    double was = 0;     // the counter as found
    double raisedTo = 0;   // the highest number held, which it now holds
    QString heldIn;     // the table holding that number, "CshSales.dbf"

    // "The counter LASTSLIPNO of company 1 in StkCntrl.DBF stood at 41
    // while CshSales.dbf holds 42; it was raised to 42."
    QString text() const;
};

std::vector<CounterMend> mendCounters(const QString& folder);

} // namespace brindle::data
