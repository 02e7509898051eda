#pragma once
// Four lanes selling, holding, releasing and reviewing dockets at random on
// one data folder, killed at random moments and started again, while the
// payment table goes away now and then (a sale then fails to store and
// waits in its journal); as Settings asks, some tenders by card, whose
// approval now and then finds the data folder taking no writes (a lane may
// die then), files planted under paid-docket journal names, and lane
// starts without marks.  Shared by the short run of the suite
// (tests/pos/docket_soak_test.cpp) and the long one under bench/
// (docket_soak).
//
// Each lane is a process of its own running the counter as the sale screen
// does (CounterSession with quiet seams, cash tenders that pay what is due,
// review and held-docket screens that pick a listed docket at random).  It
// starts as the program starts (completeSaleLeftInJournal) and notes in a
// log shared by all, one write() a line, "C lane docket" once it has a
// docket open after a step and "L lane docket" before a step that may take
// it off that docket; the parent notes "K lane" before it kills a lane (as
// does a lane that kills itself, now and then, with a paid sale still to
// store) and the lane "S lane" when it starts again.  A note of C is made after the
// docket's mark is taken, one of L before it goes, and one of K while the
// lane still holds its marks, so two lanes that the log shows holding one
// docket at once did hold it at once.
//
// Afterwards every lane's journal is completed as its next start would, and
// then (checkFolder): no journal and no paying mark is left; every docket with a sale stored
// has exactly one payment row, whose money is its TENDERED, and one without
// has none; the payment rows, the dockets' TENDERED and the floats' TOTSALES
// add up to the same money; and no docket was open on two lanes at once.
#include "counter_bench_common.h"
#include "data/DataError.h"
#include "data/Table.h"
#include "platform/Paths.h"
#include "pos/CounterReview.h"
#include "pos/CounterSession.h"
#include "pos/DocketLifeCycle.h"
#include "pos/DocketReview.h"
#include "pos/HeldDockets.h"
#include "pos/OpenDockets.h"
#include "pos/LineCommands.h"
#include "pos/Money.h"
#include "pos/SaleCompletionFlow.h"
#include "pos/SaleEntry.h"
#include "pos/SaleJournal.h"
#include "pos/seams/DocketScreens.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace docketsoak {

using namespace brindle;

struct Settings {
    int lanes = 4;
    int stepsPerLane = 30;      // each start of a lane takes this many steps
    int kills = 4;
    int killMinMs = 20;         // between two kills
    int killMaxMs = 200;
    int outageMinMs = 20;       // how long the payment table stays away
    int outageMaxMs = 80;
    unsigned seed = 1;
    int timeoutSeconds = 120;
    // Where each lane finds the shop's folders (another mount of them, as
    // another machine would); the shop's own for those not listed.
    std::vector<QString> laneRoots;
    // Cards: the share of tenders by card, whose terminal approves at once
    // (the approval hook journals the sale), and the share of approvals at
    // which the data folder takes no writes (for that lane alone, which may
    // die before it takes them again; needs the right to mount, else none).
    int cardPercent = 0;
    int folderOutagePercent = 0;
    // The share of kill intervals in which a file (a pipe, a link to
    // /dev/zero, a sparse file of 3 GB) lies under the paid-docket journal
    // name of a docket about to be rung up; taken away at the next interval.
    int plantPercent = 0;
    // The share of a lane's starts without marks: its lock calls fail, as
    // on a share without byte locks.
    int unmarkedPercent = 0;
};

struct Outcome {
    int stored = 0;             // dockets with a sale stored
    int interrupted = 0;        // dockets left rung up and unpaid
    int kills = 0;
    int outages = 0;
    int cardSales = 0;          // dockets stored paid by card
    int folderOutages = 0;      // data folder closed to writes at an approval (by the lanes' notes)
    int plants = 0;             // files planted under journal names
    int unmarkedStarts = 0;     // lane starts without marks (by the lanes' notes)
    int notes = 0;              // lines of the shared log
    double seconds = 0;
    std::vector<std::string> failures;
};

// Quiet, but keeps what it was told: what the final completion said of a
// sale it could not store names the cause of anything left behind.
class KeepingDialogs : public counterbench::QuietDialogs {
public:
    platform::Answer message(const platform::Message& m) override
    {
        said.push_back(m.text.toStdString());
        return platform::Answer::Ok;
    }
    std::vector<std::string> said;
};

// One write() a line, so lines of lanes killed never tear.
inline void note(int fd, const std::string& line)
{
    const std::string l = line + "\n";
    (void)!::write(fd, l.data(), l.size());
}

inline QString dataDir(const QString& root) { return root + QStringLiteral("/data"); }

// The lane's mounts made its own (a mount namespace of its own), so that it
// alone can lose the data folder's write; false when the system refuses.
inline bool ownMounts()
{
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// The data folder bound read-only over itself, for this lane only: reads go
// on, every write of a file fails.
inline bool closeFolderToWrites(const QByteArray& folder)
{
    if (::mount(folder.constData(), folder.constData(), nullptr, MS_BIND, nullptr) != 0)
        return false;
    if (::mount(nullptr, folder.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0)
        return true;
    ::umount2(folder.constData(), MNT_DETACH);
    return false;
}

// Pays what is due, exactly: in cash, or by a card the terminal approves at
// once.  Now and then the share stops taking writes at the approval (the
// lane's own view of the data folder turns read-only while the approval is
// journalled), and the lane may die before it takes them again.
class SoakTenders : public pos::TenderScreens {
public:
    SoakTenders(const QString& root, int lane, int logFd, std::mt19937& rng, int outagePercent)
        : root_(root), lane_(lane), logFd_(logFd), rng_(rng),
          outagePercent_(outagePercent > 0 && ownMounts() ? outagePercent : 0)
    {
    }
    pos::TenderResult tender(const pos::TenderRequest& r) override
    {
        pos::TenderResult t;
        t.bAccept = t.bTranOk = true;
        t.dAmtPaid = r.dTotal;
        if (r.sPayType == pos::TenderCode::Cash)
            t.dEdit1 = r.dTotal;
        if (r.approved) {
            const QByteArray folder = QFile::encodeName(dataDir(root_));
            const bool away = int(rng_() % 100) < outagePercent_ && closeFolderToWrites(folder);
            if (away)
                note(logFd_, "O " + std::to_string(lane_));
            r.approved(t);
            if (away) {
                if (rng_() % 2) {
                    note(logFd_, "K " + std::to_string(lane_));
                    ::raise(SIGKILL);
                }
                ::umount2(folder.constData(), MNT_DETACH);
            }
        }
        return t;
    }
    pos::PayMethodResult payMethod(const pos::PayMethodRequest&, pos::CounterSession&) override { return {}; }

private:
    QString root_;
    int lane_;
    int logFd_;
    std::mt19937& rng_;
    int outagePercent_;
};

// A share that carries no byte locks: every lock call fails.
inline int noLocks(int, int, struct flock*)
{
    errno = ENOLCK;
    return -1;
}

// The review and held dockets screens, choosing a listed docket at random.
class RandomScreens : public pos::DocketScreens {
public:
    RandomScreens(QString dataDir, std::mt19937& rng) : dataDir_(std::move(dataDir)), rng_(rng) {}
    // A list that cannot be read shows nothing.
    std::optional<pos::ReviewChoice> reviewDocket(int coy, bool) override
    {
        try {
            pos::DocketReview review(dataDir_, coy);
            review.setFilter(rng_() % 2 ? pos::ReviewFilter::Interrupted : pos::ReviewFilter::None);
            const pos::DocketHeader* h = pick(review.list());
            return h ? pos::DocketReview::choose(*h) : std::nullopt;
        } catch (const data::DataError&) {
            return std::nullopt;
        }
    }
    std::optional<pos::HeldChoice> heldDocket(int coy, bool) override
    {
        try {
            pos::HeldDockets held(dataDir_, coy);
            return pos::HeldDockets::release(pick(held.list()));
        } catch (const data::DataError&) {
            return std::nullopt;
        }
    }

private:
    const pos::DocketHeader* pick(pos::DocketList& list)
    {
        list.fetch(40);
        const auto& rows = list.rows();
        return rows.empty() ? nullptr : &rows[rng_() % rows.size()];
    }
    QString dataDir_;
    std::mt19937& rng_;
};

inline QString programDir(const QString& root, int lane) { return root + QStringLiteral("/lane%1").arg(lane); }

// A lane: steps taken at random, then the counter closed.
inline int runLane(const QString& root, int lane, int steps, unsigned seed, int logFd, const Settings& s)
{
    platform::Paths paths(programDir(root, lane), dataDir(root));
    platform::setPaths(&paths);
    counterbench::QuietDialogs dialogs;
    platform::setDialogs(&dialogs);
    counterbench::LogonPrompts prompts;
    pos::NoLineDisplay display;
    std::mt19937 rng(seed);
    SoakTenders tenders(root, lane, logFd, rng, s.folderOutagePercent);
    pos::UnbuiltSaleDocuments documents;
    pos::UnbuiltStockScreens stock;
    RandomScreens screens(dataDir(root), rng);
    note(logFd, "S " + std::to_string(lane));
    // Now and then a lane starts on a share that takes no byte locks.
    if (int(rng() % 100) < s.unmarkedPercent) {
        pos::OpenDockets::setLockCall(noLocks);
        note(logFd, "U " + std::to_string(lane));
    }
    pos::completeSaleLeftInJournal(paths);

    auto counter = std::make_unique<pos::CounterSession>(paths, 1, false,
                                                         pos::CounterSeams{prompts, display, tenders, documents, stock});
    const auto open = [&] {
        counter->FormActivate();
        if (counter->docketOpen())
            note(logFd, "C " + std::to_string(lane) + " " + pos::docketNumberText(counter->dCurrSlipNo).toStdString());
    };
    open();
    for (int step = 0; step < steps; ++step) {
        pos::CounterSession& c = *counter;
        if (!c.bLoggedOn || !c.docketOpen()) {
            // The counter closed (a docket that could not start): log on again.
            if (c.docketOpen())
                note(logFd, "L " + std::to_string(lane) + " " + pos::docketNumberText(c.dCurrSlipNo).toStdString());
            c.FormClose();
            counter = std::make_unique<pos::CounterSession>(
                paths, 1, false, pos::CounterSeams{prompts, display, tenders, documents, stock});
            open();
            continue;
        }
        const std::string slip = pos::docketNumberText(c.dCurrSlipNo).toStdString();
        const std::string self = std::to_string(lane);
        const auto leaving = [&] { note(logFd, "L " + self + " " + slip); };
        const auto now = [&] {
            if (c.docketOpen())
                note(logFd, "C " + self + " " + pos::docketNumberText(c.dCurrSlipNo).toStdString());
        };
        pos::LineCommands lines(c);
        pos::DocketLifeCycle life(c, lines, screens);
        pos::CounterReview review(c, screens);
        pos::SaleCompletionFlow flow(c);
        const bool due = pos::Money::centsFromText(c.dueText()) != 0;
        const unsigned roll = rng() % 100;
        if (c.bReviewing) {
            leaving();
            review.ClearReview();
            now();
        } else if (c.docketStage() == pos::CounterSession::DocketStage::PaidNotStored || (due && roll < 35)) {
            leaving();
            flow.TenderKey(int(rng() % 100) < s.cardPercent ? pos::TenderCode::Eftpos : pos::TenderCode::Cash);
            // Now and then a lane dies with the paid sale still to store.
            if (c.docketStage() == pos::CounterSession::DocketStage::PaidNotStored && rng() % 2) {
                note(logFd, "K " + self);
                ::raise(SIGKILL);
            }
            now();
        } else if (due && roll < 50) {
            leaving();
            life.SmthBtn1Click();
            now();
        } else if (!due && roll < 65) {
            leaving();
            life.ReleaseSale();
            now();
        } else if (!due && c.lines().empty() && roll < 80) {
            leaving();
            review.ReviewSale(false);
            now();
        } else {
            pos::SaleEntry& e = c.entry();
            e.MatCodeEditChange(counterbench::itemCode(int(rng() % 20)));
            e.setNoUnitsText(QString::number(1 + rng() % 3));
            e.UpDateEntry();
        }
    }
    if (counter->docketOpen())
        note(logFd, "L " + std::to_string(lane) + " " + pos::docketNumberText(counter->dCurrSlipNo).toStdString());
    counter->FormClose();
    return 0;
}

// A data folder for the run: the counter benchmarks' shop in manual entry,
// no receipt question.
inline void createShop(counterbench::Lane& shop)
{
    data::Table t;
    t.open(shop.dataDir, QStringLiteral("WZGlobal.dbf"));
    t.first();
    t.edit();
    t.field(QStringLiteral("AUTODEF")).setValue(0);
    t.field(QStringLiteral("PROMPTRECP")).setValue(1);
    t.post();
}

inline pid_t startLane(const QString& root, int lane, int steps, unsigned seed, int logFd, const Settings& s)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        int rc = 100;
        try {
            rc = runLane(root, lane, steps, seed, logFd, s);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "lane %d: %s\n", lane, e.what());
        }
        ::_exit(rc);
    }
    return pid;
}

// No docket open on two lanes at once, by the shared log.
inline void checkLog(const QString& logPath, Outcome& out)
{
    QFile f(logPath);
    if (!f.open(QIODevice::ReadOnly)) {
        out.failures.push_back("no log");
        return;
    }
    std::map<int, std::set<std::string>> openOn;   // lane: dockets it has open
    std::set<int> dead;                             // killed, not yet started again
    std::map<std::string, int> holder;              // docket: lane
    while (!f.atEnd()) {
        const QList<QByteArray> w = f.readLine().trimmed().split(' ');
        if (w.isEmpty() || w[0].isEmpty())
            continue;
        ++out.notes;
        if (w[0] == "O")
            ++out.folderOutages;
        else if (w[0] == "U")
            ++out.unmarkedStarts;
        const int lane = w.value(1).toInt();
        const std::string slip = w.value(2).toStdString();
        const auto drop = [&](int l) {
            for (const std::string& s : openOn[l])
                holder.erase(s);
            openOn[l].clear();
        };
        if (w[0] == "K") {
            drop(lane);
            dead.insert(lane);
        } else if (w[0] == "S") {
            dead.erase(lane);
        } else if (dead.count(lane)) {
            continue;   // written between the note of its kill and the kill
        } else if (w[0] == "L") {
            openOn[lane].erase(slip);
            holder.erase(slip);
        } else if (w[0] == "C") {
            const auto h = holder.find(slip);
            if (h != holder.end() && h->second != lane)
                out.failures.push_back("docket " + slip + " open on lanes " + std::to_string(h->second) + " and "
                                       + std::to_string(lane));
            drop(lane);   // a lane has one docket open
            holder[slip] = lane;
            openOn[lane].insert(slip);
        }
    }
}

// Every docket paid exactly once, by the tables.
inline void checkFolder(const QString& root, int lanes, Outcome& out)
{
    const QString data = dataDir(root);
    for (int lane = 0; lane < lanes; ++lane) {
        const pos::SaleJournal journal(programDir(root, lane));
        if (QFile::exists(journal.path())) {
            std::string docket = "?";
            try {
                if (const std::optional<pos::StoredSale> sale = journal.read())
                    docket = pos::docketNumberText(sale->slipNo).toStdString();
            } catch (const data::DataError& e) {
                docket = e.what();
            }
            out.failures.push_back("lane " + std::to_string(lane) + " kept its journal, of docket " + docket);
        }
    }
    if (const std::vector<pos::WaitingDocket> waiting = pos::paidDocketsWaiting(data); !waiting.empty()) {
        std::string dockets;
        for (const pos::WaitingDocket& d : waiting)
            dockets += " " + pos::docketNumberText(d.slipNo).toStdString();
        out.failures.push_back(std::to_string(waiting.size()) + " paid-docket journals left, of dockets" + dockets);
    }
    if (const QStringList marks = QDir(data).entryList({QStringLiteral("PayingDocket-*")}, QDir::Files);
        !marks.isEmpty())
        out.failures.push_back(std::to_string(marks.size()) + " paying marks left, " + marks.join(' ').toStdString());
    std::map<long long, std::pair<int, qint64>> rows;   // docket: payment rows, their cash in cents
    qint64 paidCents = 0;
    {
        data::Table t;
        t.open(data, pos::kPaymentTable);
        for (t.first(); !t.eof(); t.next()) {
            const pos::PaymentRow p = pos::readPaymentRow(t);
            auto& r = rows[p.receiptNo.trimmed().toLongLong()];
            ++r.first;
            r.second += pos::Money::cents(p.cash) + pos::Money::cents(p.eftpos);
            paidCents += pos::Money::cents(p.cash) + pos::Money::cents(p.eftpos);
        }
    }
    qint64 tenderedCents = 0;
    {
        data::Table t;
        t.open(data, pos::kDocketHeaderTable);
        for (t.first(); !t.eof(); t.next()) {
            const pos::DocketHeader h = pos::readDocketHeader(t);
            const long long slip = std::llround(h.slipNo);
            const auto r = rows.find(slip);
            const int count = r == rows.end() ? 0 : r->second.first;
            tenderedCents += pos::Money::cents(h.tendered);
            if (h.saleType.isEmpty()) {
                if (h.netAmt != 0)
                    ++out.interrupted;
                if (count != 0)
                    out.failures.push_back("docket " + std::to_string(slip) + " has no sale but "
                                           + std::to_string(count) + " payment rows");
                continue;
            }
            ++out.stored;
            if (h.saleType == pos::SaleType::Eftpos)
                ++out.cardSales;
            if (count != 1)
                out.failures.push_back("docket " + std::to_string(slip) + " paid " + std::to_string(count) + " times");
            else if (r->second.second != pos::Money::cents(h.tendered))
                out.failures.push_back("docket " + std::to_string(slip) + " TENDERED "
                                       + std::to_string(pos::Money::cents(h.tendered)) + " cents, paid "
                                       + std::to_string(r->second.second));
        }
    }
    qint64 floatCents = 0;
    {
        data::Table t;
        t.open(data, pos::kFloatTable);
        for (t.first(); !t.eof(); t.next())
            floatCents += pos::Money::cents(t.field(QStringLiteral("TOTSALES")).asFloat());
    }
    if (paidCents != tenderedCents || paidCents != floatCents)
        out.failures.push_back("payment rows " + std::to_string(paidCents) + " cents, TENDERED "
                               + std::to_string(tenderedCents) + ", float sales " + std::to_string(floatCents));
}

// The whole run on a shop createShop made in shop (its folders under root).
inline Outcome run(counterbench::Lane& shop, const Settings& s)
{
    Outcome out;
    const QString root = QFileInfo(shop.dataDir).absolutePath();
    createShop(shop);
    for (int lane = 0; lane < s.lanes; ++lane)
        QDir().mkpath(programDir(root, lane));
    const QString logPath = root + QStringLiteral("/lanes.log");
    const int logFd = ::open(QFile::encodeName(logPath).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    std::mt19937 rng(s.seed);
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::seconds(s.timeoutSeconds);
    std::vector<pid_t> lanes(size_t(s.lanes));
    std::vector<int> starts(size_t(s.lanes), 0);
    const auto launch = [&](int lane) {
        lanes[size_t(lane)] = startLane(size_t(lane) < s.laneRoots.size() ? s.laneRoots[size_t(lane)] : root, lane,
                                        s.stepsPerLane, s.seed * 1000 + unsigned(lane * 100 + starts[size_t(lane)]++),
                                        logFd, s);
    };
    // The data folder a lane took away and died with is put back; so are
    // files planted under journal names.
    // The payment table put back after an outage (again, should it fail).
    const QString receipts = QDir(dataDir(root)).filePath(pos::kPaymentTable);
    bool receiptsAway = false;
    const auto receiptsBack = [&] {
        if (receiptsAway && QFile::rename(receipts + QStringLiteral(".away"), receipts))
            receiptsAway = false;
    };
    std::vector<QString> planted;
    const auto unplant = [&] {
        for (const QString& p : planted)
            ::unlink(QFile::encodeName(p).constData());
        planted.clear();
    };
    const auto plant = [&] {
        try {
            const double next = pos::SaleRecords(dataDir(root), 1).provisionalDocketNumber() + rng() % 3;
            const QString path = pos::paidDocketPath(dataDir(root), 1, next);
            const QByteArray p = QFile::encodeName(path);
            bool made = false;
            switch (rng() % 3) {
            case 0:
                made = ::mkfifo(p.constData(), 0666) == 0;
                break;
            case 1:
                made = ::symlink("/dev/zero", p.constData()) == 0;
                break;
            default: {
                // Taken away again once made, though it could not be sized:
                // an empty file under the name is planted all the same.
                const int fd = ::open(p.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
                made = fd >= 0;
                if (fd >= 0) {
                    (void)!::ftruncate(fd, off_t(3) << 30);
                    ::close(fd);
                }
            }
            }
            if (made) {
                planted.push_back(path);
                ++out.plants;
            }
        } catch (const data::DataError&) {
            // The counter unreadable: nothing planted this time.
        }
    };
    for (int lane = 0; lane < s.lanes; ++lane)
        launch(lane);
    const auto pause = [&](int minMs, int maxMs) {
        ::usleep(useconds_t(minMs + int(rng() % unsigned(std::max(1, maxMs - minMs)))) * 1000);
    };
    // A lane that stopped starts again: at once when it was done, and a
    // while later when it died with a paid sale to store, so the other
    // lanes meet its docket meanwhile.
    std::vector<bool> down(size_t(s.lanes), false);
    const auto restartStopped = [&] {
        receiptsBack();
        for (int lane = 0; lane < s.lanes; ++lane) {
            int status = 0;
            if (!down[size_t(lane)]) {
                if (::waitpid(lanes[size_t(lane)], &status, WNOHANG) != lanes[size_t(lane)])
                    continue;
                if (WIFSIGNALED(status)) {
                    ++out.kills;
                    down[size_t(lane)] = true;
                } else if (WEXITSTATUS(status) != 0) {
                    out.failures.push_back("lane " + std::to_string(lane) + " stopped with "
                                           + std::to_string(WEXITSTATUS(status)));
                }
            }
            if (down[size_t(lane)] && rng() % 3)
                continue;
            down[size_t(lane)] = false;
            launch(lane);
        }
    };
    // Payment-table outages and kills in turn, at random moments.
    for (int k = 0; k < s.kills; ++k) {
        unplant();
        if (int(rng() % 100) < s.plantPercent)
            plant();
        pause(s.killMinMs, s.killMaxMs);
        // The payment table goes away for a moment: sales paid meanwhile
        // wait in their journals.
        if (QFile::rename(receipts, receipts + QStringLiteral(".away"))) {
            ++out.outages;
            receiptsAway = true;
            pause(s.outageMinMs, s.outageMaxMs);
            receiptsBack();
        }
        restartStopped();
        const int lane = int(rng() % unsigned(s.lanes));
        int status = 0;
        if (!down[size_t(lane)] && ::waitpid(lanes[size_t(lane)], &status, WNOHANG) == 0) {
            note(logFd, "K " + std::to_string(lane));
            ::kill(lanes[size_t(lane)], SIGKILL);
            ::waitpid(lanes[size_t(lane)], &status, 0);
            ++out.kills;
            launch(lane);
        }
    }
    unplant();
    for (int lane = 0; lane < s.lanes; ++lane) {
        int status = 0;
        if (down[size_t(lane)])
            continue;   // its next start is the completion below
        while (::waitpid(lanes[size_t(lane)], &status, WNOHANG) == 0) {
            receiptsBack();
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(lanes[size_t(lane)], SIGKILL);
                ::waitpid(lanes[size_t(lane)], &status, 0);
                out.failures.push_back("lane " + std::to_string(lane) + " hung");
                break;
            }
            ::usleep(2000);
        }
        if (WIFSIGNALED(status))
            ++out.kills;
        else if (WEXITSTATUS(status) != 0)
            out.failures.push_back("lane " + std::to_string(lane) + " stopped with " + std::to_string(WEXITSTATUS(status)));
    }
    ::close(logFd);
    receiptsBack();
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Each lane's next start completes what it left; the first completes
    // what any lane left.
    KeepingDialogs completion;
    platform::setDialogs(&completion);
    for (int lane = 0; lane < s.lanes; ++lane) {
        platform::Paths paths(programDir(root, lane), dataDir(root));
        platform::setPaths(&paths);
        pos::completeSaleLeftInJournal(paths);
        platform::setPaths(shop.paths.get());
    }
    platform::setDialogs(&shop.dialogs);
    checkLog(logPath, out);
    const size_t before = out.failures.size();
    checkFolder(root, s.lanes, out);
    // Anything left: what the completion said of it.
    if (out.failures.size() != before) {
        for (const std::string& said : completion.said)
            out.failures.push_back("the final completion said: " + said);
    }
    return out;
}

} // namespace docketsoak
