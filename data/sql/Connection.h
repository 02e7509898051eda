#pragma once
// A database connection on one folder of tables: SQL over the folder's
// table files, run by SQLite through the "dbf" virtual-table module
// (DbfModule.h).  SQLite holds no rows; it reads them from the files.
//
//   Connection db = Connection::alias("YWQ");          // the data folder
//   Query q(db);
//   q.setSql("SELECT * FROM SALESDET WHERE COYCODE =:iCoyCode");
//   q.setParam("iCoyCode", 1);
//   q.open();
//
// Every table file of the folder is reachable by its file name without the
// extension, in any letter case.  Before each statement the tables it names
// are checked: a table added to the folder, or one whose structure changed
// (columns added, the file replaced), is seen by that statement.
//
// The tables a statement read stay open (shared) for the next statement
// only while a query of the connection is open; a connection with no open
// query holds no table open, so exclusive operations can run.
#include <QString>

#include <cstdint>
#include <memory>

namespace brindle::data::sql {

class Connection {
public:
    explicit Connection(const QString& folder);
    ~Connection();
    Connection(Connection&&) noexcept;
    Connection& operator=(Connection&&) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The connection of a database alias: "YWQ" is the data folder
    // (platform::paths().dataDir()).  DataError for any other alias.
    static Connection alias(const QString& name);
    // The connection on the program folder (the lane-local settings table).
    static Connection programFolder();

    const QString& folder() const;

    // Runs a statement that gives no rows (ALTER TABLE ... ADD ...).
    void exec(const QString& statement);

    // Records read by the statements' scans since the connection was made
    // (or since resetRecordsRead); tells whether an index was used.
    uint64_t recordsRead() const;
    void resetRecordsRead();

    struct Impl;
    Impl& impl() const { return *d; }

private:
    std::unique_ptr<Impl> d;
};

} // namespace brindle::data::sql
