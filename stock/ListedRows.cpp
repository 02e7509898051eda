/*
 * Keeps a list as record numbers and reads a row from the table only on demand. ListQueries
 * connects on its first run and passes each opened query to RecordList::take, which copies the
 * numbers and closes it. RecordList opens its own table at the first row read, and generation_ and
 * mark_ tell ListedRows when its copies are out of date.
 */
#include "stock/ListedRows.h"

#include "data/Table.h"
#include "data/sql/Connection.h"
#include "data/sql/Query.h"
#include "platform/Dialogs.h"

namespace brindle::stock {

ListQueries::ListQueries(QString dataFolder) : dataFolder_(std::move(dataFolder)) {}

ListQueries::~ListQueries()
{
    // The queries go before the connection they run on.
    queries_.clear();
}

void ListQueries::run(const ListStatement& s, RecordList& rows)
{
    if (!db_)
        db_ = std::make_unique<data::sql::Connection>(dataFolder_);
    const QString text = s.sql.join(QLatin1Char('\n'));
    // The key is the text without the parameter values, so a changed search reuses its query. A
    // new entry, or one reset after a failed open, is null and gets prepared here.
    std::unique_ptr<data::sql::Query>& q = queries_[text];
    if (!q) {
        q = std::make_unique<data::sql::Query>(*db_);
        q->setSql(s.sql);
    }
    for (const auto& [name, value] : s.params)
        q->setParam(name, value);
    try {
        q->open();
    } catch (...) {
        q.reset();   // prepared again next time
        throw;
    }
    rows.take(*q);
}

bool ListQueries::show(const ListStatement& s, RecordList& rows)
{
    try {
        run(s, rows);
    } catch (const std::exception& e) {
        rows.clear();
        platform::dialogs().error(QString::fromUtf8(e.what()));
    }
    return !rows.empty();
}

uint64_t ListQueries::recordsRead() const
{
    return db_ ? db_->recordsRead() : 0;
}

QString likePattern(const QString& text)
{
    return QLatin1Char('%') + text + QLatin1Char('%');
}

RecordList::RecordList(QString dataFolder, QString table)
    : dataFolder_(std::move(dataFolder)), tableName_(std::move(table))
{
}

RecordList::~RecordList() = default;

void RecordList::take(data::sql::Query& query)
{
    // Gathered in a local vector, so a throw midway leaves the old list whole.
    std::vector<uint32_t> records;
    records.reserve(size_t(query.rowCount()));
    for (query.first(); !query.eof(); query.next())
        records.push_back(query.recNo());
    query.close();
    records_ = std::move(records);
    ++generation_;
}

void RecordList::setRecords(std::vector<uint32_t> records)
{
    records_ = std::move(records);
    ++generation_;
}

void RecordList::append(const std::vector<uint32_t>& records)
{
    // generation_ stays put because earlier rows keep their indexes, so their copies remain valid.
    records_.insert(records_.end(), records.begin(), records.end());
}

void RecordList::clear()
{
    records_.clear();
    ++generation_;
}

int RecordList::rowOf(uint32_t recNo) const
{
    for (size_t i = 0; i < records_.size(); ++i)
        if (records_[i] == recNo)
            return int(i);
    return -1;
}

data::Table& RecordList::table() const
{
    if (!table_) {
        auto t = std::make_unique<data::Table>();
        t->open(dataFolder_, tableName_);
        table_ = std::move(t);
    }
    return *table_;
}

const data::Table& RecordList::at(int row) const
{
    data::Table& t = table();
    // The row is not range-checked, and the next call moves this same table, so values must be
    // read before then.
    t.goTo(records_[size_t(row)]);
    return t;
}

bool RecordList::copiesCurrent() const
{
    const std::optional<uint32_t> mark = table().changeMark();
    // A missing mark never counts as unchanged, so the first call returns false.
    const bool same = mark && mark == mark_;
    mark_ = mark;
    return same;
}

} // namespace brindle::stock
