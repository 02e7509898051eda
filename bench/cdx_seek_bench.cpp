// Bar-code lookups through the BARCODE tag of a 200,000-item stock table,
// against the same lookups in an SQLite table with an index on that column,
// measured in one run.  Each of our lookups takes the index lock and checks
// the index header, so it sees what other processes changed; SQLite checks
// its file the same way for every statement outside a transaction.
// Prints the median time per lookup of each and their ratio.
#include "bench_smoke.h"
#include "data/Table.h"
#include "data/cdx/CdxTableIndex.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

using namespace brindle::data;
using Clock = std::chrono::steady_clock;

namespace {

const int kItems = bench::benchSize(200000, 500);
const int kLookups = bench::benchSize(10000, 100);

QString barcode(int i) { return QString("94%1").arg((static_cast<long long>(i) * 7919) % 10000000000LL, 11, 10, QChar('0')); }

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString folder = dir.path();

    // The stock table, filled without an index, then indexed in one go.
    createTable(folder, "Materials",
                {ColumnDef::integer("COYCODE"), ColumnDef::character("MATCODE", 25),
                 ColumnDef::character("BARCODE", 25), ColumnDef::character("MATDESC", 60),
                 ColumnDef::doubleValue("MATPRICE", 2)});
    {
        Table t;
        t.open(folder, "Materials", OpenMode::Exclusive);
        for (int i = 0; i < kItems; ++i) {
            t.append();
            t.field("COYCODE").setInteger(1);
            t.field("MATCODE").setString(QString("ITEM%1").arg(i));
            t.field("BARCODE").setString(barcode(i));
            t.field("MATDESC").setString(QString("Stock item number %1").arg(i));
            t.field("MATPRICE").setFloat(i % 1000 / 10.0);
            t.post();
        }
    }
    cdx::reindexTable(folder, "Materials", {"BARCODE"});

    sqlite3* db = nullptr;
    sqlite3_open((folder + "/items.db").toUtf8().constData(), &db);
    sqlite3_exec(db, "CREATE TABLE items(coycode INTEGER, matcode TEXT, barcode TEXT, matdesc TEXT, matprice REAL)", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO items VALUES(1, ?, ?, ?, ?)", -1, &ins, nullptr);
    for (int i = 0; i < kItems; ++i) {
        const QByteArray code = QString("ITEM%1").arg(i).toUtf8(), bar = barcode(i).toUtf8(),
                         desc = QString("Stock item number %1").arg(i).toUtf8();
        sqlite3_bind_text(ins, 1, code.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 2, bar.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 3, desc.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(ins, 4, i % 1000 / 10.0);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE INDEX items_barcode ON items(barcode)", nullptr, nullptr, nullptr);

    std::mt19937 rng(42);
    std::vector<QString> wanted;
    for (int i = 0; i < kLookups; ++i)
        wanted.push_back(barcode(static_cast<int>(rng() % kItems)));

    Table t;
    t.open(folder, "Materials");
    t.setOrder("BARCODE");
    // The tag on its own: the order the table uses, reading a found record
    // with one read of its bytes.
    const std::string dbfPath = findTableFile(folder, "Materials").toStdString();
    const int dbf = ::open(dbfPath.c_str(), O_RDONLY);
    uint8_t head[12] = {};
    if (::pread(dbf, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head))
        return 1;
    const uint32_t headerLen = head[8] | head[9] << 8, recLen = head[10] | head[11] << 8;
    std::vector<uint8_t> recBuf(recLen);
    auto order = t.index()->order("BARCODE", [&](uint32_t r) -> const uint8_t* {
        if (::pread(dbf, recBuf.data(), recLen, off_t(headerLen) + off_t(r - 1) * recLen) != static_cast<ssize_t>(recLen))
            return nullptr;
        return recBuf.data();
    });
    sqlite3_stmt* sel = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid, matcode FROM items WHERE barcode = ?", -1, &sel, nullptr);

    std::vector<double> ours, tagOnly, theirs;
    int foundOurs = 0, foundTag = 0, foundTheirs = 0;
    for (int pass = 0; pass < 2; ++pass) {   // the first pass warms the caches of all three
        ours.clear();
        tagOnly.clear();
        theirs.clear();
        foundOurs = foundTag = foundTheirs = 0;
        for (const QString& code : wanted) {
            const QByteArray bytes = code.toUtf8();
            auto a = Clock::now();
            if (t.seek({code}) && t.recNo() != 0)
                ++foundOurs;
            auto b = Clock::now();
            sqlite3_bind_text(sel, 1, bytes.constData(), bytes.size(), SQLITE_STATIC);
            if (sqlite3_step(sel) == SQLITE_ROW && sqlite3_column_int64(sel, 0) != 0)
                ++foundTheirs;
            sqlite3_reset(sel);
            auto c = Clock::now();
            if (order->seek({code}, SeekMode::Exact) != 0)
                ++foundTag;
            auto d = Clock::now();
            ours.push_back(std::chrono::duration<double, std::micro>(b - a).count());
            theirs.push_back(std::chrono::duration<double, std::micro>(c - b).count());
            tagOnly.push_back(std::chrono::duration<double, std::micro>(d - c).count());
        }
    }
    ::close(dbf);
    sqlite3_finalize(sel);
    sqlite3_close(db);

    const double m1 = median(ours), m2 = median(theirs), m3 = median(tagOnly);
    std::printf("bar-code lookups: %d of %d found by Table::seek, %d by the tag alone, %d in SQLite\n",
                foundOurs, kLookups, foundTag, foundTheirs);
    std::printf("median per lookup: Table::seek %.2f us, tag and record read %.2f us, sqlite %.2f us\n", m1, m3, m2);
    std::printf("ratio tag/sqlite %.2f, Table::seek/sqlite %.2f (target <= 2.00)\n", m3 / m2, m1 / m2);
    return foundOurs == kLookups && foundTag == kLookups && foundTheirs == kLookups ? 0 : 1;
}
