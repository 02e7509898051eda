#include "data/sql/Connection.h"

#include "data/Bytes.h"
#include "data/DataError.h"
#include "data/Table.h"
#include "data/sql/ConnectionImpl.h"
#include "data/sql/SqlDialect.h"
#include "platform/FileLock.h"
#include "platform/Paths.h"

#include <QDate>
#include <QDateTime>
#include <QFile>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brindle::data::sql {

namespace {

QString argText(sqlite3_value* v)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

void resultString(sqlite3_context* ctx, const QString& s)
{
    const QByteArray b = s.toUtf8();
    sqlite3_result_text(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

// Plain ASCII text changed to upper or lower case byte by byte, as the
// searches of the item lists run it on every row; false (nothing given)
// for text with other characters.
bool asciiCase(sqlite3_context* ctx, sqlite3_value* v, bool upper)
{
    const auto* p = reinterpret_cast<const unsigned char*>(sqlite3_value_text(v));
    const int n = sqlite3_value_bytes(v);
    char small[256];
    std::string large;
    char* out = small;
    if (n >= int(sizeof small)) {
        large.resize(size_t(n) + 1);
        out = large.data();
    }
    for (int i = 0; i < n; ++i) {
        const unsigned char c = p[i];
        if (c >= 0x80)
            return false;
        out[i] = char(upper ? (c >= 'a' && c <= 'z' ? c - 32 : c) : (c >= 'A' && c <= 'Z' ? c + 32 : c));
    }
    sqlite3_result_text(ctx, out, n, SQLITE_TRANSIENT);
    return true;
}

// UPPER and LOWER for every letter, not only a to z.
void upperFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    if (!asciiCase(ctx, argv[0], true))
        resultString(ctx, argText(argv[0]).toUpper());
}

void lowerFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    if (!asciiCase(ctx, argv[0], false))
        resultString(ctx, argText(argv[0]).toLower());
}

// CAST(x AS SQL_CHAR): numbers without a trailing ".0".
void charFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_value* v = argv[0];
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return sqlite3_result_null(ctx);
    case SQLITE_INTEGER:
        return resultString(ctx, QString::number(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        if (d == std::floor(d) && std::fabs(d) < 9e15)
            return resultString(ctx, QString::number(qint64(d)));
        return resultString(ctx, QString::number(d, 'g', 15));
    }
    default:
        return resultString(ctx, argText(v));
    }
}

bool numberOf(sqlite3_value* v, double& out)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        out = sqlite3_value_double(v);
        return true;
    case SQLITE_TEXT: {
        bool ok = false;
        out = argText(v).trimmed().toDouble(&ok);
        return ok;
    }
    default:
        return false;
    }
}

void integerFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    double d = 0;
    if (!numberOf(argv[0], d))
        return sqlite3_result_null(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER)
        return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    sqlite3_result_int64(ctx, sqlite3_int64(std::trunc(d)));
}

void realFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    double d = 0;
    if (!numberOf(argv[0], d))
        return sqlite3_result_null(ctx);
    sqlite3_result_double(ctx, d);
}

QDate dateOf(sqlite3_value* v)
{
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        return QDate();
    const QString t = argText(v).trimmed();
    QDate d = QDate::fromString(t.left(10), Qt::ISODate);
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("d/M/yyyy"));
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
    return d;
}

void dateFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const QDate d = dateOf(argv[0]);
    if (!d.isValid())
        return sqlite3_result_null(ctx);
    resultString(ctx, d.toString(Qt::ISODate));
}

void timestampFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        const QString t = argText(argv[0]).trimmed();
        const QDateTime when = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        if (when.isValid())
            return resultString(ctx, when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    }
    const QDate d = dateOf(argv[0]);
    if (!d.isValid())
        return sqlite3_result_null(ctx);
    resultString(ctx, d.toString(Qt::ISODate) + QStringLiteral(" 00:00:00"));
}

void bitFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_value* v = argv[0];
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    if (sqlite3_value_type(v) == SQLITE_TEXT) {
        const QString t = argText(v).trimmed().toUpper();
        return sqlite3_result_int(ctx, t == QLatin1String("T") || t == QLatin1String("Y") || t == QLatin1String("1")
                                           || t == QLatin1String("TRUE") || t == QLatin1String(".T."));
    }
    sqlite3_result_int(ctx, sqlite3_value_double(v) != 0);
}

// The case-blind collation: the two texts as UPPER gives them (plain ASCII
// byte by byte, other text through Unicode's upper case), compared byte by
// byte.
QByteArray caseBlindUpper(const void* p, int n)
{
    const auto* b = static_cast<const unsigned char*>(p);
    QByteArray out(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i) {
        const unsigned char c = b[i];
        if (c >= 0x80)
            return QString::fromUtf8(static_cast<const char*>(p), n).toUpper().toUtf8();
        out[i] = char(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
    return out;
}

int caseBlindCompare(void*, int n1, const void* p1, int n2, const void* p2)
{
    const QByteArray a = caseBlindUpper(p1, n1);
    const QByteArray b = caseBlindUpper(p2, n2);
    const int common = int(std::min(a.size(), b.size()));
    const int c = common ? std::memcmp(a.constData(), b.constData(), size_t(common)) : 0;
    if (c != 0)
        return c;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

void addFunction(sqlite3* db, const char* name, void (*fn)(sqlite3_context*, int, sqlite3_value**))
{
    if (sqlite3_create_function_v2(db, name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, fn, nullptr, nullptr,
                                   nullptr)
        != SQLITE_OK)
        throw DataError(std::string("The SQL function ") + name + " could not be registered: " + sqlite3_errmsg(db));
}

QString quoted(const QString& name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

bool readDescriptors(const QString& path, QByteArray& out)
{
    const int fd = platform::openSharedFile(QFile::encodeName(path).toStdString(), O_RDONLY);
    if (fd < 0)
        return false;
    uint8_t head[32];
    bool ok = ::pread(fd, head, sizeof head, 0) == ssize_t(sizeof head);
    if (ok) {
        const size_t len = getLE16(head + 8);
        if (len > 32) {
            out.resize(qsizetype(len - 32));
            ok = ::pread(fd, out.data(), len - 32, 32) == ssize_t(len - 32);
        } else {
            out.clear();
        }
    }
    platform::closeSharedFile(fd);
    return ok;
}

} // namespace

Connection::Impl::Impl(const QString& folder)
{
    ctx.folder = folder;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK) {
        const std::string why = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw DataError("The SQL engine could not be started: " + why);
    }
    try {
        // A name in double quotes is always a name, never a text.
        sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        registerDbfModule(db, &ctx);
        if (sqlite3_create_collation_v2(db, caseBlindCollation, SQLITE_UTF8, nullptr, caseBlindCompare, nullptr)
            != SQLITE_OK)
            throw DataError(std::string("The case-blind collation could not be registered: ") + sqlite3_errmsg(db));
        addFunction(db, "upper", upperFunction);
        addFunction(db, "lower", lowerFunction);
        addFunction(db, "brindle_char", charFunction);
        addFunction(db, "brindle_integer", integerFunction);
        addFunction(db, "brindle_real", realFunction);
        addFunction(db, "brindle_date", dateFunction);
        addFunction(db, "brindle_timestamp", timestampFunction);
        addFunction(db, "brindle_bit", bitFunction);
        // LIKE tells upper from lower case, as the forms expect (they
        // compare UPPER(...) with UPPER(...) to ignore it).
        if (sqlite3_exec(db, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr) != SQLITE_OK)
            fail("PRAGMA");
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
}

Connection::Impl::~Impl()
{
    while (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr))
        sqlite3_finalize(s);
    sqlite3_close(db);
}

void Connection::Impl::fail(const std::string& what) const
{
    (void)what;
    throw DataError(std::string("SQL error: ") + sqlite3_errmsg(db));
}

sqlite3_stmt* Connection::Impl::prepare(const std::string& sql)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        fail(sql);
    }
    return stmt;
}

void Connection::Impl::drop(const QString& name)
{
    const std::string sql = ("DROP TABLE IF EXISTS temp." + quoted(name.toLower())).toStdString();
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(sql);
    tables.erase(name);
}

void Connection::Impl::ensure(const QString& name)
{
    auto it = tables.find(name);
    if (it != tables.end()) {
        Entry& e = it->second;
        struct stat st;
        if (::stat(e.localPath.constData(), &st) == 0 && uint64_t(st.st_dev) == e.dev
            && uint64_t(st.st_ino) == e.ino) {
            const int64_t mtime = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
            if (mtime == e.mtimeNs && int64_t(st.st_size) == e.size)
                return;
            QByteArray now;
            if (readDescriptors(e.path, now) && now == e.descriptors) {
                e.mtimeNs = mtime;
                e.size = int64_t(st.st_size);
                return;
            }
        }
        drop(name);
    }
    const QString lower = name.toLower();
    const QString path = findTableFile(ctx.folder, name);
    if (path.isEmpty())
        return;   // the caller reports "no such table"
    Entry e;
    e.path = path;
    e.localPath = path.toLocal8Bit();
    struct stat st;
    if (::stat(e.localPath.constData(), &st) != 0 || !readDescriptors(path, e.descriptors))
        throw DataError("The table " + name.toStdString() + " (" + path.toStdString() + ") could not be read.");
    e.dev = uint64_t(st.st_dev);
    e.ino = uint64_t(st.st_ino);
    e.mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    e.size = int64_t(st.st_size);
    ctx.pendingPath = path;
    const std::string sql = ("CREATE VIRTUAL TABLE temp." + quoted(lower) + " USING dbf").toStdString();
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string why = err ? err : sqlite3_errmsg(db);
        sqlite3_free(err);
        throw DataError(why);
    }
    e.layout = ctx.createdLayout;
    e.version = ++versions;
    tables[lower] = std::move(e);
}

void Connection::Impl::prepareTables(const Translation& t)
{
    ++ctx.generation;
    for (const TableRef& r : t.tables) {
        ensure(r.name);
        // Only the folder's tables: never the engine's own schema tables or
        // table-valued functions that happen to have the name.
        if (!entry(r.name))
            throw DataError("SQL error: no such table: " + r.name.toStdString());
    }
}

const Connection::Impl::Entry* Connection::Impl::entry(const QString& name) const
{
    auto it = tables.find(name);
    return it == tables.end() ? nullptr : &it->second;
}

void Connection::Impl::statementDone()
{
    if (openQueries <= 0)
        releaseIdleTables(&ctx);
}

void Connection::Impl::runAlter(const Translation& t)
{
    // The table is changed by writing a new file: close our own handles on
    // it first, the change needs the table to itself.
    drop(t.alterTable);
    releaseIdleTables(&ctx);
    if (findTableFile(ctx.folder, t.alterTable).isEmpty())
        throw DataError("SQL error: no such table: " + t.alterTable.toStdString());
    addColumns(ctx.folder, t.alterTable, t.addColumns);
}

// ---------------------------------------------------------------- Connection

Connection::Connection(const QString& folder) : d(std::make_unique<Impl>(folder)) {}
Connection::~Connection() = default;
Connection::Connection(Connection&&) noexcept = default;
Connection& Connection::operator=(Connection&&) noexcept = default;

Connection Connection::alias(const QString& name)
{
    if (name.compare(QLatin1String("YWQ"), Qt::CaseInsensitive) != 0)
        throw DataError("The database alias " + name.toStdString() + " is not known.");
    return Connection(platform::paths().dataDir());
}

Connection Connection::programFolder()
{
    return Connection(platform::paths().programDir());
}

const QString& Connection::folder() const { return d->ctx.folder; }

void Connection::exec(const QString& statement)
{
    const Translation t = translate(statement);
    if (t.kind == Translation::Kind::AlterTable) {
        d->runAlter(t);
        return;
    }
    throw DataError("SQL error: a SELECT gives rows; open it with a Query.");
}

uint64_t Connection::recordsRead() const { return d->ctx.recordsRead; }
void Connection::resetRecordsRead() { d->ctx.recordsRead = 0; }

} // namespace brindle::data::sql
