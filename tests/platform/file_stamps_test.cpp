// How long after a file's time a write may still leave it as it is: the
// kernel's coarse tick on a local file system of fine stamps, two seconds
// for whole-second stamps and on a share.
#include "platform/FileStamps.h"
#include "platform/FileSystemKind.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace brindle::platform;

namespace {

TEST(FileStamps, TheTickIsTheFileSystemsAndTheClockIsThisMachines)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath("table.dbf"));
    QFile f(QString::fromLocal8Bit(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    struct stat st {};
    ASSERT_EQ(::stat(path.constData(), &st), 0);
    const bool fineStamps = st.st_mtim.tv_nsec != 0;
    timespec coarse {};
    ASSERT_EQ(::clock_getres(CLOCK_REALTIME_COARSE, &coarse), 0);
    const int64_t coarseTick = int64_t(coarse.tv_sec) * 1'000'000'000 + coarse.tv_nsec;
    const int64_t stamp = int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;

    const struct Case {
        const char* what;
        timespec modified;
        bool shared;
        int64_t tick;
    } cases[] = {
        {"fine stamps on a local file system", st.st_mtim, false, fineStamps ? coarseTick : 2'000'000'000},
        {"whole-second stamps", {st.st_mtim.tv_sec, 0}, false, 2'000'000'000},
        {"fine stamps on a share", st.st_mtim, true, 2'000'000'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.shared)
            setFileSystemKindProbe([](int) { return FileSystemKind::Shared; });
        const StampClock clock = stampClock(path.constData(), c.modified);
        setFileSystemKindProbe({});
        EXPECT_EQ(clock.tickNs, c.tick);
        EXPECT_GE(clock.nowNs, stamp) << "this machine's clock, not the stamp";
        EXPECT_LT(clock.nowNs, stamp + int64_t(600) * 1'000'000'000);
    }
}

} // namespace
