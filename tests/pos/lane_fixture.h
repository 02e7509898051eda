#pragma once
// Lanes beside the fixture shop's own (fixture_shop.h), for the tests of
// several lanes on one data folder: another lane with a program folder of
// its own, a lock call that fails as on a share without byte locks, and the
// shop's group for lanes of other users (tests run as root).
//
//   OtherLane laneB(shop, "laneB");
//   auto b = laneB.open();                 // cashier 101 logged on
//   ScopedLockCall share(noLocks);         // every mark's lock call fails
#include "fixture_shop.h"
#include "platform/Paths.h"
#include "pos/OpenDockets.h"
#include "support/ProcessLocks.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSysInfo>

#include <cerrno>
#include <memory>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brindle::testing {

// Another lane on the shop's data folder, with a program folder of its own.
struct OtherLane {
    OtherLane(FixtureShop& shop, const QString& name)
        : shop(shop), programDir(shop.root.path() + "/" + name), paths(programDir, shop.dataDir)
    {
        QDir().mkpath(programDir);
    }
    ~OtherLane() { platform::setPaths(shop.paths.get()); }

    // A session with cashier 101 logged on and its first docket open.
    std::unique_ptr<pos::CounterSession> open()
    {
        platform::setPaths(&paths);
        shop.fakes.prompts.onLogon(typeCashier("101"));
        auto counter = std::make_unique<pos::CounterSession>(paths, 1, false, shop.fakes.seams());
        counter->FormActivate();
        return counter;
    }
    // How the lane names itself to the others.
    QString name() const { return QSysInfo::machineHostName() + " (" + programDir + ")"; }

    FixtureShop& shop;
    QString programDir;
    platform::Paths paths;
};

// The shop's group, whose users run the lanes of the tests that change user.
constexpr gid_t kShopGroup = 4242;

// The folder and everything in it shared with the shop's group.
inline void shareWithGroup(const QString& root)
{
    const auto share = [](const QString& path, bool dir) {
        const QByteArray p = QFile::encodeName(path);
        (void)!::chown(p.constData(), 0, kShopGroup);
        ::chmod(p.constData(), dir ? 02770 : 0660);
    };
    share(root, true);
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        share(path, it.fileInfo().isDir());
    }
}

// This process becomes user uid of the shop's group (a lane of a test run
// as root); false when it cannot.
inline bool asShopUser(uid_t uid)
{
    return ::setgroups(1, &kShopGroup) == 0 && ::setgid(kShopGroup) == 0 && ::setuid(uid) == 0;
}

// A share that carries no byte locks: every lock call fails.
inline int noLocks(int, int, struct flock*)
{
    errno = ENOLCK;
    return -1;
}

struct ScopedLockCall {
    explicit ScopedLockCall(pos::OpenDockets::LockCall call) { pos::OpenDockets::setLockCall(call); }
    ~ScopedLockCall() { pos::OpenDockets::setLockCall(nullptr); }
    ScopedLockCall(const ScopedLockCall&) = delete;
    ScopedLockCall& operator=(const ScopedLockCall&) = delete;
};

} // namespace brindle::testing
