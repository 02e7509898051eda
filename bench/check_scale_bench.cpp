// The folder check at two sizes of a shop's sales: docket headers (CshSales,
// three tags) and their lines (SalesDet, two tags), four lines a docket.
// The check of the same folder with no sales, measured in the same run, is
// the baseline: what the check costs beyond it is given per 100,000 rows at
// each size, with the ratio of the larger to the smaller (a check that grows
// with the rows stays near 1).
#include "bench_smoke.h"
#include "data/Table.h"
#include "data/catalogue/DataFolder.h"
#include "data/cdx/CdxTableIndex.h"

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

using namespace brindle::data;

namespace {

constexpr int kLinesPerDocket = 4;

QString slipCoy(int docket) { return QString("%1-%2").arg(100000 + docket).arg(1 + docket % 3); }

// A data folder with `dockets` headers and their lines; returns the rows.
uint64_t fill(const QString& folder, int dockets)
{
    createDataFolder(folder);
    // Written without the index, which is then built once from the rows.
    setTableIndexFactory(nullptr);
    {
        Table head, lines;
        head.open(folder, "CshSales", OpenMode::Exclusive);
        lines.open(folder, "SalesDet", OpenMode::Exclusive);
        const int coy = head.fieldIndex("COYCODE"), slip = head.fieldIndex("SLIPNO"),
                  slipcoy = head.fieldIndex("SLIPCOY"), date = head.fieldIndex("SLIPDATE"),
                  net = head.fieldIndex("NETAMT");
        const int lcoy = lines.fieldIndex("COYCODE"), lslip = lines.fieldIndex("SLIPNO"),
                  lslipcoy = lines.fieldIndex("SLIPCOY"), code = lines.fieldIndex("MATCODE"),
                  price = lines.fieldIndex("NETPRICE"), items = lines.fieldIndex("NOITEMS");
        for (int d = 0; d < dockets; ++d) {
            double total = 0;
            for (int i = 0; i < kLinesPerDocket; ++i) {
                const double p = (d * 7 + i) % 1000 / 4.0;
                total += p;
                lines.append();
                lines.field(lcoy).setInteger(1 + d % 3);
                lines.field(lslip).setInteger(100000 + d);
                lines.field(lslipcoy).setString(slipCoy(d));
                lines.field(code).setString(QString("ITEM%1").arg((d + i) % 5000));
                lines.field(price).setFloat(p);
                lines.field(items).setFloat(1 + i);
                lines.post();
            }
            head.append();
            head.field(coy).setInteger(1 + d % 3);
            head.field(slip).setFloat(100000 + d);
            head.field(slipcoy).setString(slipCoy(d));
            head.field(date).setDate(QDate(2025, 1, 1).addDays(d / 300));
            head.field(net).setFloat(total);
            head.post();
        }
    }
    resetTableIndexFactory();
    cdx::reindexTable(folder, "CshSales", {"SLIPCOY", "COYCODE", "SLIPNO"});
    cdx::reindexTable(folder, "SalesDet", {"SLIPCOY", "COYCODE"});
    return uint64_t(dockets) * (1 + kLinesPerDocket);
}

// The best of three checks of a folder of `dockets` dockets, in seconds.
double checkTime(int dockets, uint64_t& rows)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/data";
    std::printf("building %d dockets...\n", dockets);
    std::fflush(stdout);
    rows = fill(folder, dockets);
    double best = 1e30;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const auto differences = checkDataFolder(folder);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!differences.empty()) {
            std::fprintf(stderr, "the check found differences: %s: %s\n",
                         differences.front().table.toLocal8Bit().constData(),
                         differences.front().text.toLocal8Bit().constData());
            std::exit(1);
        }
        best = std::min(best, s);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    uint64_t none = 0, fewer = 0, more = 0;
    const double base = checkTime(0, none);
    const double small = checkTime(bench::benchSize(20000, 100), fewer);    // 100k rows
    const double large = checkTime(bench::benchSize(160000, 200), more);    // 800k rows
    std::printf("no sales: check %.3f s (the baseline)\n", base);
    double per[2];
    int k = 0;
    for (auto [rows, s] : {std::pair{fewer, small}, std::pair{more, large}}) {
        per[k] = (s - base) * 100000.0 / double(rows);
        std::printf("%llu rows: check %.3f s, %.3f s per 100k rows beyond the baseline\n",
                    static_cast<unsigned long long>(rows), s, per[k]);
        ++k;
    }
    std::printf("ratio per row, 800k rows / 100k rows: %.2f (linear: about 1; target <= 1.30)\n", per[1] / per[0]);
    return 0;
}
