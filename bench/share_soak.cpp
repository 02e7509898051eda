// A shop's lanes as several machines on one share, on this one machine: the
// data folder mounted once for each lane through FUSE with its locks passed
// on to the folder (bindfs --multithreaded --enable-lock-forwarding -o
// direct_io: no page cache, no mapping shared between mounts, each mount's
// locks held by its own daemon, as each machine's are by its own client), a
// lane through each mount.  Runs there
//   - the lane stress (bench/lane_stress_common.h): lanes selling dockets,
//     lane 0 killed and started again, a reader through a mount of its own;
//   - the docket soak (bench/docket_soak_common.h): lanes selling, holding,
//     releasing and reviewing dockets, killed at random, the payment table
//     away now and then;
// and prints what each found, every fault, and the dockets per second
// against the same runs on the folder itself (measured in the same run).
// The tables on the mounts take the shared road (platform/FileSystemKind.h):
// FUSE is not a local file system.
//
//   share_soak [--lanes N] [--dockets N] [--kills N] [--steps N] [--seed N]
//
// Needs bindfs and FUSE (/dev/fuse, and the right to mount: root, or
// fusermount).  Where either is missing it says so and exits with 77, which
// the test run counts as skipped.
#include "bench_smoke.h"
#include "docket_soak_common.h"
#include "lane_stress_common.h"
#include "platform/FileSystemKind.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kSkipped = 77;

// Unmounts a mount point, lazily (a lane may still hold a file there).
void unmount(const char* point)
{
    const char* const fusermount[] = {"fusermount", "-u", "-z", point, nullptr};
    const char* const umount[] = {"umount", "-l", point, nullptr};
    for (const char* const* command : {fusermount, umount}) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execvp(command[0], const_cast<char* const*>(command));
            ::_exit(127);
        }
        int status = 0;
        if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            return;
    }
}

// FUSE mounts of one folder, unmounted when this ends -- however it ends:
// a run's time out kills this program and its children, abort() runs no
// destructor, and bindfs, a daemon, would keep its mount.  So a watcher of
// its own (outside this program's tree) is told each mount point before it
// is mounted, and unmounts them all once the pipe from this program (and
// the lanes it forked) closes.
class Mounts {
public:
    ~Mounts()
    {
        for (const QString& p : points_)
            unmount(QFile::encodeName(p).constData());
        if (watch_ >= 0)
            ::close(watch_);
    }
    // n mounts of source under base; the reason when one could not be made.
    QString mount(const QString& source, const QString& base, int n)
    {
        for (int i = 0; i < n; ++i) {
            const QString point = QStringLiteral("%1/mount%2").arg(base).arg(i);
            QDir().mkpath(point);
            if (!watch(point))
                return QStringLiteral("no watcher could be started to unmount %1 should this end").arg(point);
            QProcess bindfs;
            bindfs.start(QStringLiteral("bindfs"), {QStringLiteral("--multithreaded"),
                QStringLiteral("--enable-lock-forwarding"), QStringLiteral("-o"), QStringLiteral("direct_io"), source,
                point});
            if (!bindfs.waitForFinished(20000) || bindfs.exitCode() != 0)
                return QStringLiteral("bindfs could not mount %1: %2").arg(source,
                    QString::fromLocal8Bit(bindfs.readAllStandardError()).trimmed());
            points_ << point;
        }
        return {};
    }
    // Whether every mount is taken for a file system other machines share.
    bool allShared() const
    {
        for (const QString& point : points_) {
            const int fd = ::open(QFile::encodeName(point).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            const bool shared = fd >= 0
                && brindle::platform::fileSystemKind(fd) == brindle::platform::FileSystemKind::Shared;
            if (fd >= 0)
                ::close(fd);
            if (!shared) {
                std::printf("FAULT: %s is not taken for a shared file system\n", qPrintable(point));
                return false;
            }
        }
        return true;
    }
    const QStringList& points() const { return points_; }

private:
    bool watch(const QString& point)
    {
        if (watch_ < 0) {
            int p[2];
            if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, p) != 0)
                return false;
            const pid_t pid = ::fork();
            if (pid == 0) {
                // Holds nothing of this program's (its tables' open files
                // and their locks, the test run's output pipe).
                const int null = ::open("/dev/null", O_RDWR);
                for (int std = 0; std < 3; ++std)
                    ::dup2(null, std);
                ::dup2(p[0], 3);
                ::close_range(4, ~0U, 0);
                p[0] = 3;
                if (::fork() != 0)
                    ::_exit(0);
                ::setsid();
                std::string points;
                char buf[4096];
                for (ssize_t got; (got = ::read(p[0], buf, sizeof buf)) != 0;)
                    if (got > 0)
                        points.append(buf, size_t(got));
                    else if (errno != EINTR)
                        break;
                for (size_t at = 0, end; (end = points.find('\n', at)) != std::string::npos; at = end + 1)
                    unmount(points.substr(at, end - at).c_str());
                ::_exit(0);
            }
            ::close(p[0]);
            if (pid < 0) {
                ::close(p[1]);
                return false;
            }
            ::waitpid(pid, nullptr, 0);
            watch_ = p[1];
        }
        const QByteArray line = QFile::encodeName(point) + '\n';
        return ::send(watch_, line.constData(), size_t(line.size()), MSG_NOSIGNAL) == line.size();
    }

    QStringList points_;
    int watch_ = -1;
};

// Why this machine cannot run the rig; empty when it can.
QString unavailable()
{
    if (QStandardPaths::findExecutable(QStringLiteral("bindfs")).isEmpty())
        return QStringLiteral("bindfs is not installed (Debian's package bindfs)");
    if (::access("/dev/fuse", R_OK | W_OK) != 0)
        return QStringLiteral("/dev/fuse cannot be opened");
    return {};
}

struct Figures {
    int dockets = 0;
    double seconds = 0;
    size_t faults = 0;
};

Figures laneStress(const lanestress::Settings& base, bool onMounts, QString& skip)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/shop/data";
    lanestress::createFolder(folder);
    lanestress::Settings s = base;
    Mounts mounts;
    if (onMounts) {
        skip = mounts.mount(dir.path() + "/shop", dir.path(), s.lanes + 1);
        if (!skip.isEmpty())
            return {};
        if (!mounts.allShared())
            return {0, 0, 1};
        for (const QString& p : mounts.points())
            s.laneFolders.push_back(p + "/data");
    }
    lanestress::Outcome out = lanestress::run(folder, s);
    lanestress::checkFolder(folder, s.lanes, out);
    const char* where = onMounts ? "mounts" : "folder";
    std::printf("lane stress (%s): %d dockets in %.1f s (%.0f/s), lane 0 killed %d times, %d starts failed; reader: "
                "%d rounds, %d dockets asked for\n", where, out.dockets, out.seconds, out.dockets / out.seconds,
                out.kills, out.failedStarts, out.readerRounds, out.readerLookups);
    for (const std::string& f : out.failures)
        std::printf("FAULT (lane stress, %s): %s\n", where, f.c_str());
    for (const std::string& f : out.readerFailures)
        std::printf("READER FAULT (lane stress, %s): %s\n", where, f.c_str());
    std::fflush(stdout);
    return {out.dockets, out.seconds, out.failures.size() + out.readerFailures.size()};
}

Figures docketSoak(const docketsoak::Settings& base, bool onMounts, QString& skip)
{
    counterbench::Lane shop(40);
    const QString root = QFileInfo(shop.dataDir).absolutePath();
    docketsoak::Settings s = base;
    QTemporaryDir pointsDir;
    Mounts mounts;
    if (onMounts) {
        skip = mounts.mount(root, pointsDir.path(), s.lanes);
        if (!skip.isEmpty())
            return {};
        if (!mounts.allShared())
            return {0, 0, 1};
        for (const QString& p : mounts.points())
            s.laneRoots.push_back(p);
    }
    const docketsoak::Outcome out = docketsoak::run(shop, s);
    const char* where = onMounts ? "mounts" : "folder";
    std::printf("docket soak (%s): %d dockets stored (%d left interrupted) in %.1f s (%.1f/s), %d kills, %d "
                "payment-table outages, %d notes of open dockets checked\n", where, out.stored, out.interrupted,
                out.seconds, out.stored / out.seconds, out.kills, out.outages, out.notes);
    for (const std::string& f : out.failures)
        std::printf("FAULT (docket soak, %s): %s\n", where, f.c_str());
    std::fflush(stdout);
    return {out.stored, out.seconds, out.failures.size()};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int lanes = 4, dockets = 150, kills = 10, steps = 150;
    unsigned seed = unsigned(std::time(nullptr));
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        const int v = std::atoi(argv[i + 1]);
        if (a == "--lanes")
            lanes = v;
        else if (a == "--dockets")
            dockets = v;
        else if (a == "--kills")
            kills = v;
        else if (a == "--steps")
            steps = v;
        else if (a == "--seed")
            seed = unsigned(std::atol(argv[i + 1]));
        else {
            std::fprintf(stderr, "usage: share_soak [--lanes N] [--dockets N] [--kills N] [--steps N] [--seed N]\n");
            return 2;
        }
    }
    if (const QString why = unavailable(); !why.isEmpty()) {
        std::printf("share_soak skipped: %s\n", qPrintable(why));
        return kSkipped;
    }

    lanestress::Settings ls;
    ls.lanes = lanes;
    ls.docketsPerLane = dockets;
    ls.victimDockets = dockets * 2;
    ls.kills = kills;
    ls.killMinMs = 50;
    ls.killMaxMs = 400;
    ls.timeoutSeconds = 1800;
    ls.seed = seed;
    docketsoak::Settings ds;
    ds.lanes = lanes;
    ds.stepsPerLane = steps;
    ds.kills = kills;
    ds.killMinMs = 30;
    ds.killMaxMs = 400;
    ds.timeoutSeconds = 1800;
    ds.seed = seed;

    std::printf("%d lanes, each through a FUSE mount of its own (seed %u)\n", lanes, seed);
    std::fflush(stdout);
    QString skip;
    const Figures stressShared = laneStress(ls, true, skip);
    if (!skip.isEmpty()) {
        std::printf("share_soak skipped: %s\n", qPrintable(skip));
        return kSkipped;
    }
    const Figures soakShared = docketSoak(ds, true, skip);
    if (!skip.isEmpty()) {
        std::printf("share_soak skipped: %s\n", qPrintable(skip));
        return kSkipped;
    }
    const Figures stressLocal = laneStress(ls, false, skip);
    const Figures soakLocal = docketSoak(ds, false, skip);
    auto ratio = [](const Figures& shared, const Figures& local) {
        const double a = shared.seconds > 0 ? shared.dockets / shared.seconds : 0;
        const double b = local.seconds > 0 ? local.dockets / local.seconds : 0;
        return b > 0 ? a / b : 0.0;
    };
    std::printf("dockets per second through the mounts against the folder itself: lane stress %.2f, docket soak "
                "%.2f\n", ratio(stressShared, stressLocal), ratio(soakShared, soakLocal));
    const size_t faults = stressShared.faults + soakShared.faults + stressLocal.faults + soakLocal.faults;
    std::printf("%zu faults (seed %u)\n", faults, seed);
    return faults == 0 ? 0 : 1;
}
