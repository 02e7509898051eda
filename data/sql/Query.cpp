/*
 * Runs one SQL statement through SQLite and presents its rows as a dataset that can be walked,
 * read and sometimes edited. open() has the text translated, prepares and binds it, then steps
 * through the rows before it returns, so moving about later never steps SQLite. A read-only result
 * holds values; a live one holds record numbers and writes through a Table of its own, with values
 * kept beside them while the result is small. Change marks of that table decide when a row must be
 * read again. Parameters must have values before open(), and setSql() closes the result.
 */
#include "data/sql/Query.h"

#include "data/DataError.h"
#include "data/Table.h"
#include "data/TextValues.h"
#include "data/sql/ConnectionImpl.h"
#include "data/sql/SqlDialect.h"

#include <QHash>

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <optional>

namespace brindle::data::sql {

namespace {

// Strips blanks from the end only; leading blanks stay significant. Text of nothing but blanks
// becomes the empty string, not NULL.
QString rightTrimmed(QString s)
{
    while (!s.isEmpty() && s.back() == QLatin1Char(' '))
        s.chop(1);
    return s;
}

QString numberText(double d)
{
    // Below 9e15 a double holds whole numbers exactly and the cast to qint64 cannot overflow, so
    // 12.0 becomes "12" and large numbers get no exponent. Fractions, huge values, infinities and
    // NaN take the other path with 15 significant digits.
    if (d == std::floor(d) && std::fabs(d) < 9e15)
        return QString::number(qint64(d));
    return QString::number(d, 'g', 15);
}

bool isNumberVariant(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

void bindText(sqlite3_stmt* s, int k, const QString& text)
{
    const QByteArray b = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call. That is needed because b is
    // destroyed on return, while the statement is stepped later. Parameter numbers k start at 1.
    sqlite3_bind_text(s, k, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

void bindNumber(sqlite3_stmt* s, int k, double d)
{
    // Whole values go in as integers, as in numberText(), so 42.0 is bound as 42 and only true
    // fractions or very large values are bound as reals.
    if (d == std::floor(d) && std::fabs(d) < 9e15)
        sqlite3_bind_int64(s, k, sqlite3_int64(d));
    else
        sqlite3_bind_double(s, k, d);
}

// Refuses a value that cannot be converted. It throws out of bindParam(), and open() then closes
// the query, so a bad parameter never turns silently into a different condition.
[[noreturn]] void badParam(const QString& name, const char* want, const QVariant& v)
{
    throw DataError(("SQL error: the parameter :" + name + " needs " + QLatin1String(want) + ", not '"
                     + v.toString() + "'.")
                        .toStdString());
}

// Binds one parameter, converted to the type of the column it is compared
// with when that column is known.
void bindParam(sqlite3_stmt* s, int k, const QString& name, const QVariant& v, const FieldDesc* f)
{
    // SQL NULL equals nothing, so a parameter without a value compared with = selects no rows.
    if (!v.isValid() || v.isNull())
        return void(sqlite3_bind_null(s, k));
    const int type = v.typeId();
    if (f) {
        switch (f->type) {
        case FieldType::Character:
        case FieldType::Varchar:
        case FieldType::Memo:
            // Numbers compared with a text column become text first: 12.0 is bound as '12', not
            // '12.0'.
            if (isNumberVariant(v))
                return bindText(s, k, numberText(v.toDouble()));
            // Dates in text columns are compared in day-first form, so 5 March 2024 is bound as
            // '05/03/2024'. A real date column gets the ISO form further down.
            if (type == QMetaType::QDate)
                return bindText(s, k, v.toDate().toString(QLatin1String("dd/MM/yyyy")));
            if (type == QMetaType::Bool)
                return bindText(s, k, v.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
            // The table's text comes without trailing blanks, so the value must lose its own: 'AB
            // ' would otherwise never equal the stored 'AB'.
            return bindText(s, k, rightTrimmed(v.toString()));
        case FieldType::Numeric:
        case FieldType::Float:
        case FieldType::Integer:
        case FieldType::Double:
        case FieldType::Currency: {
            if (isNumberVariant(v))
                return bindNumber(s, k, v.toDouble());
            if (type == QMetaType::Bool)
                return void(sqlite3_bind_int(s, k, v.toBool() ? 1 : 0));
            // Text typed for a number may have blanks around it. If nothing else is left it counts
            // as no value and is bound as NULL, not as zero.
            const QString t = v.toString().trimmed();
            if (t.isEmpty())
                return void(sqlite3_bind_null(s, k));
            bool ok = false;
            // The conversion follows the C locale whatever the system's settings: "12.5" is
            // accepted, "12,5" ends in badParam().
            const double d = t.toDouble(&ok);
            if (!ok)
                badParam(name, "a number", v);
            return bindNumber(s, k, d);
        }
        // A date-time loses its time here, blank text gives NULL, and other text goes through
        // dateFromText(). Any other type leaves d invalid and is refused. The ISO text bound sorts
        // in date order, which range conditions rely on.
        case FieldType::Date: {
            QDate d;
            if (type == QMetaType::QDate)
                d = v.toDate();
            else if (type == QMetaType::QDateTime)
                d = v.toDateTime().date();
            else if (type == QMetaType::QString) {
                if (v.toString().trimmed().isEmpty())
                    return void(sqlite3_bind_null(s, k));
                d = dateFromText(v.toString());
            }
            if (!d.isValid())
                badParam(name, "a date", v);
            return bindText(s, k, d.toString(Qt::ISODate));
        }
        case FieldType::DateTime: {
            QDateTime when;
            if (type == QMetaType::QDateTime)
                when = v.toDateTime();
            else if (type == QMetaType::QDate)
                when = v.toDate().startOfDay();
            else if (type == QMetaType::QString) {
                // Text is tried as ISO date and time, then day-first with a time, then as a date
                // alone, which means midnight or the first moment of that day. So "05/03/2024" is
                // bound as '2024-03-05 00:00:00' where the day starts at midnight.
                when = QDateTime::fromString(v.toString().trimmed(), QLatin1String("yyyy-MM-dd hh:mm:ss"));
                if (!when.isValid())
                    when = QDateTime::fromString(v.toString().trimmed(), QLatin1String("dd/MM/yyyy hh:mm:ss"));
                if (!when.isValid()) {
                    const QDate d = dateFromText(v.toString());
                    if (d.isValid())
                        when = d.startOfDay();
                }
            }
            if (!when.isValid())
                badParam(name, "a date and time", v);
            return bindText(s, k, when.toString(QLatin1String("yyyy-MM-dd hh:mm:ss")));
        }
        case FieldType::Logical: {
            bool b = false;
            // Text is true only for the listed spellings, in upper or lower case; everything else,
            // blank text included, is false and raises no error. Other types are true when they
            // are not zero.
            if (type == QMetaType::QString) {
                const QString t = v.toString().trimmed().toUpper();
                b = t == QLatin1String("T") || t == QLatin1String("Y") || t == QLatin1String("TRUE")
                    || t == QLatin1String("1") || t == QLatin1String(".T.");
            } else {
                b = v.toDouble() != 0 || (type == QMetaType::Bool && v.toBool());
            }
            return void(sqlite3_bind_int(s, k, b ? 1 : 0));
        }
        default:
            break;
        }
    }
    // Reached when the column is unknown, or of a type not handled above: the value's own type
    // decides. Dates are bound in ISO form, which is how the table module presents date columns.
    switch (type) {
    case QMetaType::Bool:
        return void(sqlite3_bind_int(s, k, v.toBool() ? 1 : 0));
    case QMetaType::Double:
    case QMetaType::Float:
        return void(sqlite3_bind_double(s, k, v.toDouble()));
    case QMetaType::QDate:
        return bindText(s, k, v.toDate().toString(Qt::ISODate));
    case QMetaType::QDateTime:
        return bindText(s, k, v.toDateTime().toString(QLatin1String("yyyy-MM-dd hh:mm:ss")));
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return void(sqlite3_bind_blob(s, k, b.constData(), int(b.size()), SQLITE_TRANSIENT));
    }
    default:
        if (isNumberVariant(v))
            return void(sqlite3_bind_int64(s, k, v.toLongLong()));
        return bindText(s, k, rightTrimmed(v.toString()));
    }
}

// How a result column is turned into a QVariant. Any leaves the choice to the type SQLite reports
// for each single value.
enum class Kind { Any, Text, Integer, Real, Date, DateTime, Logical, Bytes };

Kind kindOf(const char* decl)
{
    // SQLite gives no declared type for an expression such as a sum or a joined text, only for a
    // column taken straight from a table.
    if (!decl)
        return Kind::Any;
    const QByteArray d(decl);
    if (d == "DATETEXT")
        return Kind::Date;
    if (d == "TIMESTAMPTEXT")
        return Kind::DateTime;
    if (d == "LOGICAL")
        return Kind::Logical;
    if (d == "INTEGER")
        return Kind::Integer;
    if (d == "NUMERIC" || d == "DOUBLE" || d == "CURRENCY")
        return Kind::Real;
    if (d == "CHAR" || d == "VARCHAR" || d == "MEMOTEXT")
        return Kind::Text;
    if (d == "BLOB")
        return Kind::Bytes;
    return Kind::Any;
}

QVariant columnVariant(sqlite3_stmt* s, int i, Kind kind)
{
    // The type must be asked for before any value is fetched: fetching a number as text may
    // convert it in place, after which SQLite no longer defines the reported type.
    const int type = sqlite3_column_type(s, i);
    if (type == SQLITE_NULL)
        return QVariant();
    auto text = [&] {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
    };
    switch (kind) {
    case Kind::Date: {
        // yyyy-mm-dd as the table module gives dates; anything else the long way.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
        // The length is asked for after the text, so that it counts the UTF-8 bytes p points to.
        const int n = sqlite3_column_bytes(s, i);
        // Reads count digits starting at from, or gives -1 on any other character. The length test
        // below runs before it is called, which keeps p[k] inside the text.
        auto digits = [&](int from, int count) {
            int v = 0;
            for (int k = from; k < from + count; ++k) {
                if (p[k] < '0' || p[k] > '9')
                    return -1;
                v = v * 10 + (p[k] - '0');
            }
            return v;
        };
        // For "2024-03-05" the three calls give 2024, 3 and 5, with no QString built. Numbers that
        // form no real date, such as month 13, give an invalid QDate.
        if (n >= 10 && p[4] == '-' && p[7] == '-') {
            const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
            if (y >= 0 && m >= 0 && d >= 0)
                return QDate(y, m, d);
        }
        return QDate::fromString(text().left(10), Qt::ISODate);
    }
    case Kind::DateTime:
        return QDateTime::fromString(text(), QLatin1String("yyyy-MM-dd hh:mm:ss"));
    case Kind::Logical:
        return sqlite3_column_int64(s, i) != 0;
    case Kind::Integer:
        return qint64(sqlite3_column_int64(s, i));
    case Kind::Real:
        return sqlite3_column_double(s, i);
    case Kind::Text:
        return text();
    default:
        break;
    }
    // Only Any and Bytes get here, so a BLOB column holding text still comes back as text.
    switch (type) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(s, i));
    case SQLITE_FLOAT:
        return sqlite3_column_double(s, i);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(s, i)), sqlite3_column_bytes(s, i));
    default:
        return text();
    }
}

struct Column {
    QString name;
    QString origin;        // live results: the table field the column shows
    int tableField = -1;   // its index, once the table is open
};

// A live result up to this many rows keeps its values.
constexpr int kCachedRows = 2000;

} // namespace

struct Query::Impl {
    // Borrowed, not owned: the connection must outlive the query, since even close() updates its
    // counters.
    Connection::Impl* conn = nullptr;
    QString sql;
    QStringList names;                  // parameter names as written
    QHash<QString, QVariant> values;    // by lower-case name
    std::optional<Translation> tr;
    // Owned. It is prepared at the first open() and reused by later ones until setSql() or the
    // destructor finalizes it.
    sqlite3_stmt* stmt = nullptr;

    bool open = false;
    bool live = false;
    // A live result keeps its values in rows too while it is small, so that
    // reading it needs no second visit to the table.  Each kept row holds
    // the table's change mark from before it was read, and is read again
    // once the mark has moved (another lane changed a row of the table).
    bool cached = false;
    std::vector<Column> columns;
    // For a live result this vector alone gives the row count. When cached is set, rows and
    // rowMarks run parallel to it, and each insertion or removal must touch all three.
    std::vector<uint32_t> recnos;          // live
    std::vector<QVariantList> rows;        // read-only, or live and cached
    std::vector<uint32_t> rowMarks;        // live and cached: the mark each row was read under
    int pos = -1;
    // Set by moves that run past an end, not worked out from pos: after next() on the last row
    // atEof is true while pos still points at that row.
    bool atEof = true, atBof = true;

    std::unique_ptr<Table> table;          // live: the table written through, opened when first needed
    // The version of the connection's entry that table was opened under; a different one makes
    // openLiveTable() open the file anew.
    uint64_t tableVersion = 0;
    bool tableFresh = false;               // re-read since the statement ran
    bool mapped = false;                   // columns[].tableField set
    // The change mark from before the live table last read its current
    // record; empty when the record must be read again before it is shown.
    std::optional<uint32_t> positionedMark;
    // The current row of a live result has been checked against the change
    // mark since the result moved onto it: its fields are read from one copy
    // of the row until the next move, so they belong together.
    bool rowChecked = false;

    // The statement's columns and the fields its parameters are compared
    // with, as last worked out; the same while the statement and the
    // connection's tables stay the same.
    struct Shape {
        sqlite3_stmt* stmt = nullptr;
        uint64_t versions = 0;
        std::vector<Column> columns;
        std::vector<Kind> kinds;
        bool live = false;
        // Points into the layouts held by the connection's entries, so it may only be used while
        // versions still equals the connection's count.
        std::vector<const FieldDesc*> paramFields;
        QHash<QString, int> fieldByName;   // names as asked for -> column
    } shape;

    ~Impl()
    {
        if (stmt)
            sqlite3_finalize(stmt);
    }

    int count() const { return int(live ? recnos.size() : rows.size()); }

    // Opens the live table the result writes through, when not open yet.
    Table& openLiveTable()
    {
        const Translation& t = *tr;
        const Connection::Impl::Entry* e = conn->entry(t.tables.front().name);
        if (!e)
            throw DataError("SQL error: no such table: " + t.tables.front().name.toStdString());
        // Every entry the connection makes has a version of its own.
        if (!table || tableVersion != e->version || !table->isOpen()) {
            table = std::make_unique<Table>();
            table->open(conn->ctx.folder, e->path.section(QLatin1Char('/'), -1), OpenMode::Shared);
            tableVersion = e->version;
            tableFresh = true;
            positionedMark.reset();
        }
        return *table;
    }

    // Opens (or re-reads) the live table the result writes through.
    Table& liveTable()
    {
        openLiveTable();
        if (!tableFresh) {
            table->refresh();
            tableFresh = true;
            positionedMark.reset();
        }
        if (!mapped) {
            // Result columns may be a subset of the table's fields in another order, so each is
            // looked up by its origin, not by its position or the name it is shown under.
            for (Column& c : columns)
                c.tableField = table->fieldIndex(c.origin);
            mapped = true;
        }
        return *table;
    }

    // The values of the live table's current record, for the cached rows.
    QVariantList recordValues()
    {
        QVariantList row;
        row.reserve(qsizetype(columns.size()));
        for (const Column& c : columns)
            row.push_back(Field(table.get(), c.tableField).value());
        return row;
    }

    const Translation& translation()
    {
        if (!tr)
            tr = translate(sql);
        return *tr;
    }

    void requireOpen() const
    {
        if (!open)
            throw DataError("The query is not open.");
    }

    void requireRow() const
    {
        requireOpen();
        if (pos < 0 || pos >= count())
            throw DataError("The query has no current row.");
    }

    void requireLive() const
    {
        requireOpen();
        if (!live)
            throw DataError("The rows of this query cannot be changed: only the rows of a single table can.");
    }

    // While this is true the table's record buffer holds unsaved values. position() and checkRow()
    // then leave the table where it is, and field reads come from that buffer.
    bool editing() const
    {
        return live && table && (table->state() == TableState::Edit || table->state() == TableState::Append);
    }

    // Puts the live table on the current row; with reread, reads it again
    // when another lane may have changed it since the table read it.
    void position(bool reread = false)
    {
        if (!live || editing() || pos < 0 || pos >= count())
            return;
        Table& t = liveTable();
        // Without reread, the mark compared is positionedMark itself, so only a different record
        // or an empty mark causes a read. With reread the table's present mark is used: if the
        // record was read under 7 and the mark is now 9, it is read again.
        const std::optional<uint32_t> mark = reread ? t.changeMark() : positionedMark;
        if (t.recNo() != recnos[size_t(pos)] || !mark || mark != positionedMark) {
            // Taken before goTo(), so a change landing during the read leaves the older mark
            // behind and is noticed next time. positionedMark stays empty meanwhile, so a goTo()
            // that throws does not leave the record looking current.
            const std::optional<uint32_t> before = t.changeMark();
            positionedMark.reset();
            t.goTo(recnos[size_t(pos)]);
            positionedMark = before;
        }
    }

    // The first look at a live result's row since the result moved onto it:
    // a kept row is read again from the table when the table's change mark
    // has moved since it was read.
    void checkRow()
    {
        if (!live || rowChecked || editing() || pos < 0 || pos >= count())
            return;
        rowChecked = true;
        if (!cached)
            return position(true);
        const size_t at = size_t(pos);
        const std::optional<uint32_t> mark = table->changeMark();
        // No mark at all counts as changed, so the row is then read from the table again.
        if (mark && *mark == rowMarks[at])
            return;
        position(true);
        rows[at] = recordValues();
        if (positionedMark)
            rowMarks[at] = *positionedMark;
    }

    // Sets the row only; callers look after atEof and atBof. Clearing rowChecked makes the next
    // field read check for changes, even when row equals the old position.
    void moveTo(int row)
    {
        pos = row;
        rowChecked = false;
    }

    // Every move saves a pending edit first. If the post throws, the move does not happen and the
    // edit stays open.
    void postPending(Query& q)
    {
        if (editing())
            q.post();
    }

    const FieldDesc* paramField(const ParamColumn& pc) const
    {
        if (pc.column.isEmpty())
            return nullptr;
        // A qualifier must match the alias; the table's own name counts only where no alias was
        // given. With "orders o", o.id is found but orders.id is not. Without a qualifier, the
        // first table that has the column wins. Null means the parameter is bound by its own type.
        for (const TableRef& r : tr->tables) {
            if (!pc.qualifier.isEmpty() && pc.qualifier.compare(r.alias, Qt::CaseInsensitive) != 0
                && !(r.alias.isEmpty() && pc.qualifier.compare(r.name, Qt::CaseInsensitive) == 0))
                continue;
            const Connection::Impl::Entry* e = conn->entry(r.name);
            if (!e)
                continue;
            const int i = e->layout.indexOf(pc.column.toStdString());
            if (i >= 0)
                return &e->layout.fields[size_t(i)];
        }
        return nullptr;
    }
};

Query::Query(Connection& connection) : d(std::make_unique<Impl>())
{
    d->conn = &connection.impl();
}

Query::~Query()
{
    // close() may throw while cancelling an edit, and an exception leaving a destructor would end
    // the program.
    try {
        close();
    } catch (...) {
    }
}

void Query::setSql(const QString& sql)
{
    close();
    d->sql = sql;
    d->tr.reset();
    // Cleared together with the statement: a later statement could be given the same address, and
    // open() would then take the old columns for its own.
    d->shape = {};
    if (d->stmt) {
        sqlite3_finalize(d->stmt);
        d->stmt = nullptr;
    }
    d->names = parameterNames(sql);
    // Values survive for parameters the new text also uses: going from :id and :from to :id alone
    // keeps id and forgets from.
    QHash<QString, QVariant> kept;
    for (const QString& n : d->names) {
        auto it = d->values.find(n.toLower());
        if (it != d->values.end())
            kept.insert(it.key(), it.value());
    }
    d->values = kept;
}

void Query::setSql(const QStringList& lines) { setSql(lines.join(QLatin1Char('\n'))); }
QString Query::sql() const { return d->sql; }
QStringList Query::paramNames() const { return d->names; }

void Query::setParam(const QString& name, const QVariant& value)
{
    for (const QString& n : d->names) {
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            d->values.insert(n.toLower(), value);
            return;
        }
    }
    throw DataError("The query has no parameter " + name.toStdString() + ".");
}

// Gives an invalid QVariant both for a parameter without a value and for an unknown name; unlike
// setParam() it does not throw.
QVariant Query::param(const QString& name) const
{
    return d->values.value(name.toLower());
}

void Query::open()
{
    open(0);
}

void Query::open(int limit)
{
    // Opening again drops an unsaved edit, whereas moving to another row posts it.
    if (d->open && d->editing())
        cancel();
    const Translation& t = d->translation();
    if (t.kind != Translation::Kind::Select)
        throw DataError("SQL error: this statement gives no rows; run it with exec().");
    Connection::Impl& c = *d->conn;
    // The query counts once in openQueries however often it is reopened. Any failure below closes
    // it, even if it was open before, so the catch block always takes that one count back.
    const bool wasOpen = d->open;
    if (!wasOpen) {
        ++c.openQueries;
        d->open = true;
    }
    try {
        // The tables must be in place before prepare(), because SQLite resolves table and column
        // names while preparing.
        c.prepareTables(t);
        if (!d->stmt)
            d->stmt = c.prepare(t.sqlite);
        sqlite3_stmt* s = d->stmt;
        // SQLite refuses to bind to a statement that is still being stepped, so the reset comes
        // first. Clearing the bindings keeps values of the previous run from leaking into this
        // one.
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        Impl::Shape& shape = d->shape;
        const bool known = shape.stmt == s && shape.versions == c.versions;
        if (!known) {
            shape.paramFields.clear();
            for (qsizetype k = 0; k < t.paramNames.size(); ++k)
                shape.paramFields.push_back(d->paramField(t.paramColumns[size_t(k)]));
        }
        for (qsizetype k = 0; k < t.paramNames.size(); ++k) {
            const QString& key = t.paramNames[k];
            auto it = d->values.constFind(key);
            if (it == d->values.constEnd()) {
                QString shown = key;
                for (const QString& n : d->names)
                    if (n.compare(key, Qt::CaseInsensitive) == 0)
                        shown = n;
                throw DataError("SQL error: the parameter :" + shown.toStdString() + " has no value.");
            }
            // SQLite numbers parameters from 1, the lists here from 0.
            bindParam(s, int(k + 1), key, it.value(), shape.paramFields[size_t(k)]);
        }

        // When the translation adds the record number it is the last column and is hidden from
        // callers. With three fields SQLite reports 4 columns, n is 3, and index 3 holds the
        // record number.
        const int n = sqlite3_column_count(s) - (t.recnoColumn ? 1 : 0);
        if (!known) {
            shape.fieldByName.clear();
            shape.columns.assign(size_t(std::max(n, 0)), Column());
            shape.kinds.assign(size_t(std::max(n, 0)), Kind::Any);
            shape.live = t.recnoColumn;
            for (int i = 0; i < n; ++i) {
                shape.columns[size_t(i)].name = QString::fromUtf8(sqlite3_column_name(s, i));
                shape.kinds[size_t(i)] = kindOf(sqlite3_column_decltype(s, i));
                // A column without an origin is an expression and has no field to write to; a
                // single one makes the whole result read-only.
                if (!sqlite3_column_origin_name(s, i))
                    shape.live = false;
            }
            if (shape.live)
                for (int i = 0; i < n; ++i)
                    shape.columns[size_t(i)].origin = QString::fromUtf8(sqlite3_column_origin_name(s, i));
            // Stamped last, so a failure partway leaves the shape unknown and the next open()
            // works it out again.
            shape.stmt = s;
            shape.versions = c.versions;
        }
        const bool live = shape.live;
        const std::vector<Kind>& kinds = shape.kinds;
        d->columns = shape.columns;
        d->live = live;
        d->recnos.clear();
        d->rows.clear();
        d->rowMarks.clear();
        d->mapped = false;
        d->tableFresh = false;
        // The mark is read before the rows: a change that lands after it
        // moves it, whether or not the rows read show the change.
        std::optional<uint32_t> mark;
        if (live)
            mark = d->openLiveTable().changeMark();
        else
            d->table.reset();
        // Tests whether there is a mark, not its value: a mark of 0 still allows caching. Without
        // one there is no way to tell when a kept row is out of date.
        d->cached = live && mark;
        for (;;) {
            // Checked before stepping, so a limit of 5 never asks SQLite for a sixth row. Zero or
            // less means no limit.
            if (limit > 0 && d->count() >= limit)
                break;
            const int rc = sqlite3_step(s);
            if (rc == SQLITE_DONE)
                break;
            if (rc != SQLITE_ROW) {
                // The message is copied before the reset, since later calls on the connection may
                // replace it.
                const std::string why = sqlite3_errmsg(c.db);
                sqlite3_reset(s);
                throw DataError("SQL error: " + why);
            }
            if (live)
                d->recnos.push_back(uint32_t(sqlite3_column_int64(s, n)));
            // Row 2001 turns caching off and drops the values kept so far; from then on only
            // record numbers are collected and fields are read from the table.
            if (live && d->cached && d->recnos.size() > size_t(kCachedRows)) {
                d->cached = false;
                d->rows.clear();
                d->rowMarks.clear();
            }
            if (!live || d->cached) {
                QVariantList row;
                row.reserve(n);
                for (int i = 0; i < n; ++i)
                    row.push_back(columnVariant(s, i, kinds[size_t(i)]));
                d->rows.push_back(std::move(row));
                if (d->cached)
                    d->rowMarks.push_back(*mark);
            }
        }
        // Ends the scan and with it any index lock it holds, which matters when the limit stopped
        // it before its last row.
        sqlite3_reset(s);
        c.statementDone();
    } catch (...) {
        if (d->stmt)
            sqlite3_reset(d->stmt);
        d->open = false;
        d->recnos.clear();
        d->rows.clear();
        d->rowMarks.clear();
        d->columns.clear();
        d->table.reset();
        --c.openQueries;
        c.statementDone();
        throw;
    }
    first();
}

void Query::exec()
{
    const Translation& t = d->translation();
    if (t.kind == Translation::Kind::AlterTable) {
        // Closing first releases this query's own table and takes it out of the open count before
        // the table is altered.
        close();
        d->conn->runAlter(t);
        return;
    }
    open();
    close();
}

// Unsaved edits are dropped. The statement, its shape and the parameter values stay, so the next
// open() need not prepare again. Calling it on a closed query does nothing.
void Query::close()
{
    if (!d->open)
        return;
    if (d->editing())
        d->table->cancel();
    d->open = false;
    d->table.reset();
    d->recnos.clear();
    d->rows.clear();
    d->rowMarks.clear();
    d->columns.clear();
    d->pos = -1;
    d->atEof = d->atBof = true;
    --d->conn->openQueries;
    d->conn->statementDone();
}

bool Query::isOpen() const { return d->open; }
bool Query::isLive() const { return d->open && d->live; }
int Query::rowCount() const { return d->open ? d->count() : 0; }
int Query::rowIndex() const { return d->pos; }

void Query::first()
{
    d->requireOpen();
    d->postPending(*this);
    d->moveTo(d->count() ? 0 : -1);
    d->atEof = d->atBof = d->count() == 0;
}

void Query::last()
{
    d->requireOpen();
    d->postPending(*this);
    d->moveTo(d->count() - 1);
    d->atEof = d->atBof = d->count() == 0;
}

void Query::next()
{
    d->requireOpen();
    d->postPending(*this);
    // On the last of three rows pos stays 2 and only atEof is set, so a loop testing eof() after
    // next() sees each row once.
    if (d->pos + 1 < d->count()) {
        d->moveTo(d->pos + 1);
        d->atEof = d->atBof = false;
    } else {
        d->atEof = true;
    }
}

void Query::prior()
{
    d->requireOpen();
    d->postPending(*this);
    if (d->pos > 0) {
        d->moveTo(d->pos - 1);
        d->atEof = d->atBof = false;
    } else {
        d->atBof = true;
    }
}

bool Query::eof() const { return d->atEof; }
bool Query::bof() const { return d->atBof; }
int Query::fieldCount() const { return int(d->columns.size()); }

QString Query::fieldName(int index) const
{
    if (index < 0 || size_t(index) >= d->columns.size())
        throw DataError("The query has no field number " + std::to_string(index) + ".");
    return d->columns[size_t(index)].name;
}

// Case is ignored, and of two columns with the same name the first is found. A closed query has no
// columns and gives -1, although the kept names survive close(). Names not found are not
// remembered.
int Query::fieldIndex(const QString& name) const
{
    // The index found for a spelling is kept with the statement's columns
    // (the same for every open of the statement), for screens that ask for
    // the same names row after row.
    if (d->columns.empty())
        return -1;
    QHash<QString, int>& names = d->shape.fieldByName;
    const auto known = names.constFind(name);
    if (known != names.constEnd())
        return known.value();
    for (size_t i = 0; i < d->columns.size(); ++i) {
        if (d->columns[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            // Caps the spellings kept; further ones are still found, by searching each time.
            if (names.size() < 256)
                names.insert(name, int(i));
            return int(i);
        }
    }
    return -1;
}

QVariant Query::fieldValue(int index) const
{
    // Called for its range check, which throws on a bad index.
    fieldName(index);
    if (d->live && (d->editing() || !d->cached)) {
        // An edit has values to show even without a current row, as when appending to an empty
        // result, so the row test applies only outside an edit.
        if (!d->editing() && (d->pos < 0 || d->pos >= d->count()))
            return QVariant();
        d->checkRow();
        d->position();
        return Field(d->table.get(), d->columns[size_t(index)].tableField).value();
    }
    if (d->pos < 0 || d->pos >= d->count())
        return QVariant();
    d->checkRow();
    return d->rows[size_t(d->pos)][index];
}

QString Query::fieldText(int index) const
{
    fieldName(index);
    if (d->live && (d->editing() || !d->cached)) {
        if (!d->editing() && (d->pos < 0 || d->pos >= d->count()))
            return QString();
        d->checkRow();
        d->position();
        return Field(d->table.get(), d->columns[size_t(index)].tableField).asString();
    }
    return Dataset::fieldText(index);
}

TableState Query::state() const
{
    if (!d->open)
        return TableState::Inactive;
    if (d->live && d->table)
        return d->table->state();
    return TableState::Browse;
}

void Query::append()
{
    d->requireLive();
    d->postPending(*this);
    // liveTable() also maps the columns, which setFieldValue() needs. pos does not move until
    // post(), so a cancelled append leaves the result on its former row.
    d->liveTable().append();
}

void Query::edit()
{
    d->requireLive();
    if (d->editing())
        return;
    d->requireRow();
    d->position();
    d->table->edit();
}

void Query::post()
{
    if (!d->editing())
        return;
    const bool appending = d->table->state() == TableState::Append;
    // Taken before the write, which moves it: the row written is read again
    // once, and any change another lane makes after it shows.
    const std::optional<uint32_t> mark = d->table->changeMark();
    d->table->post();
    d->positionedMark = mark;
    if (appending) {
        // The new row goes to the end of the result, whether or not it meets the statement's
        // condition or order, and becomes the current row.
        d->recnos.push_back(d->table->recNo());
        if (d->cached) {
            d->rows.push_back(d->recordValues());
            d->rowMarks.push_back(mark.value_or(0));
        }
        d->pos = d->count() - 1;
        d->atEof = d->atBof = false;
    } else if (d->cached) {
        d->rows[size_t(d->pos)] = d->recordValues();
        d->rowMarks[size_t(d->pos)] = mark.value_or(0);
    }
}

void Query::cancel()
{
    if (d->editing())
        d->table->cancel();
}

void Query::deleteRecord()
{
    d->requireLive();
    if (d->editing()) {
        // An append in progress has no record in the result yet, so dropping it is the whole
        // deletion. A pending edit is dropped too, but its record is then deleted.
        const bool appending = d->table->state() == TableState::Append;
        d->table->cancel();
        if (appending)
            return;
    }
    d->requireRow();
    d->position();
    d->table->deleteRecord();
    d->recnos.erase(d->recnos.begin() + d->pos);
    if (d->cached) {
        d->rows.erase(d->rows.begin() + d->pos);
        d->rowMarks.erase(d->rowMarks.begin() + d->pos);
    }
    // The following row moves into the gap and becomes current. Deleting the last of three leaves
    // pos at 1; deleting the only row gives -1.
    d->moveTo(std::min(d->pos, d->count() - 1));
    d->atEof = d->atBof = d->count() == 0;
}

void Query::setFieldValue(int index, const QVariant& value)
{
    d->requireLive();
    fieldName(index);
    if (!d->editing())
        throw DataError("The query is not being edited: call edit() or append() first.");
    // Changes only the table's record buffer; the kept row is brought up to date by post().
    Field(d->table.get(), d->columns[size_t(index)].tableField).setValue(value);
}

bool Query::locate(const QStringList& fieldNames, const QVariantList& values, LocateOptions options)
{
    d->requireOpen();
    d->postPending(*this);
    if (fieldNames.size() != values.size() || fieldNames.isEmpty())
        throw DataError("Locate on a query needs one value per field.");
    std::vector<int> fields;
    for (const QString& n : fieldNames) {
        const int i = fieldIndex(n);
        if (i < 0)
            noSuchField(n);
        fields.push_back(i);
    }
    // The search starts at the first row, not the current one, and makes each row current because
    // rowMatches() is given no row number. A failed search must therefore put the position and
    // both flags back.
    const int saved = d->pos;
    const bool savedEof = d->atEof, savedBof = d->atBof;
    for (int row = 0; row < d->count(); ++row) {
        d->moveTo(row);
        if (rowMatches(fields, values, options)) {
            d->atEof = d->atBof = false;
            return true;
        }
    }
    d->moveTo(saved);
    d->atEof = savedEof;
    d->atBof = savedBof;
    return false;
}

uint32_t Query::recNo() const
{
    // 0 means there is no record to name: a read-only result or no current row.
    if (!d->live || d->pos < 0 || d->pos >= d->count())
        return 0;
    if (d->editing())
        return d->table->recNo();
    return d->recnos[size_t(d->pos)];
}

} // namespace brindle::data::sql
