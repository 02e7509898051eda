// A lane's identity: kept by the lane where it is installed, whatever the
// machine is called or the path it is reached by; new for a folder copied
// to another place, and for a machine cloned with the folder.  Other
// machines are drawn with mount and host namespaces of their own.
#include "platform/LaneIdentity.h"

#include "data/LaneProcesses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace brindle;
using brindle::platform::LaneIdentity;
using brindle::testing::laneResult;
using brindle::testing::startLane;

namespace lane_identity_test {

// The lane's folder holds its program files and the identity of the lane.
struct LaneFolder {
    QTemporaryDir root;
    QString dir = root.path() + "/lane";
    LaneFolder() { QDir().mkpath(dir); }
};

void putFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The identity the folder's lane has in a child process after setup (the
// child's own machine); "skip" when setup cannot draw it here.
std::string identityInChild(const QString& dir, const std::function<bool()>& setup)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return "no pipe";
    const pid_t child = startLane([&] {
        ::close(fds[0]);
        if (!setup())
            return 90;
        const QByteArray id = LaneIdentity::of(dir).toLatin1();
        if (LaneIdentity::of(dir).toLatin1() != id)
            return 2;   // not kept there
        return ::write(fds[1], id.constData(), size_t(id.size())) == id.size() ? 0 : 1;
    });
    ::close(fds[1]);
    std::string id;
    char buf[64];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        id.append(buf, size_t(n));
    ::close(fds[0]);
    const std::string result = laneResult(child);
    if (result == "90 failed checks")
        return "skip";
    return result == "done" ? id : result;
}

// A machine of its own: mounts and host name apart from this one's.
bool anotherMachine()
{
    return ::unshare(CLONE_NEWNS | CLONE_NEWUTS) == 0
           && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

bool bind(const QString& from, const QString& onto)
{
    return ::mount(QFile::encodeName(from).constData(), QFile::encodeName(onto).constData(), nullptr, MS_BIND,
                   nullptr)
           == 0;
}

} // namespace lane_identity_test

using namespace lane_identity_test;

TEST(LaneIdentity, IsMintedOnceAndKeptInTheLanesFolder)
{
    LaneFolder lane;
    const QString id = LaneIdentity::of(lane.dir);
    EXPECT_EQ(id.size(), LaneIdentity::kDigits);
    EXPECT_TRUE(QFile::exists(QDir(lane.dir).filePath(LaneIdentity::kFileName)));
    EXPECT_EQ(LaneIdentity::of(lane.dir), id);
    // Another process of the lane (its next start) reads the same.
    EXPECT_EQ(identityInChild(lane.dir, [] { return true; }), id.toStdString());
    // Another lane's folder on this machine has its own.
    LaneFolder other;
    EXPECT_NE(LaneIdentity::of(other.dir), id);
}

// Caught: a lane was known by its host name and folder path, which a till
// installed from the same image shares; and a copy of a lane's folder must
// not carry its identity with it.
TEST(LaneIdentity, KeptWhereTheLaneIsNewWhereItWasCopiedOrCloned)
{
    struct Case {
        const char* name;
        bool sameLane;
        bool namespaces;   // drawn as another machine
        std::function<bool(LaneFolder&, QString& dir)> move;
    };
    const Case cases[] = {
        {"reached by a link", true, false,
         [](LaneFolder& l, QString& dir) {
             dir = l.root.path() + "/by-link";
             return QFile::link(l.dir, dir);
         }},
        {"the folder renamed", true, false,
         [](LaneFolder& l, QString& dir) {
             dir = l.root.path() + "/renamed";
             return QDir().rename(l.dir, dir);
         }},
        {"the folder copied beside it", false, false,
         [](LaneFolder& l, QString& dir) {
             dir = l.root.path() + "/copy";
             return QDir().mkpath(dir)
                    && QFile::copy(QDir(l.dir).filePath(LaneIdentity::kFileName),
                                   QDir(dir).filePath(LaneIdentity::kFileName));
         }},
        {"the machine renamed", true, true,
         [](LaneFolder&, QString&) { return ::sethostname("renamed-till", 12) == 0; }},
        {"a clone of the machine, the same host name, another machine id", false, true,
         [](LaneFolder& l, QString&) {
             const QString id = l.root.path() + "/machine-id";
             QFile f(id);
             return f.open(QIODevice::WriteOnly) && f.write("0123456789abcdef0123456789abcdef\n") > 0
                    && (f.close(), bind(id, "/etc/machine-id"));
         }},
        {"the folder copied to a clone at the same path, machine id and host name", false, true,
         [](LaneFolder& l, QString&) {
             const QString copy = l.root.path() + "/on-the-clone";
             return QDir().mkpath(copy)
                    && QFile::copy(QDir(l.dir).filePath(LaneIdentity::kFileName),
                                   QDir(copy).filePath(LaneIdentity::kFileName))
                    && bind(copy, l.dir);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LaneFolder lane;
        const QString id = LaneIdentity::of(lane.dir);
        QString dir = lane.dir;
        std::string moved;
        if (c.namespaces) {
            moved = identityInChild(lane.dir, [&] { return anotherMachine() && c.move(lane, dir); });
            if (moved == "skip") {
                std::printf("skipped: no namespaces here\n");
                continue;
            }
        } else {
            ASSERT_TRUE(c.move(lane, dir));
            moved = LaneIdentity::of(dir).toStdString();
        }
        ASSERT_EQ(moved.size(), size_t(LaneIdentity::kDigits)) << moved;
        EXPECT_EQ(moved == id.toStdString(), c.sameLane);
        // The lane left where it was keeps its own.
        if (QFileInfo::exists(lane.dir))
            EXPECT_EQ(LaneIdentity::of(lane.dir), id);
    }
}

// Caught (with the test above): a file of another folder's identity -- or
// a damaged one -- is no identity; the lane mints its own over it.
TEST(LaneIdentity, AFileNotMintedForTheFolderIsReplaced)
{
    const QByteArray files[] = {
        "",
        "not json",
        R"({"lanes":[{"identity":"0123","machine":"","device":"1","inode":"2"}]})",
        R"({"lanes":[{"identity":"0123456789abcdef0123456789abcdef","machine":"another","device":"1","inode":"2"}]})",
    };
    for (const QByteArray& file : files) {
        SCOPED_TRACE(file.toStdString());
        LaneFolder lane;
        putFile(QDir(lane.dir).filePath(LaneIdentity::kFileName), file);
        const QString id = LaneIdentity::of(lane.dir);
        EXPECT_EQ(id.size(), LaneIdentity::kDigits);
        EXPECT_NE(id, QStringLiteral("0123456789abcdef0123456789abcdef"));
        EXPECT_EQ(LaneIdentity::of(lane.dir), id);
    }
}

// Two processes of one lane starting at once mint one identity.
TEST(LaneIdentity, LanesStartingTogetherMintOne)
{
    LaneFolder lane;
    brindle::testing::Signal go;
    constexpr int kLanes = 6;
    int fds[kLanes][2];
    pid_t pids[kLanes];
    for (int i = 0; i < kLanes; ++i) {
        ASSERT_EQ(::pipe(fds[i]), 0);
        pids[i] = startLane([&] {
            if (!go.wait())
                return 1;
            const QByteArray id = LaneIdentity::of(lane.dir).toLatin1();
            return ::write(fds[i][1], id.constData(), size_t(id.size())) == id.size() ? 0 : 1;
        });
        ::close(fds[i][1]);
    }
    for (int i = 0; i < kLanes; ++i)
        go.send();
    std::string first;
    for (int i = 0; i < kLanes; ++i) {
        char buf[64];
        const ssize_t n = ::read(fds[i][0], buf, sizeof buf);
        ::close(fds[i][0]);
        EXPECT_EQ(laneResult(pids[i]), "done");
        const std::string id(buf, size_t(n > 0 ? n : 0));
        EXPECT_EQ(id.size(), size_t(LaneIdentity::kDigits));
        if (i == 0)
            first = id;
        EXPECT_EQ(id, first);
    }
    EXPECT_EQ(LaneIdentity::of(lane.dir).toStdString(), first);
}

// Caught: the identity was read from the file at every look, so a running
// lane whose file was deleted, damaged, or pushed out of the file's few
// places (a folder shared by many machines) minted another identity in the
// middle of its run -- its own paying marks, its claim on the EFTPOS folder
// and its ledger entry then read as another lane's.  The lane keeps its
// identity for its run and puts it back in the file, so its next start has
// it too.
TEST(LaneIdentity, ARunningLaneKeepsItsIdentityWhateverBecomesOfItsFile)
{
    QByteArray othersPlaces = R"({"lanes":[)";
    for (int i = 0; i < 8; ++i)
        othersPlaces += QStringLiteral(R"(%1{"identity":"%2","machine":"machine%3","device":"1","inode":"2"})")
                            .arg(i == 0 ? "" : ",")
                            .arg(QString::number(i).repeated(LaneIdentity::kDigits))
                            .arg(i)
                            .toLatin1();
    othersPlaces += "]}";
    struct Case {
        const char* name;
        std::function<void(const QString& file)> change;
    };
    const Case cases[] = {
        {"deleted", [](const QString& file) { QFile::remove(file); }},
        {"damaged", [](const QString& file) { putFile(file, "{\"lanes\":[{\"ident"); }},
        {"emptied", [](const QString& file) { putFile(file, ""); }},
        {"its place pushed out by eight machines", [&](const QString& file) { putFile(file, othersPlaces); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LaneFolder lane;
        const QString file = QDir(lane.dir).filePath(LaneIdentity::kFileName);
        const QString id = LaneIdentity::of(lane.dir);
        c.change(file);
        EXPECT_EQ(LaneIdentity::of(lane.dir).toStdString(), id.toStdString());
        // Kept again: the lane's next start is the same lane.
        EXPECT_EQ(identityInChild(lane.dir, [] { return true; }), id.toStdString());
    }
}
