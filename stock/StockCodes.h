#pragma once
// Adding a stock line, a group or a supplier only when its code is free:
// the duplicate test and the append are one step that no other lane can
// split, so two lanes adding one code at the same moment store one row.
//
//   NewLine line{"BAR", "Bar drinks", {}};
//   AddResult r = appendLineIfNew(dataFolder, 1, line);
//   if (r.outcome == AddOutcome::Duplicate) ...          // nothing written
//   DeleteLineResult d = deleteLineIfNoGroups(dataFolder, 1, r.recNo);
//
// Design.  Every adder of a company's line, group or supplier first takes
// the company's add lock: the record lock of the company's row of
// JXCntrl.DBF (data::Table::edit), which the customer adds take as well.
// Holding it, the adder opens the table afresh, looks the code up through
// the table's index (which shows every row another lane has posted), then
// appends and posts the new row, and only then lets the lock go.  A second
// lane adding the same code waits for the lock (up to the table's lock
// wait, 5 seconds) and its look-up then finds the first lane's row.  The
// delete of a line holds the same lock while it looks for groups, so a
// group added by another lane meanwhile keeps the line.
//
// Codes are compared as they will be stored: a character column keeps at
// most its width and drops trailing blanks (storedCode).  Line codes are
// compared with the letter case kept; a line code is a duplicate when the
// company has a line of the code trimmed, or of the code as it will be
// stored (leading blanks kept).  Group codes are compared as stored within
// the line; the empty group code counts like any other.  Supplier codes are
// trimmed before they are compared and stored.
//
// Failures throw data::DataError: the company has no JXCntrl.DBF row,
// another lane keeps the add lock beyond the wait, or a table refuses the
// write.  Nothing is added then.
#include "stock/StockRecords.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace brindle::stock {

// Widths of the codes as the tables store them.
inline constexpr int kLineCodeWidth = 20;       // StkLine.dbf CNTRLCODE
inline constexpr int kGroupCodeWidth = 10;      // StckGrp.DBF STKGRP
inline constexpr int kSupplierCodeWidth = 10;   // JXSupp.DBF SUPPCODE
inline constexpr int kInvoiceKeyWidth = 22;     // Creditors.DBF SUPPCOY

// The text as a character column of that width keeps it: cut to the width,
// trailing blanks dropped.
QString storedCode(const QString& text, int width);

inline const QString kCompanyTable = QStringLiteral("JXCntrl.DBF");
inline const QString kInvoiceTable = QStringLiteral("Creditors.DBF");

enum class AddOutcome {
    Added,
    Duplicate,
    Gone,   // what the row is added under (a group's line) is no longer there
};
struct AddResult {
    AddOutcome outcome = AddOutcome::Duplicate;
    uint32_t recNo = 0;   // the new row when added
};

// A new stock line as the maintenance screen writes it.
struct NewLine {
    QString code;          // "Line Code : " as typed
    QString description;   // STKDESC
    QString fdesc;         // fdesc
};

// A group's values as the maintenance screen writes them (add and edit).
struct GroupValues {
    QString code;          // STKGRP, as typed
    QString description;   // GRPDESC
    bool saleOn = false;   // GRPSALE 1 / 0
    double percent = 0;    // GRPPERCENT
    QDate saleStart;       // SALESTART
    QDate saleEnd;         // SALEEND
    bool taxEnabled = true;   // STKSUBGRP "YES" / "NO"
};

// A supplier's values as the maintenance screen writes them (add and edit).
struct SupplierValues {
    QString code;          // SUPPCODE, trimmed when added
    bool gstReg = true;    // GSTREG 1 / 0
    QString bankAcct, conFName, conInitial, conLName, busName, descr;
    QString phyAddr1, phyAddr2, phyAddr3, postAddr1, postAddr2, postAddr3;
    QString postCode, phoneNo, mobNo, faxNo, email;
};

// FULLNAME: first name + " " + initial + " " + last name, untrimmed.
QString supplierFullName(const SupplierValues& values);

// The company's add lock (see above), held from construction to
// destruction.  DataError when the company has no row or the lock is not
// had within the wait.
class CompanyAddLock {
public:
    CompanyAddLock(const QString& dataFolder, int coyCode);
    ~CompanyAddLock();
    CompanyAddLock(const CompanyAddLock&) = delete;
    CompanyAddLock& operator=(const CompanyAddLock&) = delete;

private:
    struct Held;
    Held* held_;
};

// Appends the row fill writes unless a live row already holds the same
// key (Table::postIfAbsent, under the table's header lock, which every
// path that adds these rows takes, the price-list loads too): Duplicate
// then, with nothing written.  DataError as for the post; the pending row
// is cancelled.
AddResult appendIfAbsent(data::Table& t, const QStringList& key, const std::function<void(data::Table&)>& fill);

// Adds the company's line: COYCODE, CNTRLCODE as typed, STKCOY (the code
// as typed + "-" + company), STKDESC, fdesc.
AddResult appendLineIfNew(const QString& dataFolder, int coyCode, const NewLine& line);
// Adds a group to the line: COYCODE, the line's CNTRLCODE and STKCOY, and
// the values.  Gone, nothing written, when the line is no longer there
// (another lane deleted it): the look runs under the add lock, which the
// line delete holds too.
AddResult appendGroupIfNew(const QString& dataFolder, int coyCode, const StockLine& line,
                           const GroupValues& values);
// Adds the company's supplier: SUPPCODE trimmed, COYNO, SUPTRNO "0",
// SUPPCOY (company + "-" + trimmed code) and the values.
AddResult appendSupplierIfNew(const QString& dataFolder, int coyCode, const SupplierValues& values);

// True when the company has a supplier of the code, trimmed (the code as
// appendSupplierIfNew stores it).
bool supplierCodeTaken(const QString& dataFolder, int coyCode, const QString& code);

// One row of a table changed in a locked step on a fresh read of it
// (data::Table::edit), then posted.  DataError when the row is gone
// (another lane deleted it), locked beyond the wait or not written; the
// row is left as it was.
void updateRow(const QString& dataFolder, const QString& table, uint32_t recNo,
               const std::function<void(data::Table&)>& change);
// Marks one row deleted under its record lock; nothing when another lane
// deleted it already.  DataError as for updateRow.
void deleteRow(const QString& dataFolder, const QString& table, uint32_t recNo);
// deleteRow after a look made again under the row's lock: stillFree is
// called with the row locked, and when it finds something that keeps the
// row (an item of a group, an invoice of a supplier, recorded by another
// lane while "Delete X?" was open) the row stays and the result is false.
// True when the row is deleted or was gone already.
bool deleteRowIf(const QString& dataFolder, const QString& table, uint32_t recNo,
                 const std::function<bool()>& stillFree);

// Writes a group's values (all but its code, line and company) into the
// current row of an open StckGrp.DBF that is being edited or appended.
void writeGroupValues(data::Table& groups, const GroupValues& values);
// The same for a supplier's values (all but its code, company and key).
void writeSupplierValues(data::Table& suppliers, const SupplierValues& values);

// Deletes the line at recNo unless it has groups, holding the add lock.
enum class DeleteLineResult { Deleted, HasGroups, Gone };
DeleteLineResult deleteLineIfNoGroups(const QString& dataFolder, int coyCode, uint32_t recNo);

// The company's lines whose code is exactly code (case kept), in file order.
std::vector<uint32_t> lineRowsOfCode(data::Table& linesByCode, int coyCode, const QString& code);

// True when a row of Creditors.DBF holds the supplier key: the whole key,
// as that table stores it (SUPPCOY of 22 characters).  False when the
// table is missing (no invoice can have been recorded).
bool supplierHasInvoices(const QString& dataFolder, const QString& suppCoy);

// True when an item of the company names the group code in STKGROUP,
// whatever the item's line.  An empty code names no group.
bool groupInUse(const QString& dataFolder, int coyCode, const QString& groupCode);

} // namespace brindle::stock
