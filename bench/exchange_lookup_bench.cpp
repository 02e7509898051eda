// A lane's poll of the NZ EFTPOS exchange folder while the client works on
// a request: each tick asks after TXN.INP, TXN.OUT and RECEIPT_1.RPT, none
// of them there, beside the client's busy mark and the few files such a
// folder holds.  Measures the exchange folder's has() against a baseline
// in the same run: the same questions answered by listing the folder
// through QDir, sorted by name, as a lookup without regard to case would
// (the way the lane looked before).  Prints the time per tick of each and
// their ratio, and whether the folder's answer takes at most half the
// baseline's.  Arguments: the ticks (20000 unless given).
#include "bench_smoke.h"
#include "payment/nzeftpos/NzEftposFiles.h"
#include "platform/Paths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace brindle;

namespace {

void touch(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("x");
}

// The baseline: the entry of folder named part without regard to case,
// found by listing the folder.
bool listedHas(const QString& folder, const QString& part)
{
    QString name = part;
    if (!QFileInfo::exists(folder + QLatin1Char('/') + part)) {
        const QStringList entries =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& entry : entries)
            if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                name = entry;
                break;
            }
    }
    return QFileInfo(folder + QLatin1Char('/') + name).isFile();
}

} // namespace

int main(int argc, char** argv)
{
    const int ticks = argc > 1 ? std::atoi(argv[1]) : 20000;
    QTemporaryDir root;
    const QString folder = root.filePath("exchange");
    QDir().mkpath(folder);
    for (const char* name : {"TXN.BSY", "INFO.OUT", "RECEIPT_2.RPT", "EFTPOS.LOG", "CLIENT.INI"})
        touch(folder + '/' + name);
    platform::Paths paths(root.path(), root.path());
    platform::setPaths(&paths);
    const payment::nzeftpos::ExchangeFolder exchange(folder);
    const char* asked[] = {"TXN.INP", "TXN.OUT", "TXN.BSY", "RECEIPT_1.RPT"};

    int seen = 0;
    QElapsedTimer t;
    t.start();
    for (int k = 0; k < ticks; ++k)
        for (const char* name : asked)
            seen += listedHas(folder, QString::fromLatin1(name)) ? 1 : 0;
    const double baseline = double(t.nsecsElapsed()) / ticks / 1000.0;
    int found = 0;
    t.restart();
    for (int k = 0; k < ticks; ++k)
        for (const char* name : asked)
            found += exchange.has(name) ? 1 : 0;
    const double folderUs = double(t.nsecsElapsed()) / ticks / 1000.0;
    platform::setPaths(nullptr);

    const bool agree = found == ticks && seen == ticks;   // only the busy mark is there
    const double ratio = folderUs / baseline;
    std::printf("exchange folder poll, %d ticks of 4 questions (3 absent): listed %.2f us a tick, has() %.2f us\n",
                ticks, baseline, folderUs);
    std::printf("ratio has()/listed %.2f (target <= 0.50)%s\n", ratio, agree ? "" : "; the answers differ");
    return agree && bench::benchGoal(ratio <= 0.5) ? 0 : 1;
}
