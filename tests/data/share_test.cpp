// A table on a file system other machines may share, as the file-system
// kind seam says so: it maps nothing of the file, sees another lane's change
// at its next read, and two lanes' raises of the change mark both count.
// The lanes are forked processes on a local folder that the seam calls
// shared.
#include "data/DataError.h"
#include "data/Table.h"
#include "platform/FileSystemKind.h"

#include "LaneProcesses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace brindle::data;
namespace platform = brindle::platform;

namespace share_test {

using brindle::testing::laneResult;
using brindle::testing::startLane;

constexpr uint32_t kRows = 40;

// Whether this process maps the file (its line in /proc/self/maps).
bool mapsFile(const QString& path)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    const QByteArray file = QFileInfo(path).canonicalFilePath().toUtf8();
    for (const QByteArray& line : maps.readAll().split('\n'))
        if (line.endsWith(' ' + file))
            return true;
    return false;
}

class OnAShare : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = dir.path();
        createTable(folder, "Items", {ColumnDef::character("CODE", 10), ColumnDef::character("NAME", 30)});
        Table t;
        t.open(folder, "Items");
        for (uint32_t row = 1; row <= kRows; ++row)
            t.appendRow([&](Table& r) {
                r.field("CODE").setString(QString::number(row));
                r.field("NAME").setString(QStringLiteral("item %1").arg(row));
            });
        t.flush();
        platform::setFileSystemKindProbe([](int) { return platform::FileSystemKind::Shared; });
    }
    void TearDown() override { platform::setFileSystemKindProbe({}); }
    QString dbfPath() const { return QDir(folder).filePath("Items.dbf"); }

    QTemporaryDir dir;
    QString folder;
};

// Caught: a table on a share kept the change mark in a mapping of its first
// page, which a share does not keep coherent between machines, so rows it
// read ahead and values kept by the mark stayed in use after another
// machine's change.
TEST_F(OnAShare, ATableMapsNothingAndSeesAnotherLanesChangeAtTheNextRead)
{
    {
        // (On a local file system the page is mapped: the look can tell.)
        platform::setFileSystemKindProbe({});
        Table local;
        local.open(folder, "Items");
        ASSERT_TRUE(mapsFile(dbfPath()));
        platform::setFileSystemKindProbe([](int) { return platform::FileSystemKind::Shared; });
    }
    Table t;
    t.open(folder, "Items");
    EXPECT_FALSE(mapsFile(dbfPath()));
    // A walk up to row 4, whose reads would have read rows after it ahead.
    t.first();
    for (int i = 1; i < 4; ++i)
        t.next();
    ASSERT_EQ(t.recNo(), 4u);
    const std::optional<uint32_t> mark = t.changeMark();
    ASSERT_TRUE(mark.has_value());

    ASSERT_EQ(laneResult(startLane([&] {
        Table other;
        other.open(folder, "Items");
        other.goTo(5);
        other.editRow([](Table& r) { r.field("NAME").setString("changed on another machine"); });
        return 0;
    })), "done");

    t.next();
    ASSERT_EQ(t.recNo(), 5u);
    EXPECT_EQ(t.field("NAME").asString(), "changed on another machine");
    ASSERT_TRUE(t.changeMark().has_value());
    EXPECT_EQ(*t.changeMark(), *mark + 1);
    // Rows another lane appends are found by the next look past the count.
    ASSERT_EQ(laneResult(startLane([&] {
        Table other;
        other.open(folder, "Items");
        other.appendRow([](Table& r) { r.field("CODE").setString("NEW"); });
        return 0;
    })), "done");
    EXPECT_TRUE(t.locate({"CODE"}, {"NEW"}));
    EXPECT_EQ(t.recNo(), kRows + 1);
}

// Two lanes changing rows at once, each raise read and written back in the
// file: none may overwrite the other's.
TEST_F(OnAShare, TwoLanesRaisesOfTheChangeMarkBothCount)
{
    constexpr int kEdits = 150;
    Table t;
    t.open(folder, "Items");
    const std::optional<uint32_t> start = t.changeMark();
    ASSERT_TRUE(start.has_value());
    brindle::testing::Signal go;
    auto lane = [&](uint32_t firstRow) {
        return startLane([&, firstRow] {
            Table mine;
            mine.open(folder, "Items");
            go.wait();
            for (int i = 0; i < kEdits; ++i) {
                mine.goTo(firstRow + uint32_t(i % 10));
                mine.editRow([&](Table& r) { r.field("NAME").setString(QStringLiteral("edit %1").arg(i)); });
            }
            return 0;
        });
    };
    const pid_t a = lane(1), b = lane(21);
    go.send();
    go.send();
    EXPECT_EQ(laneResult(a), "done");
    EXPECT_EQ(laneResult(b), "done");
    ASSERT_TRUE(t.changeMark().has_value());
    EXPECT_EQ(*t.changeMark(), *start + 2 * kEdits);
}

// Caught: a lane on the machine that holds the folder (local, the page
// mapped) raised the change mark with an atomic add and no lock, between a
// lane on another machine's read of the mark and its write of it under the
// mark lock, and the other machine's write took that raise back.
TEST_F(OnAShare, ALocalLanesRaiseIsNotLostToAShareLanesRaiseOfTheSameFolder)
{
    Table t;
    t.open(folder, "Items");
    // A lane on another machine, in the middle of its raise: the mark lock
    // held, the mark read, its write back still to come.
    const int fd = ::open(QFile::encodeName(dbfPath()).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct flock mark {};
    mark.l_type = F_WRLCK;
    mark.l_whence = SEEK_SET;
    mark.l_start = 0x200000000;
    mark.l_len = 1;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &mark), 0);
    uint8_t b[4];
    ASSERT_EQ(::pread(fd, b, 4, 24), 4);
    const uint32_t seen = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;

    // A lane on the folder's own machine edits a row meanwhile: refused
    // (exit 1) or done (exit 0); a done edit must count in the mark.
    const pid_t local = startLane([&] {
        platform::setFileSystemKindProbe({});
        Table mine;
        mine.open(folder, "Items");
        mine.setLockWait(200);
        mine.goTo(3);
        try {
            mine.editRow([](Table& r) { r.field("NAME").setString("edited on the server"); });
        } catch (const DataError&) {
            return 1;
        }
        return 0;
    });
    const std::string outcome = laneResult(local);
    ASSERT_TRUE(outcome == "done" || outcome == "1 failed checks") << outcome;
    const uint32_t localEdits = outcome == "done" ? 1 : 0;

    const uint32_t raised = seen + 1;
    const uint8_t w[4] = {uint8_t(raised), uint8_t(raised >> 8), uint8_t(raised >> 16), uint8_t(raised >> 24)};
    ASSERT_EQ(::pwrite(fd, w, 4, 24), 4);
    mark.l_type = F_UNLCK;
    ::fcntl(fd, F_OFD_SETLK, &mark);
    ::close(fd);
    ASSERT_TRUE(t.changeMark().has_value());
    EXPECT_EQ(*t.changeMark(), seen + 1 + localEdits);
}

} // namespace share_test
