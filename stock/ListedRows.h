#pragma once
// The rows of a list screen over one table: the record numbers a statement
// returned, in its order, with each row read from the table only when it is
// shown, and kept until another lane changes a row of the table.
//
//   ListedRows<Supplier> rows(dataFolder, kSupplierTable, readSupplier);
//   rows.take(query);                    // an open live query over JXSupp
//   for (int i = first; i < last; ++i) draw(rows.row(i));
//
// A list of 200,000 items costs a vector of record numbers; the statement's
// values are not copied (data::sql::Query keeps only the record numbers of
// a large result) and a grid reads the few rows it draws.  A row is read
// from the file (data::Table::goTo), so it shows what the table holds when
// it is drawn; the kept copies are dropped whenever the table's change mark
// (data::Table::changeMark) has moved since they were read.
//
// Failures of the reads throw data::DataError.
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace brindle::data {
class Table;
namespace sql {
class Connection;
class Query;
} // namespace sql
} // namespace brindle::data

namespace brindle::stock {

class RecordList;

// A list's statement with its parameters, as the list runs it; every
// typed value goes in as a parameter.
struct ListStatement {
    QStringList sql;
    std::vector<std::pair<QString, QVariant>> params;
    bool operator==(const ListStatement&) const = default;
};
// A list screen's statements on one connection to the data folder, each
// prepared once and run again with new parameters as the user types.  No
// table stays open between runs (each run closes its query).
class ListQueries {
public:
    explicit ListQueries(QString dataFolder);
    ~ListQueries();
    ListQueries(const ListQueries&) = delete;
    ListQueries& operator=(const ListQueries&) = delete;

    // Runs the statement and takes its record numbers into rows; throws
    // data::DataError (rows are left as they were).
    void run(const ListStatement& s, RecordList& rows);
    // The same, a failure shown as an error message (platform::dialogs())
    // and rows left empty.  True when the statement returned rows.
    bool show(const ListStatement& s, RecordList& rows);
    // Records the statements' scans have read so far.
    uint64_t recordsRead() const;

private:
    QString dataFolder_;
    std::unique_ptr<data::sql::Connection> db_;
    std::map<QString, std::unique_ptr<data::sql::Query>> queries_;
};

// The LIKE pattern of a typed search: "%" + text + "%" (a "%" or "_" in the
// text stays a wildcard).
QString likePattern(const QString& text);

class RecordList {
public:
    RecordList(QString dataFolder, QString table);
    ~RecordList();
    RecordList(const RecordList&) = delete;
    RecordList& operator=(const RecordList&) = delete;

    // Takes the record numbers of an open query's result, in its order, and
    // closes the query.  Throws what the query throws.
    void take(data::sql::Query& query);
    void setRecords(std::vector<uint32_t> records);
    // Adds records at the end (the next page of a list read a page at a
    // time): the rows before keep their places and their copies.
    void append(const std::vector<uint32_t>& records);
    void clear();

    // Moves whenever the records change; copies of rows taken under another
    // generation belong to another list.
    uint64_t generation() const { return generation_; }

    int count() const { return int(records_.size()); }
    bool empty() const { return records_.empty(); }
    uint32_t recNo(int row) const { return records_[size_t(row)]; }
    const std::vector<uint32_t>& records() const { return records_; }
    // The row holding the record, -1 when none does.
    int rowOf(uint32_t recNo) const;

protected:
    // The table on the row's record, read from the file now.
    const data::Table& at(int row) const;
    // True when copies read before may be used: the change mark has stayed
    // since the last call (the mark is read before the rows it covers).
    bool copiesCurrent() const;

private:
    data::Table& table() const;

    QString dataFolder_;
    QString tableName_;
    std::vector<uint32_t> records_;
    uint64_t generation_ = 0;
    mutable std::unique_ptr<data::Table> table_;
    mutable std::optional<uint32_t> mark_;
};

template <class Row>
class ListedRows : public RecordList {
public:
    using Reader = Row (*)(const data::Table&);
    ListedRows(QString dataFolder, QString table, Reader read)
        : RecordList(std::move(dataFolder), std::move(table)), read_(read)
    {
    }

    // The row as the table holds it now.
    Row row(int index) const
    {
        if (!copiesCurrent() || keptOf_ != generation() || kept_.size() > 4096) {
            kept_.clear();
            keptOf_ = generation();
        }
        const auto known = kept_.find(index);
        if (known != kept_.end())
            return known->second;
        Row r = read_(at(index));
        kept_.emplace(index, r);
        return r;
    }
    // The same for a grid that draws the row: a row that cannot be read
    // (the table was replaced under the list) draws empty.
    Row rowOrEmpty(int index) const
    {
        try {
            return row(index);
        } catch (const std::exception&) {
            return Row{};
        }
    }

private:
    Reader read_;
    mutable std::unordered_map<int, Row> kept_;
    mutable uint64_t keptOf_ = 0;
};

} // namespace brindle::stock
