#pragma once
// Several lanes selling at once on one data folder, one of them killed and
// started again now and then, while a reader asks what the sale screens ask.
// Shared by the stress test of the suite (short) and the soak run under
// bench/ (long).
//
// Each lane is a process of its own.  It takes docket numbers from its
// company's counter row in StkCntrl (Table::incrementCounter), appends the
// docket's lines to SalesDet and then its header to CshSales, and notes in
// its log file each number taken ("T coy n") and each docket done
// ("D coy n"), one write() each, so a kill leaves whole log lines.  Lanes
// sell for companies 1 and 11, whose docket keys (SLIPCOY "n-1" and "n-11")
// begin alike.  Lane 0 is killed with SIGKILL at random moments and started
// again until it has sold its dockets.
//
// The reader is a process that opens the tables once, before the first sale,
// and keeps them open: it walks the CshSales SLIPNO tag from end to end and,
// for dockets the logs say are done, asks the lines of one docket by a
// SLIPCOY range, by a seek and through SQL, and the header by a seek.  It
// notes whatever it finds wrong in its own log.
//
// At the end (checkFolder): no docket number was taken twice, every docket
// a lane reported done has its header once and all its lines, the header
// total matching them, and the folder check finds nothing wrong.
#include "data/Table.h"
#include "data/catalogue/DataFolder.h"
#include "data/sql/Connection.h"
#include "data/sql/Query.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lanestress {

using namespace brindle::data;

struct Settings {
    int lanes = 4;              // lane 0 is the one killed
    int docketsPerLane = 40;
    int victimDockets = 80;     // lane 0 sells more, to be killed several times
    int kills = 4;
    int killMinMs = 20;         // the time between a (re)start of lane 0 and its kill
    int killMaxMs = 200;
    int timeoutSeconds = 120;   // for the whole run
    unsigned seed = 1;
    // Where each lane, and the reader after them, finds the folder (another
    // mount of it, as another machine would); the folder itself for those
    // not listed.
    std::vector<QString> laneFolders;
};

struct Docket {
    int coy = 0;
    int number = 0;
    bool operator<(const Docket& o) const { return coy != o.coy ? coy < o.coy : number < o.number; }
};

struct Outcome {
    std::vector<std::string> failures;         // of the lanes, the kills and the folder afterwards
    std::vector<std::string> readerFailures;   // what the reader found wrong
    int kills = 0;              // lane 0 killed (and started again)
    int failedStarts = 0;       // starts of lane 0 that failed
    int killsSurvived = 0;      // kills before the first start that failed
    int dockets = 0;            // reported done
    int readerRounds = 0;
    int readerLookups = 0;      // dockets the reader asked for
    double seconds = 0;         // from the first lane's start to the last lane's end
};

inline int companyOf(int lane) { return lane % 2 == 0 ? 1 : 11; }
inline uint32_t counterRow(int coy) { return coy == 1 ? 1 : 2; }
inline QString slipCoy(const Docket& d) { return QString("%1-%2").arg(d.number).arg(d.coy); }
inline int linesOf(int number) { return 1 + number % 4; }
inline double priceOf(int number, int line) { return ((number * 13 + line * 7) % 400) / 4.0; }
inline QString codeOf(int number, int line) { return QString("L%1/%2").arg(number).arg(line); }
inline double totalOf(int number)
{
    double t = 0;
    for (int i = 0; i < linesOf(number); ++i)
        t += priceOf(number, i);
    return t;
}

inline QString laneLog(const QString& folder, int lane) { return folder + QString("/../lane%1.log").arg(lane); }
inline QString readerLog(const QString& folder) { return folder + "/../reader.log"; }

inline void note(int fd, const std::string& line)
{
    const std::string l = line + "\n";
    (void)!::write(fd, l.data(), l.size());
}

struct LaneLog {
    std::vector<Docket> taken, done;
    std::vector<std::string> errors;
};

// The whole lines of a log file.
inline LaneLog readLog(const QString& path)
{
    LaneLog log;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return log;
    const QByteArray all = f.readAll();
    const qsizetype end = all.lastIndexOf('\n');
    if (end < 0)
        return log;
    for (const QByteArray& line : all.left(end).split('\n')) {
        if (line.size() < 2)
            continue;
        if (line[0] == 'E') {
            log.errors.push_back(line.mid(2).toStdString());
            continue;
        }
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 3)
            continue;
        const Docket d{parts[1].toInt(), parts[2].toInt()};
        (parts[0] == "T" ? log.taken : log.done).push_back(d);
    }
    return log;
}

// A lane: sells `dockets` dockets, noting them in its log.  Runs in a child.
inline int laneMain(const QString& folder, int lane, int dockets)
{
    const int fd = ::open(laneLog(folder, lane).toLocal8Bit().constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC,
                          0644);
    if (fd < 0)
        return 3;
    try {
        const int coy = companyOf(lane);
        Table counter, head, lines;
        counter.open(folder, "StkCntrl");
        head.open(folder, "CshSales");
        lines.open(folder, "SalesDet");
        for (Table* t : {&counter, &head, &lines})
            t->setLockWait(30000);
        const int fCoy = lines.fieldIndex("COYCODE"), fSlipCoy = lines.fieldIndex("SLIPCOY"),
                  fSlip = lines.fieldIndex("SLIPNO"), fCode = lines.fieldIndex("MATCODE"),
                  fPrice = lines.fieldIndex("NETPRICE"), fItems = lines.fieldIndex("NOITEMS");
        for (int k = 0; k < dockets; ++k) {
            const Docket d{coy, int(counter.incrementCounter("LASTSLIPNO", counterRow(coy)))};
            note(fd, "T " + std::to_string(d.coy) + " " + std::to_string(d.number));
            const QString key = slipCoy(d);
            for (int i = 0; i < linesOf(d.number); ++i) {
                lines.append();
                lines.field(fCoy).setInteger(coy);
                lines.field(fSlipCoy).setString(key);
                lines.field(fSlip).setInteger(d.number);
                lines.field(fCode).setString(codeOf(d.number, i));
                lines.field(fPrice).setFloat(priceOf(d.number, i));
                lines.field(fItems).setFloat(i + 1);
                lines.post();
            }
            head.append();
            head.field("COYCODE").setInteger(coy);
            head.field("SLIPNO").setFloat(d.number);
            head.field("SLIPCOY").setString(key);
            head.field("NETAMT").setFloat(totalOf(d.number));
            head.field("CASHIER").setString(QString("LANE%1").arg(lane));
            head.post();
            note(fd, "D " + std::to_string(d.coy) + " " + std::to_string(d.number));
        }
    } catch (const std::exception& e) {
        note(fd, std::string("E lane ") + std::to_string(lane) + ": " + e.what());
        ::close(fd);
        return 1;
    }
    ::close(fd);
    return 0;
}

// The reader: keeps the tables open and asks for done dockets until the
// parent closes stopFd (the read end of a pipe).  Runs in a child.
inline int readerMain(const QString& folder, int lanes, int stopFd, unsigned seed)
{
    const int fd = ::open(readerLog(folder).toLocal8Bit().constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC,
                          0644);
    if (fd < 0)
        return 3;
    int failures = 0;
    auto fail = [&](const std::string& what) {
        if (++failures <= 30)
            note(fd, "F " + what);
    };
    std::mt19937 rng(seed);
    int rounds = 0, lookups = 0;
    try {
        Table head, lines;
        head.open(folder, "CshSales");
        lines.open(folder, "SalesDet");
        sql::Connection conn(folder);
        sql::Query q(conn);
        q.setSql("SELECT * FROM SALESDET WHERE SLIPCOY = :s");
        const int lSlipCoy = lines.fieldIndex("SLIPCOY"), lCode = lines.fieldIndex("MATCODE");
        for (bool last = false; !last;) {
            pollfd p{stopFd, POLLIN, 0};
            last = ::poll(&p, 1, 0) > 0;   // the pipe closed: one more round, then stop
            // The newest docket of each lane (the likeliest to lie beyond
            // what the open tables last counted) and a few others.
            std::vector<Docket> done, ask;
            for (int lane = 0; lane < lanes; ++lane) {
                const LaneLog log = readLog(laneLog(folder, lane));
                done.insert(done.end(), log.done.begin(), log.done.end());
                if (!log.done.empty())
                    ask.push_back(log.done.back());
            }
            for (int i = 0; i < 4 && !done.empty(); ++i)
                ask.push_back(done[rng() % done.size()]);
            if (ask.empty())
                ::usleep(2000);   // nothing sold yet
            for (const Docket& d : ask) {
                ++lookups;
                const QString key = slipCoy(d);
                const std::string what = "docket " + key.toStdString();
                const int want = linesOf(d.number);
                // The lines by a range on the SLIPCOY tag.
                lines.setOrder("SLIPCOY");
                lines.setRange({key}, {key});
                int n = 0;
                for (lines.first(); !lines.eof() && n <= want + 10; lines.next()) {
                    const QString got = lines.field(lSlipCoy).asString();
                    if (got != key) {
                        fail(what + ": the range on SLIPCOY gave a line of docket " + got.toStdString());
                        break;
                    }
                    if (lines.field(lCode).asString() != codeOf(d.number, n))
                        fail(what + ": line " + std::to_string(n) + " read wrongly through the range");
                    ++n;
                }
                if (n != want)
                    fail(what + ": the range on SLIPCOY gave " + std::to_string(n) + " lines of "
                         + std::to_string(want));
                lines.clearRange();
                // By a seek and a walk on while the key holds.
                n = 0;
                const bool found = lines.seek({key});
                if (!found)
                    fail(what + ": a seek on SLIPCOY does not find its lines");
                else
                    for (; !lines.eof() && lines.field(lSlipCoy).asString() == key && n <= want; lines.next())
                        ++n;
                if (found && n != want)
                    fail(what + ": a seek on SLIPCOY and a walk found " + std::to_string(n) + " lines of "
                         + std::to_string(want));
                // Through SQL, as the docket screens read them.
                q.setParam("s", key);
                q.open();
                if (q.rowCount() != want)
                    fail(what + ": SQL gave " + std::to_string(q.rowCount()) + " lines of " + std::to_string(want));
                q.close();
                // The header by a seek.
                head.setOrder("SLIPCOY");
                if (!head.seek({key}))
                    fail(what + ": a seek on the CshSales SLIPCOY tag does not find its header");
                else if (head.field("NETAMT").asFloat() != totalOf(d.number)
                         || head.field("SLIPNO").asInteger() != d.number)
                    fail(what + ": its header reads wrongly");
            }
            // A walk of the whole SLIPNO tag: in order, and it ends.
            head.setOrder("SLIPNO");
            const qint64 bound = qint64(done.size()) * 4 + 4000;
            qint64 steps = 0, previous = -1;
            for (head.first(); !head.eof() && steps <= bound; head.next(), ++steps) {
                const qint64 slip = head.field("SLIPNO").asInteger();
                if (slip < previous)
                    fail("the CshSales SLIPNO tag walks " + std::to_string(slip) + " after "
                         + std::to_string(previous));
                previous = slip;
            }
            if (steps > bound)
                fail("a walk of the CshSales SLIPNO tag did not end");
            if (steps < qint64(done.size()))
                fail("a walk of the CshSales SLIPNO tag met " + std::to_string(steps) + " headers of "
                     + std::to_string(done.size()) + " done");
            ++rounds;
        }
    } catch (const std::exception& e) {
        fail(std::string("the reader stopped: ") + e.what());
    }
    note(fd, "R " + std::to_string(rounds) + " " + std::to_string(lookups));
    ::close(fd);
    return 0;
}

inline pid_t spawn(const std::function<int()>& body)
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    return pid;
}

// Waits for pid until the deadline; false (pid still running) when it passed.
inline bool waitUntil(pid_t pid, std::chrono::steady_clock::time_point deadline, int& status)
{
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid || r < 0)
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        ::usleep(2000);
    }
}

// Makes a data folder (every catalogued table) with the two counter rows.
inline void createFolder(const QString& folder)
{
    createDataFolder(folder);
    Table counter;
    counter.open(folder, "StkCntrl");
    for (int coy : {1, 11}) {
        counter.append();
        counter.field("COYCODE").setInteger(coy);
        counter.field("LASTSLIPNO").setFloat(0);
        counter.post();
    }
}

// Runs the lanes, the kills and the reader on a folder createFolder made.
inline Outcome run(const QString& folder, const Settings& s)
{
    using Clock = std::chrono::steady_clock;
    Outcome out;
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::seconds(s.timeoutSeconds);
    std::mt19937 rng(s.seed);
    const std::string seedText = " (seed " + std::to_string(s.seed) + ")";

    int stop[2];
    if (::pipe(stop) != 0) {
        out.failures.push_back("no pipe");
        return out;
    }
    const auto at = [&](int lane) { return size_t(lane) < s.laneFolders.size() ? s.laneFolders[size_t(lane)] : folder; };
    const pid_t reader = spawn([&] {
        ::close(stop[1]);
        return readerMain(at(s.lanes), s.lanes, stop[0], s.seed + 1);
    });
    ::close(stop[0]);

    auto dockets = [&](int lane) { return lane == 0 ? s.victimDockets : s.docketsPerLane; };
    auto doneBy = [&](int lane) { return int(readLog(laneLog(folder, lane)).done.size()); };
    std::vector<pid_t> lanes;
    for (int lane = 0; lane < s.lanes; ++lane)
        lanes.push_back(spawn([&, lane] { return laneMain(at(lane), lane, dockets(lane)); }));

    // Lane 0: killed at random moments, started again for the dockets left.
    int status = 0;
    auto failed = [&] { return !WIFEXITED(status) || WEXITSTATUS(status) != 0; };
    for (int k = 0; k < s.kills; ++k) {
        const int ms = s.killMinMs + int(rng() % unsigned(std::max(1, s.killMaxMs - s.killMinMs)));
        ::usleep(useconds_t(ms) * 1000);
        if (::waitpid(lanes[0], &status, WNOHANG) == lanes[0]) {
            if (failed()) {   // its log says why
                if (out.failedStarts++ == 0)
                    out.killsSurvived = std::max(0, out.kills - 1);
            } else if (doneBy(0) >= dockets(0)) {
                break;   // sold everything before the kill
            }
        } else {
            ::kill(lanes[0], SIGKILL);
            ::waitpid(lanes[0], &status, 0);
            ++out.kills;
        }
        const int left = dockets(0) - doneBy(0);
        lanes[0] = spawn([&, left] { return laneMain(at(0), 0, left); });
    }

    for (int lane = 0; lane < s.lanes; ++lane) {
        if (!waitUntil(lanes[size_t(lane)], deadline, status)) {
            ::kill(lanes[size_t(lane)], SIGKILL);
            ::waitpid(lanes[size_t(lane)], &status, 0);
            out.failures.push_back("lane " + std::to_string(lane) + " did not finish in time" + seedText);
        } else if (failed()) {
            if (lane == 0 && out.failedStarts++ == 0)
                out.killsSurvived = std::max(0, out.kills - 1);
            out.failures.push_back("lane " + std::to_string(lane) + " failed" + seedText);
        }
    }
    if (out.failedStarts == 0)
        out.killsSurvived = out.kills;
    out.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ::close(stop[1]);
    if (!waitUntil(reader, Clock::now() + std::chrono::seconds(10), status)) {
        ::kill(reader, SIGKILL);
        ::waitpid(reader, &status, 0);
        out.readerFailures.push_back("the reader was stuck in a call and did not stop" + seedText);
    }

    for (int lane = 0; lane < s.lanes; ++lane) {
        const LaneLog log = readLog(laneLog(folder, lane));
        out.dockets += int(log.done.size());
        for (const std::string& e : log.errors)
            out.failures.push_back(e + seedText);
        if (lane == 0 && int(log.done.size()) < dockets(0))
            out.failures.push_back("lane 0 sold " + std::to_string(log.done.size()) + " dockets of "
                                   + std::to_string(dockets(0)) + seedText);
    }
    QFile rl(readerLog(folder));
    if (rl.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : rl.readAll().split('\n')) {
            if (line.startsWith("F "))
                out.readerFailures.push_back(line.mid(2).toStdString() + seedText);
            else if (line.startsWith("R ")) {
                const QList<QByteArray> parts = line.split(' ');
                out.readerRounds = parts.value(1).toInt();
                out.readerLookups = parts.value(2).toInt();
            }
        }
    }
    if (out.readerRounds < 2)
        out.readerFailures.push_back("the reader made " + std::to_string(out.readerRounds) + " rounds" + seedText);
    return out;
}

// The checks after a run, on the folder as the lanes left it.
inline void checkFolder(const QString& folder, int lanes, Outcome& out)
{
    auto failure = [&](const std::string& what) { out.failures.push_back(what); };
    std::set<Docket> taken, done;
    for (int lane = 0; lane < lanes; ++lane) {
        const LaneLog log = readLog(laneLog(folder, lane));
        for (const Docket& d : log.taken)
            if (!taken.insert(d).second)
                failure("docket number " + slipCoy(d).toStdString() + " was issued twice");
        done.insert(log.done.begin(), log.done.end());
    }

    // Every header once; every done docket's lines whole.
    std::map<Docket, int> headers;
    std::map<Docket, std::vector<std::pair<QString, double>>> lines;
    try {
        Table head, det, counter;
        head.open(folder, "CshSales");
        det.open(folder, "SalesDet");
        counter.open(folder, "StkCntrl");
        for (int coy : {1, 11}) {
            counter.goTo(counterRow(coy));
            const int last = int(counter.field("LASTSLIPNO").asInteger());
            for (const Docket& d : taken)
                if (d.coy == coy && d.number > last)
                    failure("docket " + slipCoy(d).toStdString() + " is beyond the counter");
        }
        for (head.first(); !head.eof(); head.next()) {
            const Docket d{int(head.field("COYCODE").asInteger()), int(head.field("SLIPNO").asInteger())};
            if (++headers[d] == 2)
                failure("docket " + slipCoy(d).toStdString() + " has two headers");
            if (head.field("SLIPCOY").asString() != slipCoy(d) || head.field("NETAMT").asFloat() != totalOf(d.number))
                failure("the header of docket " + slipCoy(d).toStdString() + " reads wrongly");
            if (!taken.count(d))
                failure("docket " + slipCoy(d).toStdString() + " has a header but its number was never issued");
        }
        for (det.first(); !det.eof(); det.next()) {
            const Docket d{int(det.field("COYCODE").asInteger()), int(det.field("SLIPNO").asInteger())};
            lines[d].push_back({det.field("MATCODE").asString(), det.field("NETPRICE").asFloat()});
        }
    } catch (const std::exception& e) {
        failure(std::string("the tables could not be read: ") + e.what());
        return;
    }
    for (const Docket& d : done) {
        const std::string what = "docket " + slipCoy(d).toStdString();
        if (!headers.count(d))
            failure(what + " was reported done but has no header");
        const auto& got = lines[d];
        bool whole = int(got.size()) == linesOf(d.number);
        for (int i = 0; whole && i < linesOf(d.number); ++i)
            whole = got[size_t(i)].first == codeOf(d.number, i) && got[size_t(i)].second == priceOf(d.number, i);
        if (!whole)
            failure(what + " was reported done but its lines are not whole");
    }

    try {
        for (const FolderDifference& d : checkDataFolder(folder))
            failure("the check: " + d.table.toStdString() + ": " + d.text.toStdString());
    } catch (const std::exception& e) {
        failure(std::string("the check failed: ") + e.what());
    }
}

} // namespace lanestress
