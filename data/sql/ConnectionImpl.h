#pragma once
// Internals of Connection shared with Query.
#include "data/RecordLayout.h"
#include "data/sql/Connection.h"
#include "data/sql/DbfModule.h"
#include "data/sql/SqlDialect.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace brindle::data::sql {

struct Connection::Impl {
    struct Entry {
        QString path;              // the table file
        QByteArray localPath;      // the same, as the file system spells it
        uint64_t dev = 0, ino = 0;
        int64_t mtimeNs = 0, size = 0;
        QByteArray descriptors;    // header bytes after the first 32: the field descriptors
        RecordLayout layout;
        uint64_t version = 0;      // raised each time the virtual table is made again
    };

    // Table names compared without regard to letter case, with no copy made.
    struct Caseless {
        bool operator()(const QString& a, const QString& b) const
        {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        }
    };

    sqlite3* db = nullptr;
    ModuleContext ctx;
    std::map<QString, Entry, Caseless> tables;
    uint64_t versions = 0;
    int openQueries = 0;

    explicit Impl(const QString& folder);
    ~Impl();

    // Makes every table the statement names reachable and current, and
    // starts a new statement generation.
    void prepareTables(const Translation& t);
    // The entry of a table name (any case), null when the folder has no such table.
    const Entry* entry(const QString& name) const;
    // After a statement has run: closes the tables kept open when no query is open.
    void statementDone();
    void runAlter(const Translation& t);

    sqlite3_stmt* prepare(const std::string& sql);
    [[noreturn]] void fail(const std::string& what) const;

private:
    void ensure(const QString& name);
    void drop(const QString& name);
};

} // namespace brindle::data::sql
