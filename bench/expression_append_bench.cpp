// Appending rows to a table whose index has three tags on expressions, as
// other FoxPro programs add them (UPPER(NAME), STR(N)+CODE, DTOS(D)+CODE),
// against the same table with three tags on plain fields (NAME, N, D),
// measured in the same run, taking turns so both meet the same load on the
// machine.  Prints the ratio of the expression table's time to the plain
// one's (goal: at most 1.5), and checks that every tag of both holds every
// row.
//
//   expression_append_bench [ROWS]      (100,000 unless given)
#include "bench_smoke.h"
#include "data/DataError.h"
#include "data/Table.h"
#include "data/cdx/CdxFile.h"
#include "data/cdx/CdxTableIndex.h"

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace brindle::data;
using Clock = std::chrono::steady_clock;

namespace {

void makeTable(const QString& folder, const QString& name, const std::vector<cdx::TagInfo>& tags)
{
    createTable(folder, name,
                {ColumnDef::character("NAME", 30), ColumnDef::numeric("N", 10, 0), ColumnDef::character("CODE", 8),
                 ColumnDef::date("D"), ColumnDef::numeric("AMOUNT", 12, 2)});
    cdx::reindexTable(folder, name, {});
    Table t;
    t.open(folder, name);
    auto* ix = dynamic_cast<cdx::CdxTableIndex*>(t.index());
    for (const cdx::TagInfo& tag : tags)
        ix->addTag(tag, cdx::recordsOf(t));
}

void addRow(Table& t, int i)
{
    t.append();
    t.field("NAME").setString(QString("Customer %1 of the shop").arg((i * 7919) % 1000003));
    t.field("N").setInteger((i * 104729) % 100000);
    t.field("CODE").setString(QString("C%1").arg(i, 6, 10, QChar('0')));
    t.field("D").setDate(QDate(2020, 1, 1).addDays(i % 2000));
    t.field("AMOUNT").setFloat((i % 10000) / 100.0);
    t.post();
}

uint64_t entriesOf(const QString& folder, const QString& name, int tags)
{
    Table t;
    t.open(folder, name);
    auto* ix = dynamic_cast<cdx::CdxTableIndex*>(t.index());
    cdx::CdxFile::ReadLock lock(ix->file());
    uint64_t all = 0;
    for (int i = 0; i < tags; ++i)
        all += ix->file().countKeys(i);
    return all;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    const QString folder = dir.path();
    try {
        using cdx::TagInfo;
        makeTable(folder, "Plain", {TagInfo::of("NAME", "NAME"), TagInfo::of("N", "N"), TagInfo::of("D", "D")});
        makeTable(folder, "Expr", {TagInfo::of("UNAME", "UPPER(NAME)"), TagInfo::of("NCODE", "STR(N)+CODE"),
                                   TagInfo::of("DCODE", "DTOS(D)+CODE")});
        Table plain, expr;
        plain.open(folder, "Plain");
        expr.open(folder, "Expr");
        double plainTime = 0, exprTime = 0;
        constexpr int kTurn = 2000;
        for (int from = 0; from < rows; from += kTurn) {
            const int to = std::min(rows, from + kTurn);
            auto start = Clock::now();
            for (int i = from; i < to; ++i)
                addRow(plain, i);
            plainTime += std::chrono::duration<double>(Clock::now() - start).count();
            start = Clock::now();
            for (int i = from; i < to; ++i)
                addRow(expr, i);
            exprTime += std::chrono::duration<double>(Clock::now() - start).count();
        }
        plain.close();
        expr.close();
        const uint64_t want = uint64_t(rows) * 3;
        const bool complete = entriesOf(folder, "Plain", 3) == want && entriesOf(folder, "Expr", 3) == want;
        std::printf("rows %d  plain field tags %.2f s  expression tags %.2f s  every tag complete: %s\n", rows,
                    plainTime, exprTime, complete ? "yes" : "NO");
        std::printf("append ratio (expression tags / plain field tags): %.2f  (goal <= 1.5: %s)\n", exprTime / plainTime,
                    bench::goal(exprTime <= 1.5 * plainTime) ? "met" : "MISSED");
        return complete && !bench::goalMissed() ? 0 : 1;
    } catch (const DataError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
