#pragma once
// The stock-control record of a company (StkCntrl.DBF: its key, description,
// last bar code, the docket and order counters and the book-shop switch) and
// our customer numbers at its suppliers (StkCust.dbf), as typed records with
// the steps that keep them.
//
//   StockControlRecords records(dataFolder, coyCode);
//   std::optional<StockControl> row = records.read();
//   double next = records.takeOrderNumber();                  // LASTSTKORD + 1, locked
//   for (const CustomerNumber& n : records.customerNumbers()) ...
//   QString printed = records.customerNumberAt("ACME");      // for the printed order
//
// Design.  The company's stock-control row is its first row in file order
// (stock/StockControlCounter.h); every screen reads that one.  Counters are
// only ever raised through the locked counter step, which also makes the
// row when a company has none.  A save from the configuration screen edits
// the row on a fresh read under its record lock and writes a counter only
// when the user changed its text: a counter another lane raised while the
// screen was open keeps its raised value instead of being set back to the
// number the screen showed (which would hand out docket or order numbers a
// second time).  A save that starts a new row finds the row another lane
// made meanwhile and saves into it, so a company keeps one row.
//
// LASTSTKORD never goes below the highest number an order or requisition
// of the company holds: a lower typed value is refused (the next number
// would be one in use), and "Delete" keeps the counters in the company's
// row while it takes away the rest.
//
// Customer numbers belong to the company whose COYCODE they carry; the
// screen shows, keeps and deletes only those, in file order.
//
// Every failure throws data::DataError naming the table, leaving the row as
// it was; a typed number that does not convert throws CounterTextError.
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace brindle::purchasing {

inline const QString kCustomerNumberTable = QStringLiteral("StkCust.dbf");

// One row of StkCntrl.DBF.
struct StockControl {
    uint32_t recNo = 0;
    int coyCode = 0;          // COYCODE
    QString stkKey;           // STKKEY: "Unique code :"
    QString stkKeyCoy;        // STKKEYCOY: STKKEY-company
    QString desc;             // DESC
    QString lastBarc;         // LASTBARC: kept for the user only
    double lastStkOrd = 0;    // LASTSTKORD: last order or requisition number
    double lastSlipNo = 0;    // LASTSLIPNO: last docket number
    int bookList = 0;         // BOOKLIST: 1 = book-shop mode

    bool bookShop() const { return bookList == 1; }
};

// One row of StkCust.dbf.
struct CustomerNumber {
    uint32_t recNo = 0;
    int coyCode = 0;          // COYCODE
    QString stkKey;           // STKKEY of the company's stock-control row when saved
    QString stkKeyCoy;        // STKKEYCOY
    QString suppCode;         // SUPPCODE
    QString custNum;          // CUSTNUM
};

// STKKEY + "-" + company: STKKEYCOY of both tables.
QString stockKeyCoy(const QString& stkKey, int coyCode);

// The texts of the configuration screen's record half, as typed, with the
// counters' texts as they stood when the edit began.
struct StockControlEntry {
    QString stkKey;
    QString desc;
    QString lastBarc;
    QString lastStkOrd;       // "Last Stock Order :"; empty counts as 0
    QString lastSlipNo;       // "Last Sales Slip No. :"; must be a number
    bool bookList = false;
    QString shownStkOrd;      // the counter texts when the edit began
    QString shownSlipNo;
};

// A counter text that is not a number.
class CounterTextError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// A last stock order below a number an order or requisition holds.
class CounterInUseError : public CounterTextError {
public:
    using CounterTextError::CounterTextError;
};

// A counter as the screen shows it: its shortest decimal text ("1041").
QString counterText(double value);

class StockControlRecords {
public:
    StockControlRecords(QString dataFolder, int coyCode);

    const QString& dataFolder() const { return dataFolder_; }
    int coyCode() const { return coyCode_; }

    // The company's stock-control row as the file holds it now.
    std::optional<StockControl> read() const;
    // Saves the record half: a new row when adding and the company has none
    // (else the company's row), with STKKEYCOY, the two counters as typed
    // (each only when changed, see above) and BOOKLIST 1 or 0.  Returns the
    // row as written.  CounterTextError for a counter text that does not
    // convert or a last stock order below the highest number in use,
    // DataError when the write fails; nothing is written then.
    StockControl save(const StockControlEntry& entry, bool adding);
    // Deletes the company's customer numbers and then the stock-control
    // record's own values (key, description, last bar code, book labels);
    // the row stays with its counters, LASTSTKORD raised to the highest
    // number in use when it was below.
    void remove();
    // The highest order number (StkOrder.DBF ORDERNO) or requisition number
    // (JXRequisition.DBF REQNO, after "REQ-") the company's rows hold; 0
    // when none.
    double highestOrderNumberInUse() const;

    // LASTSTKORD raised by one in one locked step: the next supplier order
    // or requisition number.
    double takeOrderNumber();
    // A number the program picks itself: takeOrderNumber() again until
    // taken(number) says the number is free (it may write the row that
    // takes it in the same step), so a number another program's rows hold
    // already is passed over and the counter raised past it.  DataError
    // after a thousand numbers in a row were taken.
    double takeFreeOrderNumber(const std::function<bool(double)>& takeIfFree);

    // The company's customer numbers in file order.
    std::vector<CustomerNumber> customerNumbers() const;
    // Saves a customer number: a new row, or the row recNo when it is still
    // the company's; STKKEY from the company's stock-control row.  Returns
    // the row as written.
    CustomerNumber saveCustomerNumber(std::optional<uint32_t> recNo, const QString& suppCode, const QString& custNum);
    // Deletes row recNo when it is the company's.
    void deleteCustomerNumber(uint32_t recNo);
    // CUSTNUM of the company's first row for the supplier; empty when none.
    QString customerNumberAt(const QString& suppCode) const;

private:
    QString dataFolder_;
    int coyCode_;
};

} // namespace brindle::purchasing
