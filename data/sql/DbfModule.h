#pragma once
// The SQLite virtual-table module "dbf": one virtual table per table file of
// a folder.  SQLite plans and evaluates the statement; the rows are read
// from the table file as the statement asks for them.
//
// Columns are the table's fields under their own names, declared with the
// types of declaredType() (SqlDialect.h); the rowid is the record number.
// Values: text without trailing blanks (an empty character field is '', not
// NULL), numbers as integers or reals, dates as 'YYYY-MM-DD' text, date-times
// as 'YYYY-MM-DD HH:MM:SS', logicals as 1/0, memos as text; an empty date or
// number and a null field give NULL.  Deleted rows are never seen.
//
// An equality or range condition on a column that has an index tag of its
// own name is answered through that tag, so only the records in the range
// are read; other scans read the table in record order.  A scan through a
// compound index tag holds the index's read lock until it ends and steps
// along the tag's entries; records the tag lists one after another in
// record order (one docket's lines) are read from the file at once.  Each
// scan reads the records afresh, and every record is read whole through the
// table's guarded read (Table::readRecords, or the table's own walk), never
// half written by another lane.
#include "data/RecordLayout.h"

#include <QString>

#include <cstdint>
#include <set>

struct sqlite3;

namespace brindle::data::sql {

// What the module shares with the connection that registered it.
struct ModuleContext {
    QString folder;
    // The table file the next CREATE VIRTUAL TABLE opens.
    QString pendingPath;
    // Raised by the connection for every statement it runs: a table is
    // re-read (rows other lanes added, records they changed) once per value.
    uint64_t generation = 1;
    // Records the scans have read; for tests of index use.
    uint64_t recordsRead = 0;
    // The layout of the table the last CREATE VIRTUAL TABLE opened.
    RecordLayout createdLayout;
    // The virtual tables of the connection (kept by the module).
    std::set<void*> tables;
};

// Registers the module; ctx must outlive the database handle.
void registerDbfModule(sqlite3* db, ModuleContext* ctx);

// Closes the tables the virtual tables keep open between statements.
void releaseIdleTables(ModuleContext* ctx);

} // namespace brindle::data::sql
