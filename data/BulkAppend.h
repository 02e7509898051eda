#pragma once
// Many rows appended to a table held exclusively, with the table header's
// count, date and automatic counters written once at the end rather than
// with every row.  For moving a large number of rows at once (the sales
// library's copy), where three writes a row would cost more than the rows.
//
//   data::Table library;
//   library.open(folder, "RSalesDet.dbf", data::OpenMode::Exclusive);
//   data::BulkAppend bulk(library);       // DataError unless held exclusively
//   for (...) { library.append(); ...; library.post(); }
//   bulk.finish();                        // the header counts the rows
//   library.flush();
//
// While it lasts, the rows go to the file and the table itself reads them
// as usual; the header on the disk keeps the count it had, so a lane killed
// half way leaves a table without the rows appended since (the next append
// writes over them), never a count of rows the file lacks.  A flush, a
// refresh or close writes the header first, as does the end of the bulk
// append.  A table with an index keeps its header written row by row (the
// index must never hold a row the header does not count).
namespace brindle::data {

class Table;

class BulkAppend {
public:
    // DataError when the table is not open exclusively.
    explicit BulkAppend(Table& table);
    // Ends it as finish() does; a failure to write the header is left to
    // the table's close, which reports it.
    ~BulkAppend();
    BulkAppend(const BulkAppend&) = delete;
    BulkAppend& operator=(const BulkAppend&) = delete;

    // Writes the header's count, date and counters of the rows appended;
    // DataError when it cannot.  The table appends row by row again.
    void finish();

private:
    Table* table_;
};

} // namespace brindle::data
