// Power cuts, tried: lanes sell on a data folder on an ext4 image on a loop
// device, mounted with commit=600 so that only fsync/fdatasync put data on
// the device; at a random moment every lane is killed and the image copied
// at once (what the device holds, as after a power cut); the copy is mounted
// and checked.  Not part of the test suite: it needs root for the loop
// device and the mounts.
//
//   powercut_soak [--cuts N] [--lanes N] [--seed N] [--work DIR] [--keep DIR]
//   powercut_soak --plain DIR [--cuts N] ...   (no root: a plain folder, lanes
//                                                killed with SIGKILL, checked
//                                                where they left it)
//   powercut_soak ... --tear-index              (every cut also tears the
//                                                indexes by hand, below)
//
// With --tear-index each cut also tears the indexes of CshSales and SalesDet
// by hand, as a power cut in the middle of their sync would: the lanes are
// stopped a moment, their tables' rows synced (as the sync of an index
// syncs the rows first) and the index files taken as they then are, run on for a
// few milliseconds and are killed; each index is then made of its header
// page as the lanes left it (its note of the last completed sync as it was
// when the files were taken), each other page as it was taken or as the
// lanes left it (in file order cut after some page, or a random subset), and
// its growth since kept, zeros or lost.  Whatever part the disk kept, the
// check that follows must find every durable docket whole and nothing wrong.
//
// After the check has opened (and mended) the tables, the tables are cut
// once more during the first sync after that mend: the index files as the
// mend left them on the disk, the dockets sold after the cut, then each
// index torn between the two as above, and the durable dockets and the
// folder check looked at again.  With --tear-index each sync the mend made
// of an index (its rebuilt pages, then its header) is cut as well: the index
// torn between the one before and it, on a copy of the folder, which must
// open with every durable docket whole and nothing for the check to find.
//
// With --memo each lane also edits a memo after each docket (the extra
// description of an item of its own in Materials, an old row after 64 items
// that have memos of their own, far from the table's first page; a new
// value at the end of the memo file each time) and then writes a plain field of that item
// through a second table that flushes only its own changes (the table file,
// not the memo file: the row of the edit may reach the disk without its
// value); every fourth docket the memo edit is flushed and logged as
// durable.  After the cut every item's description must read (empty where
// the cut lost the value, or a value of its lane no older than the last one
// logged durable) and every item must take a write.  The summary counts the
// values found emptied: cuts that fell in a memo edit after its row reached
// the disk and before its value did.
//
// Each lane sells dockets of company 1 as the counter does: it takes the
// docket's number from the company's counter (StkCntrl LASTSLIPNO, by
// Table::incrementCounter) and notes it in its log as handed out, appends
// the open docket's header to CshSales, its lines to SalesDet, writes the
// header's total, then Table::flushTogether() of both, and only then notes
// the docket in its log (on the host, outside the image) as durable.  A cut
// kills every lane; the copy of the image is then mounted as a shop's
// support person would find the disk, and checked:
//   - the tables open through the program's own open path (which mends what
//     a lane left half way);
//   - every docket a lane logged as durable is whole: its header once, with
//     the total of its lines, and every line;
//   - the folder check (brindle-data check) finds nothing wrong;
//   - dbfread reads the rows the program reads, and XBase::Index finds in
//     every tag the entries the program finds;
//   - the docket counter the disk kept stands at or above every docket
//     header the disk kept;
//   - a lane started on the copy (its start mends the counters) sells a few
//     dockets: none takes a number handed out before the cut, and no number
//     is held by two headers.
#include "data/DataError.h"
#include "data/Table.h"
#include "data/catalogue/Counters.h"
#include "data/catalogue/DataFolder.h"
#include "data/cdx/CdxFile.h"
#include "data/cdx/CdxTableIndex.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace brindle::data;

namespace {

struct Options {
    int cuts = 12;
    int lanes = 4;
    unsigned seed = unsigned(std::time(nullptr));
    QString plain;   // a plain folder instead of the image
    QString work;    // where the images go
    QString keep;    // where the data folders of cuts with faults are kept
    int minMs = 400, maxMs = 2500;
    bool tearIndex = false;
    bool memo = false;
};

// The index files a tear is made of, and their note of the last completed
// sync (bytes 0x194..0x19B of the header: "BrSy" and a record count).
const char* const kTornIndexes[] = {"CshSales.cdx", "SalesDet.cdx"};
// With it, the records whose keys were changed since that sync (a count and
// 16 record numbers): taken with the note, as one write puts them there.
constexpr int kSyncNoteOffset = 0x194, kSyncNoteLength = 8 + 4 + 16 * 4, kIndexPage = 512;

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void syncFile(const QString& path)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fdatasync(fd);
        ::close(fd);
    }
}

// One index torn between before (as taken while the lanes stood still) and
// after (as the lanes left it); what kind of tear, in words.
QString tearIndex(const QString& path, const QByteArray& before, std::mt19937& rng)
{
    const QByteArray after = fileBytes(path);
    if (before.size() < kIndexPage || after.size() < kIndexPage)
        return {};
    const int pages = int(std::min(before.size(), after.size()) / kIndexPage);
    QByteArray torn = before.left(pages * kIndexPage);
    torn.replace(0, kIndexPage, after.left(kIndexPage));
    torn.replace(kSyncNoteOffset, kSyncNoteLength, before.mid(kSyncNoteOffset, kSyncNoteLength));
    const bool inOrder = rng() % 2 == 0;
    const int cutAfter = int(rng() % uint32_t(pages));
    for (int p = 1; p < pages; ++p)
        if (inOrder ? p <= cutAfter : rng() % 2 == 0)
            torn.replace(p * kIndexPage, kIndexPage, after.mid(p * kIndexPage, kIndexPage));
    const int growth = int(rng() % 3);
    if (after.size() > torn.size()) {
        if (growth == 0)
            torn += after.mid(torn.size());
        else if (growth == 1)
            torn += QByteArray(after.size() - torn.size(), '\0');
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(torn) != torn.size())
        return {};
    return QString("%1 torn (%2 of %3 pages%4, growth %5)")
        .arg(QFileInfo(path).fileName())
        .arg(inOrder ? QString("first %1").arg(cutAfter) : QString("a random half"))
        .arg(pages)
        .arg(torn == after ? QString(", as after") : QString())
        .arg(growth == 0 ? "kept" : growth == 1 ? "zeros" : "lost");
}

constexpr uint32_t kCounterRow = 1;   // company 1's StkCntrl row

int linesOf(int slip) { return 1 + slip % 5; }
double priceOf(int slip, int line) { return ((slip * 31 + line * 17) % 900) / 4.0; }
QString codeOf(int slip, int line) { return QString("S%1/%2").arg(slip).arg(line); }
QString keyOf(int slip) { return QString("%1-1").arg(slip); }

// ------------------------------------------------------------------ commands

struct Run {
    int status = -1;
    QString out, err;
};

Run run(const QString& program, const QStringList& args, int timeoutMs = 120000)
{
    QProcess p;
    p.start(program, args);
    Run r;
    if (!p.waitForStarted(10000)) {
        r.err = program + " did not start";
        return r;
    }
    p.waitForFinished(timeoutMs);
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

bool must(const QString& program, const QStringList& args, QString* out = nullptr)
{
    const Run r = run(program, args);
    if (r.status != 0) {
        std::fprintf(stderr, "%s %s failed: %s\n", qPrintable(program), qPrintable(args.join(' ')),
                     qPrintable(r.err.trimmed()));
        return false;
    }
    if (out)
        *out = r.out.trimmed();
    return true;
}

// ------------------------------------------------------------------ lanes

void note(int log, char kind, int slip)
{
    const std::string line = std::string(1, kind) + " " + std::to_string(slip) + "\n";
    (void)!::write(log, line.data(), line.size());
}

struct LaneTables {
    Table counter, head, lines;
    explicit LaneTables(const QString& folder)
    {
        counter.open(folder, "StkCntrl");
        head.open(folder, "CshSales");
        lines.open(folder, "SalesDet");
    }
};

// One docket as the counter sells it; taken(n) hears the number once it is
// handed out.  Returns the docket's number once it is on the disk.
int sellDocket(LaneTables& t, const QString& cashier, const std::function<void(int)>& taken)
{
    const int slip = int(t.counter.incrementCounter("LASTSLIPNO", kCounterRow));
    taken(slip);
    t.head.append();
    t.head.field("COYCODE").setInteger(1);
    t.head.field("SLIPNO").setFloat(slip);
    t.head.field("SLIPCOY").setString(keyOf(slip));
    t.head.field("CASHIER").setString(cashier);
    t.head.post();
    double total = 0;
    for (int i = 0; i < linesOf(slip); ++i) {
        t.lines.append();
        t.lines.field("COYCODE").setInteger(1);
        t.lines.field("SLIPCOY").setString(keyOf(slip));
        t.lines.field("SLIPNO").setInteger(slip);
        t.lines.field("MATCODE").setString(codeOf(slip, i));
        t.lines.field("NETPRICE").setFloat(priceOf(slip, i));
        t.lines.field("NOITEMS").setFloat(1);
        t.lines.post();
        total += priceOf(slip, i);
    }
    t.head.edit();
    t.head.field("NETAMT").setFloat(total);
    t.head.post();
    Table::flushTogether({&t.lines, &t.head});
    return slip;
}

QString itemOf(int laneNo) { return QString("ITEM%1").arg(laneNo); }
// Items made before the lanes' own (see createShop).
constexpr int kShopItems = 64;
QString memoOf(int laneNo, int slip) { return QString("lane %1 docket %2").arg(laneNo).arg(slip); }

// The lane's item in Materials, through the table that edits its memo and
// through the one that writes a plain field and flushes only that.
struct LaneItem {
    Table memoTable, plainTable;
    uint32_t row = 0;
    LaneItem(const QString& folder, int laneNo)
    {
        memoTable.open(folder, "Materials");
        plainTable.open(folder, "Materials");
        if (!memoTable.locate({"MATCODE"}, {itemOf(laneNo)}))
            throw DataError("no item for lane " + std::to_string(laneNo));
        row = memoTable.recNo();
    }
    // The memo edited; true when it was flushed (then durable).
    bool edit(int laneNo, int slip)
    {
        memoTable.goTo(row);
        memoTable.editRow([&](Table& r) { r.field("fdesc").setString(memoOf(laneNo, slip)); });
        plainTable.goTo(row);
        plainTable.editRow([&](Table& r) { r.field("ITEMSOLD").setFloat(slip); });
        plainTable.flushOwnChanges();
        if (slip % 4 != 0)
            return false;
        memoTable.flush();
        return true;
    }
};

[[noreturn]] void lane(const QString& folder, int laneNo, const QString& logPath, bool memo)
{
    const int log = ::open(logPath.toLocal8Bit().constData(), O_WRONLY | O_APPEND | O_CREAT, 0644);
    try {
        LaneTables t(folder);
        std::unique_ptr<LaneItem> item;
        if (memo)
            item = std::make_unique<LaneItem>(folder, laneNo);
        for (;;) {
            const int slip = sellDocket(t, QString("LANE%1").arg(laneNo), [&](int slip) { note(log, 'T', slip); });
            note(log, 'D', slip);
            if (item && item->edit(laneNo, slip))
                note(log, 'M', slip);
        }
    } catch (const std::exception& e) {
        const std::string line = std::string("E ") + e.what() + "\n";
        (void)!::write(log, line.data(), line.size());
    }
    _exit(3);
}

// The dockets a lane's log names as handed out and as durable, and the
// errors it met; memoDurable (when given) the last docket whose memo edit
// it logged as durable (0 when none).
void readLog(const QString& path, std::set<int>& taken, std::set<int>& durable, std::vector<std::string>& errors,
             int* memoDurable = nullptr)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray all = f.readAll();
    for (const QByteArray& line : all.left(all.lastIndexOf('\n') + 1).split('\n')) {
        if (line.startsWith("D "))
            durable.insert(line.mid(2).toInt());
        else if (line.startsWith("T "))
            taken.insert(line.mid(2).toInt());
        else if (line.startsWith("E "))
            errors.push_back(line.mid(2).toStdString());
        else if (line.startsWith("M ") && memoDurable)
            *memoDurable = std::max(*memoDurable, line.mid(2).toInt());
    }
}

// ------------------------------------------------------------------ checks

QString sourceFile(const char* relative) { return QDir(QStringLiteral(BRINDLE_SOURCE_DIR)).filePath(relative); }

struct RowSeen {
    QString slipCoy, code;
    double amount = 0;
};

// Reads the live rows of a table through the program's own open path.
std::vector<RowSeen> rowsOf(const QString& folder, const char* table, const char* codeField, const char* amountField)
{
    std::vector<RowSeen> out;
    Table t;
    t.open(folder, table);
    for (t.first(); !t.eof(); t.next())
        out.push_back({t.field("SLIPCOY").asString(), t.field(codeField).asString(), t.field(amountField).asFloat()});
    return out;
}

void check(const QString& folder, const std::set<int>& durable, std::vector<std::string>& faults, int& checked)
{
    auto fault = [&](const std::string& what) { faults.push_back(what); };
    std::vector<RowSeen> heads, lines;
    try {
        heads = rowsOf(folder, "CshSales", "CASHIER", "NETAMT");
        lines = rowsOf(folder, "SalesDet", "MATCODE", "NETPRICE");
    } catch (const DataError& e) {
        fault(std::string("the tables do not open: ") + e.what());
        return;
    }
    std::map<QString, std::vector<const RowSeen*>> headsOf, linesOf_;
    for (const RowSeen& r : heads)
        headsOf[r.slipCoy].push_back(&r);
    for (const RowSeen& r : lines)
        linesOf_[r.slipCoy].push_back(&r);
    for (int slip : durable) {
        const QString key = keyOf(slip);
        const auto& h = headsOf[key];
        const auto& l = linesOf_[key];
        double total = 0;
        for (int i = 0; i < linesOf(slip); ++i)
            total += priceOf(slip, i);
        if (h.size() != 1 || h.front()->amount != total)
            fault("durable docket " + key.toStdString() + ": " + std::to_string(h.size()) + " headers");
        std::set<QString> codes;
        for (const RowSeen* r : l)
            codes.insert(r->code);
        bool whole = int(l.size()) == linesOf(slip);
        for (int i = 0; i < linesOf(slip); ++i)
            whole = whole && codes.count(codeOf(slip, i));
        if (!whole)
            fault("durable docket " + key.toStdString() + ": " + std::to_string(l.size()) + " of "
                  + std::to_string(linesOf(slip)) + " lines");
        ++checked;
    }
    // The folder check.
    try {
        for (const FolderDifference& d : checkDataFolder(folder))
            fault("check: " + d.table.toStdString() + ": " + d.text.toStdString());
    } catch (const DataError& e) {
        fault(std::string("check failed: ") + e.what());
    }
    // dbfread reads what the program reads.
    for (const auto& [table, codeField, ours] :
         {std::tuple{"CshSales", "CASHIER", &heads}, std::tuple{"SalesDet", "MATCODE", &lines}}) {
        const Run r = run("/usr/bin/python3",
                          {sourceFile("tests/data/oracle/dbf_oracle.py"), "read-vfp", findTableFile(folder, table)});
        if (r.status != 0) {
            fault(std::string("dbfread cannot read ") + table + ": " + r.err.trimmed().right(300).toStdString());
            continue;
        }
        const QJsonArray rows = QJsonDocument::fromJson(r.out.toUtf8()).object()["dbfread"].toArray();
        bool same = rows.size() == qsizetype(ours->size());
        for (qsizetype i = 0; same && i < rows.size(); ++i)
            same = rows[i].toObject()["SLIPCOY"].toString() == (*ours)[size_t(i)].slipCoy
                   && rows[i].toObject()[codeField].toString() == (*ours)[size_t(i)].code;
        if (!same)
            fault(std::string("dbfread reads ") + table + " otherwise (" + std::to_string(rows.size()) + " rows, ours "
                  + std::to_string(ours->size()) + ")");
    }
    // XBase::Index finds what the program finds in every tag.
    for (const char* table : {"CshSales", "SalesDet"}) {
        try {
            Table t;
            t.open(folder, table);
            auto* ix = dynamic_cast<cdx::CdxTableIndex*>(t.index());
            if (!ix) {
                fault(std::string(table) + " has no index");
                continue;
            }
            cdx::CdxFile::ReadLock lock(ix->file());
            for (const auto& b : ix->bound()) {
                QStringList want;
                for (const auto& [key, recno] : ix->file().entries(ix->file().findTag(b.name))) {
                    std::string k = key;
                    while (!k.empty() && uint8_t(k.back()) == b.spec.trail)
                        k.pop_back();
                    want << QString::fromLatin1(QByteArray::fromStdString(k).toHex()) + "\t" + QString::number(recno);
                }
                const Run r = run("/usr/bin/perl", {sourceFile("tests/data/oracle/cdx_dump.pl"),
                                                    QString::fromStdString(ix->file().path()),
                                                    QString::fromStdString(b.name), "raw"});
                const QStringList got = r.out.split('\n', Qt::SkipEmptyParts);
                if (r.status != 0 || got != want)
                    fault(std::string("XBase::Index reads tag ") + b.name + " of " + table + " otherwise ("
                          + std::to_string(got.size()) + " entries, ours " + std::to_string(want.size()) + ")");
            }
        } catch (const DataError& e) {
            fault(std::string("the index of ") + table + " cannot be read: " + e.what());
        }
    }
}

// Every lane's item: its description reads (empty, or a value of its lane
// no older than the last one logged durable), and the item takes a write
// of its memo and of a plain field; then every shop item's memo reads as
// it was made.
void checkMemos(const QString& folder, const std::vector<int>& memoDurable, std::vector<std::string>& faults,
                int& emptied)
{
    try {
        Table items;
        items.open(folder, "Materials");
        for (int l = 0; l < int(memoDurable.size()); ++l) {
            if (!items.locate({"MATCODE"}, {itemOf(l)})) {
                faults.push_back("the item of lane " + std::to_string(l) + " is missing");
                continue;
            }
            const QString memo = items.field("fdesc").asString();
            const QString prefix = QString("lane %1 docket ").arg(l);
            const bool ours = memo.startsWith(prefix);
            if (memo.isEmpty() && memoDurable[size_t(l)] > 0)
                ++emptied;   // a cut in a memo edit: the row kept, the value lost
            if (!memo.isEmpty() && (!ours || memo.mid(prefix.size()).toInt() < memoDurable[size_t(l)]))
                faults.push_back("the memo of lane " + std::to_string(l) + "'s item reads \"" + memo.toStdString()
                                 + "\", its last durable one was of docket " + std::to_string(memoDurable[size_t(l)]));
            items.editRow([&](Table& r) {
                r.field("fdesc").setString(memo + " (after the cut)");
                r.field("ITEMSOLD").setFloat(0);
            });
        }
        items.flush();
        // The shop's items keep their own memos, whatever values the lanes'
        // edits after the cut took.
        for (int i = 0; i < kShopItems; ++i)
            if (!items.locate({"MATCODE"}, {QString("SHOP%1").arg(i)})
                || items.field("fdesc").asString() != QString("shop item %1").arg(i))
                faults.push_back("the memo of shop item " + std::to_string(i) + " reads \""
                                 + items.field("fdesc").asString().toStdString() + "\"");
    } catch (const std::exception& e) {
        faults.push_back(std::string("the items do not read or take a write: ") + e.what());
    }
}

// The lighter check of a folder cut at a sync of a mend: the tables open,
// every durable docket is whole and the folder check finds nothing.
void checkLight(const QString& folder, const std::set<int>& durable, std::vector<std::string>& faults)
{
    auto fault = [&](const std::string& what) { faults.push_back(what); };
    std::vector<RowSeen> heads, lines;
    try {
        heads = rowsOf(folder, "CshSales", "CASHIER", "NETAMT");
        lines = rowsOf(folder, "SalesDet", "MATCODE", "NETPRICE");
        for (const FolderDifference& d : checkDataFolder(folder))
            fault("check: " + d.table.toStdString() + ": " + d.text.toStdString());
    } catch (const DataError& e) {
        fault(std::string("the tables do not open: ") + e.what());
        return;
    }
    std::map<QString, int> headsOf, linesOf_;
    for (const RowSeen& r : heads)
        ++headsOf[r.slipCoy];
    for (const RowSeen& r : lines)
        ++linesOf_[r.slipCoy];
    for (int slip : durable)
        if (headsOf[keyOf(slip)] != 1 || linesOf_[keyOf(slip)] != linesOf(slip))
            fault("durable docket " + keyOf(slip).toStdString() + " is not whole");
}

// The index files a sync of an index takes to the disk: each time the mend
// of an index syncs it, the files as they then are.
struct MendSyncs {
    std::vector<std::pair<QString, QByteArray>> points;   // file name, bytes
    void install()
    {
        cdx::CdxFile::beforeSync = [this](const std::string& path) {
            const QString name = QFileInfo(QString::fromStdString(path)).fileName();
            for (const char* torn : kTornIndexes)
                if (name.compare(torn, Qt::CaseInsensitive) == 0)
                    points.emplace_back(torn, fileBytes(QString::fromStdString(path)));
        };
    }
    ~MendSyncs() { cdx::CdxFile::beforeSync = nullptr; }
};

// A copy of the data folder's files (no subfolders) into to.
bool copyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QFileInfo& f : QDir(from).entryInfoList(QDir::Files))
        if (!QFile::copy(f.filePath(), QDir(to).filePath(f.fileName())))
            return false;
    return true;
}

// The counter the copy kept against the headers it kept; then a lane
// started on the copy sells a few dockets, none of which may take a number
// handed out before the cut or held by another header.
void sellAfterCut(const QString& folder, const std::set<int>& taken, std::vector<std::string>& faults, int& sold,
                  std::set<int>* durable = nullptr)
{
    auto fault = [&](const std::string& what) { faults.push_back(what); };
    try {
        std::map<int, int> headers;
        {
            Table head, counter;
            head.open(folder, "CshSales");
            head.setShowDeleted(true);
            for (head.first(); !head.eof(); head.next())
                ++headers[int(head.field("SLIPNO").asInteger())];
            counter.open(folder, "StkCntrl");
            counter.goTo(kCounterRow);
            const int kept = int(counter.field("LASTSLIPNO").asInteger());
            if (!headers.empty() && headers.rbegin()->first > kept)
                fault("the counter stood at " + std::to_string(kept) + " behind docket "
                      + std::to_string(headers.rbegin()->first) + ", which the disk kept");
        }
        for (const CounterMend& m : mendCounters(folder))   // as the lane's start does
            std::printf("  mended: %s\n", qPrintable(m.text()));
        LaneTables t(folder);
        for (int i = 0; i < 3; ++i) {
            const int slip = sellDocket(t, "AFTER", [](int) {});
            ++sold;
            if (durable)
                durable->insert(slip);
            if (taken.count(slip))
                fault("docket " + std::to_string(slip) + " was handed out before the cut and again after it");
            if (++headers[slip] > 1)
                fault("docket " + std::to_string(slip) + " is held by " + std::to_string(headers[slip]) + " headers");
        }
    } catch (const std::exception& e) {
        fault(std::string("a sale after the cut failed: ") + e.what());
    }
}

// ------------------------------------------------------------------ the soak

struct Totals {
    int cuts = 0;
    int durable = 0;
    int taken = 0;
    int checked = 0;
    int soldAfter = 0;
    int tears = 0;
    int mendSyncTears = 0;     // tears of a sync a mend made of an index
    int afterMendTears = 0;    // tears of the first sync after the check's mends
    int memoChecks = 0;
    int memosEmptied = 0;      // memo values a cut in their edit lost
    std::vector<std::string> faults;
};

// One round: lanes sell on folder until killed at a random moment; then
// cut() takes what the device holds and checks it.
void round(const Options& o, int n, std::mt19937& rng, const QString& folder, const QString& logs,
           const std::function<QString()>& cut, const std::function<void()>& release, Totals& totals)
{
    std::vector<pid_t> pids;
    for (int l = 0; l < o.lanes; ++l) {
        const QString log = QString("%1/lane%2.log").arg(logs).arg(l);
        const pid_t pid = fork();
        if (pid == 0)
            lane(folder, l, log, o.memo);
        pids.push_back(pid);
    }
    std::uniform_int_distribution<int> wait(o.minMs, o.maxMs);
    const int ms = wait(rng);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    std::map<QString, QByteArray> before;
    if (o.tearIndex) {
        // The index files as they are while the lanes stand still; the
        // lanes then run on a few milliseconds.
        for (pid_t p : pids)
            ::kill(p, SIGSTOP);
        for (pid_t p : pids)
            ::waitpid(p, nullptr, WUNTRACED);
        // The rows as they are go to the disk first, as the sync a tear cuts
        // took them there: a flush syncs a table's rows before its index,
        // under the index's lock, so the index pages a cut sync kept name
        // only rows the disk holds.
        for (const char* name : kTornIndexes)
            syncFile(QDir(folder).filePath(QString(name).replace(".cdx", ".dbf")));
        for (const char* name : kTornIndexes)
            before[name] = fileBytes(QDir(folder).filePath(name));
        for (pid_t p : pids)
            ::kill(p, SIGCONT);
        std::this_thread::sleep_for(std::chrono::milliseconds(1 + int(rng() % 20)));
    }
    for (pid_t p : pids)
        ::kill(p, SIGKILL);
    for (pid_t p : pids)
        ::waitpid(p, nullptr, 0);
    const QString copy = cut();   // at once: what the device holds now
    QStringList tears;
    if (!copy.isEmpty())
        for (const auto& [name, bytes] : before)
            if (const QString tear = tearIndex(QDir(copy).filePath(name), bytes, rng); !tear.isEmpty())
                tears << tear;
    std::set<int> taken, durable;
    std::vector<std::string> laneErrors;
    std::vector<int> memoDurable(size_t(o.lanes), 0);
    for (int l = 0; l < o.lanes; ++l)
        readLog(QString("%1/lane%2.log").arg(logs).arg(l), taken, durable, laneErrors, &memoDurable[size_t(l)]);
    for (const std::string& e : laneErrors)
        totals.faults.push_back(QString("cut %1: a lane stopped: %2").arg(n).arg(QString::fromStdString(e)).toStdString());
    int checked = 0;
    std::vector<std::string> faults;
    if (!copy.isEmpty()) {
        // Kept as the cut left it, before the check opens (and mends) it.
        QTemporaryDir asCut(QDir::tempPath() + "/powercut-cut-XXXXXX");
        if (!o.keep.isEmpty())
            run("/usr/bin/cp", {"-a", copy, asCut.filePath("data")});
        // The index files as the cut left them, and at each sync the
        // check's mends make of them.
        std::map<QString, QByteArray> asCutIndexes;
        for (const char* name : kTornIndexes)
            asCutIndexes[name] = fileBytes(QDir(copy).filePath(name));
        MendSyncs mendSyncs;
        if (o.tearIndex)
            mendSyncs.install();
        check(copy, durable, faults, checked);
        cdx::CdxFile::beforeSync = nullptr;
        if (o.memo) {
            checkMemos(copy, memoDurable, faults, totals.memosEmptied);
            ++totals.memoChecks;
        }
        // A cut at each sync a mend made: the index between the one before
        // (as cut, or at the mend's sync before) and the one then.
        std::map<QString, QByteArray> prevOf = asCutIndexes;
        for (const auto& [name, at] : mendSyncs.points) {
            QTemporaryDir other(QDir::tempPath() + "/powercut-mend-XXXXXX");
            const QString folderCopy = other.filePath("data");
            if (!copyFolder(copy, folderCopy)) {
                faults.push_back("the folder could not be copied");
                break;
            }
            // The table files as the check left them; the index torn.
            QFile f(QDir(folderCopy).filePath(name));
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(at) != at.size())
                continue;
            f.close();
            const QString tear = tearIndex(QDir(folderCopy).filePath(name), prevOf[name], rng);
            prevOf[name] = at;
            if (tear.isEmpty())
                continue;
            ++totals.mendSyncTears;
            std::vector<std::string> found;
            checkLight(folderCopy, durable, found);
            for (const std::string& what : found)
                faults.push_back("cut at a sync of a mend (" + tear.toStdString() + "): " + what);
        }
        // The first sync after the mends: the index files as the mends left
        // them on the disk, the dockets sold after the cut, then the cut.
        std::map<QString, QByteArray> mended;
        for (const char* name : kTornIndexes)
            mended[name] = fileBytes(QDir(copy).filePath(name));
        std::set<int> soldAfter = durable;
        sellAfterCut(copy, taken, faults, totals.soldAfter, &soldAfter);
        if (o.tearIndex) {
            QStringList afterMend;
            for (const auto& [name, bytes] : mended)
                if (const QString tear = tearIndex(QDir(copy).filePath(name), bytes, rng); !tear.isEmpty())
                    afterMend << tear;
            totals.afterMendTears += int(afterMend.size());
            std::vector<std::string> found;
            checkLight(copy, soldAfter, found);
            for (const std::string& what : found)
                faults.push_back("cut in the first sync after the mends (" + afterMend.join("; ").toStdString()
                                 + "): " + what);
        }
        if (!faults.empty() && !o.keep.isEmpty()) {
            QDir().mkpath(o.keep);
            run("/usr/bin/cp", {"-a", asCut.filePath("data"), QString("%1/cut%2").arg(o.keep).arg(n)});
        }
    } else {
        faults.push_back("the copy could not be mounted");
    }
    release();
    ++totals.cuts;
    totals.durable = int(durable.size());
    totals.taken = int(taken.size());
    totals.checked += checked;
    for (const std::string& f : faults)
        totals.faults.push_back(QString("cut %1 (%2 ms): %3").arg(n).arg(ms).arg(QString::fromStdString(f)).toStdString());
    std::printf("cut %d after %d ms: %zu dockets logged durable so far, %d checked, %zu faults%s%s\n", n, ms,
                durable.size(), checked, faults.size(), tears.isEmpty() ? "" : "; ", qPrintable(tears.join("; ")));
    totals.tears += int(tears.size());
    std::fflush(stdout);
}

// The data folder with company 1's docket counter.
void createShop(const QString& folder, int lanes)
{
    createDataFolder(folder);
    Table counter;
    counter.open(folder, "StkCntrl");
    counter.append();
    counter.field("COYCODE").setInteger(1);
    counter.field("LASTSLIPNO").setFloat(0);
    counter.post();
    counter.flush();
    // An item for each lane, whose memo it edits (--memo), after items of
    // the shop with memos of their own: the lanes' rows are old rows far
    // from the table's first page, and their edits' new values go after
    // values other rows name.
    Table items;
    items.open(folder, "Materials");
    for (int i = 0; i < kShopItems; ++i)
        items.appendRow([&](Table& r) {
            r.field("COYCODE").setInteger(1);
            r.field("MATCODE").setString(QString("SHOP%1").arg(i));
            r.field("MATCODECOY").setString(QString("SHOP%1-1").arg(i));
            r.field("fdesc").setString(QString("shop item %1").arg(i));
        });
    for (int l = 0; l < lanes; ++l)
        items.appendRow([&](Table& r) {
            r.field("COYCODE").setInteger(1);
            r.field("MATCODE").setString(itemOf(l));
            r.field("MATCODECOY").setString(itemOf(l) + "-1");
        });
    items.flush();
}

int soakPlain(const Options& o, Totals& totals)
{
    const QString folder = o.plain + "/data";
    if (QFileInfo::exists(folder)) {
        std::fprintf(stderr, "%s exists already\n", qPrintable(folder));
        return 2;
    }
    createShop(folder, o.lanes);
    std::mt19937 rng(o.seed);
    for (int n = 0; n < o.cuts; ++n)
        round(o, n, rng, folder, o.plain, [&] { return folder; }, [] {}, totals);
    return 0;
}

int soakImage(const Options& o, Totals& totals)
{
    if (::geteuid() != 0) {
        std::fprintf(stderr, "The power-cut soak needs root (a loop device and mounts); try --plain DIR.\n");
        return 2;
    }
    QTemporaryDir work(o.work.isEmpty() ? QDir::tempPath() + "/powercut-XXXXXX" : o.work + "/powercut-XXXXXX");
    const QString image = work.filePath("shop.img"), copy = work.filePath("cut.img");
    const QString live = work.filePath("live"), seen = work.filePath("seen");
    QDir().mkpath(live);
    QDir().mkpath(seen);
    QString device;
    if (!must("/usr/bin/truncate", {"-s", "512M", image}) || !must("/usr/sbin/mkfs.ext4", {"-q", "-F", image})
        || !must("/usr/sbin/losetup", {"-f", "--show", image}, &device)) {
        std::fprintf(stderr, "The loop device could not be set up.\n");
        return 2;
    }
    struct Undo {
        QString device, live;
        ~Undo()
        {
            run("/usr/bin/umount", {live});
            run("/usr/sbin/losetup", {"-d", device});
        }
    } undo{device, live};
    if (!must("/usr/bin/mount", {"-o", "commit=600", device, live})) {
        std::fprintf(stderr, "The image could not be mounted.\n");
        return 2;
    }
    const QString folder = live + "/data";
    createShop(folder, o.lanes);
    ::sync();   // the empty folder is on the device before the first cut
    std::printf("image %s on %s, mounted with commit=600 at %s\n", qPrintable(image), qPrintable(device),
                qPrintable(live));
    std::mt19937 rng(o.seed);
    QString copyDevice;
    for (int n = 0; n < o.cuts; ++n) {
        auto cut = [&]() -> QString {
            // What the device holds: the backing file as the loop device
            // wrote it, without what the file system still keeps in memory.
            if (!must("/usr/bin/cp", {"--sparse=always", image, copy})
                || !must("/usr/sbin/losetup", {"-f", "--show", copy}, &copyDevice))
                return {};
            // Mounting replays the journal, as after a power cut.
            if (!must("/usr/bin/mount", {copyDevice, seen}))
                return {};
            return seen + "/data";
        };
        auto release = [&] {
            run("/usr/bin/umount", {seen});
            if (!copyDevice.isEmpty())
                run("/usr/sbin/losetup", {"-d", copyDevice});
            copyDevice.clear();
            QFile::remove(copy);
        };
        round(o, n, rng, folder, work.path(), cut, release, totals);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Options o;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const QString next = i + 1 < args.size() ? args[i + 1] : QString();
        if (a == "--cuts")
            o.cuts = next.toInt(), ++i;
        else if (a == "--lanes")
            o.lanes = next.toInt(), ++i;
        else if (a == "--seed")
            o.seed = next.toUInt(), ++i;
        else if (a == "--plain")
            o.plain = next, ++i;
        else if (a == "--work")
            o.work = next, ++i;
        else if (a == "--keep")
            o.keep = next, ++i;
        else if (a == "--tear-index")
            o.tearIndex = true;
        else if (a == "--memo")
            o.memo = true;
        else {
            std::fprintf(stderr, "usage: powercut_soak [--cuts N] [--lanes N] [--seed N] [--work DIR] [--keep DIR] "
                                 "[--plain DIR] [--tear-index] [--memo]\n");
            return 2;
        }
    }
    Totals totals;
    int status = 0;
    try {
        status = o.plain.isEmpty() ? soakImage(o, totals) : soakPlain(o, totals);
    } catch (const DataError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    if (status != 0)
        return status;
    std::printf("%s: %d cuts, %d lanes, %d docket numbers handed out, %d dockets logged durable, %d checks of a "
                "durable docket, %d dockets sold after the cuts, %d indexes torn by hand, %d tears of a mend's "
                "sync, %d tears of the first sync after a mend, %d checks of the memos (%d values a cut in their edit "
                "lost), %zu faults (seed %u)\n",
                o.plain.isEmpty() ? "power cuts of a loop device" : "lanes killed on a plain folder", totals.cuts,
                o.lanes, totals.taken, totals.durable, totals.checked, totals.soldAfter, totals.tears,
                totals.mendSyncTears, totals.afterMendTears, totals.memoChecks, totals.memosEmptied,
                totals.faults.size(), o.seed);
    for (const std::string& f : totals.faults)
        std::printf("FAULT: %s\n", f.c_str());
    return totals.faults.empty() ? 0 : 1;
}
