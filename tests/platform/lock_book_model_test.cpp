// The process's book of what each opener of a shared file holds, against a
// model of it: random runs of locks and unlocks of overlapping ranges, of
// both kinds, by several openers of two files.  After every step each
// opener meets in the book exactly the other openers' bytes the model has,
// and, every few steps, another process finds in the kernel exactly the
// bytes the model says the lane holds, of the kind it says.
#include "platform/FileLock.h"
#include "support/ProcessLocks.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lock_book_model_test {

using brindle::platform::LockKind;
using brindle::testing::processLocks;
using brindle::testing::ScopedProcessLockCall;

constexpr int kBytes = 40;
constexpr int kOpeners = 3;

// What each opener of one file holds, byte by byte: '.' nothing, 'r' a
// read lock, 'w' a write lock.
struct FileModel {
    std::array<std::string, kOpeners> holds;
    FileModel() { holds.fill(std::string(kBytes, '.')); }

    bool conflicts(int opener, LockKind kind, int start, int end) const
    {
        for (int o = 0; o < kOpeners; ++o)
            for (int b = start; o != opener && b < end; ++b)
                if (holds[o][b] == 'w' || (holds[o][b] == 'r' && kind == LockKind::Write))
                    return true;
        return false;
    }
    // The lane's holding of each byte, as another process sees it.
    std::string lane() const
    {
        std::string out(kBytes, '.');
        for (int b = 0; b < kBytes; ++b)
            for (int o = 0; o < kOpeners; ++o)
                if (holds[o][b] == 'w' || (holds[o][b] == 'r' && out[b] == '.'))
                    out[b] = holds[o][b];
        return out;
    }
};

// The bytes 0 to kBytes of path as a process of its own finds them locked
// against it (F_OFD_GETLK on a description of its own): '.', 'r' or 'w'.
std::string kernelHoldings(const std::string& path)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return "no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string out(kBytes, '?');
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        for (int b = 0; fd >= 0 && b < kBytes; ++b) {
            struct flock fl {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            fl.l_start = b;
            fl.l_len = 1;
            if (::fcntl(fd, F_OFD_GETLK, &fl) == 0)
                out[b] = fl.l_type == F_UNLCK ? '.' : fl.l_type == F_RDLCK ? 'r' : 'w';
        }
        (void)!::write(fds[1], out.data(), out.size());
        _exit(0);
    }
    ::close(fds[1]);
    std::string got;
    char buf[256];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        got.append(buf, size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return got;
}

// What opener fd of a file meets in the way of a lock of kind on byte b,
// by the process's book ('.' nothing), with the run reported.
struct InTheWay {
    char kind = '.';
    off_t start = 0;
    off_t end = 0;
};

InTheWay heldBy(int fd, LockKind kind, int b)
{
    struct flock fl {};
    fl.l_type = kind == LockKind::Write ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = b;
    fl.l_len = 1;
    if (brindle::platform::heldBy(fd, &fl) != 0)
        return {'!', 0, 0};
    if (fl.l_type == F_UNLCK)
        return {};
    return {fl.l_type == F_RDLCK ? 'r' : 'w', fl.l_start, fl.l_start + fl.l_len};
}

void runModel(uint32_t seed, bool perProcess)
{
    SCOPED_TRACE("seed " + std::to_string(seed) + (perProcess ? ", locks per process" : ", the local disk"));
    ScopedProcessLockCall share(perProcess ? processLocks : nullptr);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::array<std::string, 2> paths = {dir.filePath(QStringLiteral("Lines.dbf")).toStdString(),
                                              dir.filePath(QStringLiteral("Heads.dbf")).toStdString()};
    std::array<std::array<int, kOpeners>, 2> fds {};
    for (size_t f = 0; f < paths.size(); ++f)
        for (int o = 0; o < kOpeners; ++o) {
            fds[f][o] = brindle::platform::openSharedFile(paths[f], O_RDWR | O_CREAT);
            ASSERT_GE(fds[f][o], 0);
        }
    std::array<FileModel, 2> model;
    std::mt19937 random(seed);
    const auto pick = [&](int n) { return int(random() % uint32_t(n)); };
    int refused = 0;
    int taken = 0;
    for (int step = 0; step < 400; ++step) {
        const int f = pick(2);
        const int o = pick(kOpeners);
        const int start = pick(kBytes);
        const int end = std::min(kBytes, start + 1 + pick(pick(4) == 0 ? kBytes : 8));
        const bool lock = pick(3) != 0;
        const LockKind kind = pick(2) == 0 ? LockKind::Read : LockKind::Write;
        std::string what = "step " + std::to_string(step) + ": opener " + std::to_string(o) + " of file "
                           + std::to_string(f) + (lock ? (kind == LockKind::Read ? " reads " : " writes ") : " lets go ")
                           + std::to_string(start) + ".." + std::to_string(end);
        SCOPED_TRACE(what);
        FileModel& m = model[f];
        if (lock) {
            const bool expected = !m.conflicts(o, kind, start, end);
            ASSERT_EQ(brindle::platform::tryLock(fds[f][o], kind, start, end - start), expected);
            if (expected) {
                m.holds[o].replace(size_t(start), size_t(end - start), size_t(end - start),
                                   kind == LockKind::Read ? 'r' : 'w');
                ++taken;
            } else {
                ++refused;
            }
        } else {
            brindle::platform::unlock(fds[f][o], start, end - start);
            m.holds[o].replace(size_t(start), size_t(end - start), size_t(end - start), '.');
        }
        // Each opener of each file meets the others' bytes, and only them.
        for (int g = 0; g < 2; ++g)
            for (int p = 0; p < kOpeners; ++p)
                for (const LockKind k : {LockKind::Read, LockKind::Write})
                    for (int b = 0; b < kBytes; ++b) {
                        const InTheWay w = heldBy(fds[g][p], k, b);
                        const bool expected = model[g].conflicts(p, k, b, b + 1);
                        ASSERT_EQ(w.kind != '.', expected)
                            << "file " << g << " opener " << p << " byte " << b
                            << (k == LockKind::Read ? " read" : " write");
                        if (!expected)
                            continue;
                        ASSERT_TRUE(w.start <= b && b < w.end) << "byte " << b << " outside the run reported";
                        // Every byte of the run reported is one other opener's, of that kind.
                        bool someone = false;
                        for (int q = 0; q < kOpeners && !someone; ++q) {
                            if (q == p)
                                continue;
                            bool all = w.end <= kBytes;
                            for (off_t x = w.start; all && x < w.end; ++x)
                                all = model[g].holds[q][size_t(x)] == w.kind;
                            someone = all;
                        }
                        ASSERT_TRUE(someone) << "file " << g << " opener " << p << " byte " << b << ": run "
                                             << w.start << ".." << w.end << " of kind " << w.kind
                                             << " is no other opener's";
                    }
        if (step % 8 == 7 || step == 399)
            for (int g = 0; g < 2; ++g)
                ASSERT_EQ(kernelHoldings(paths[size_t(g)]), model[g].lane()) << "file " << g << " in the kernel";
    }
    // The run went both ways often enough to mean something.
    EXPECT_GT(refused, 20);
    EXPECT_GT(taken, 100);
    for (auto& file : fds)
        for (int fd : file)
            brindle::platform::closeSharedFile(fd);
    for (const std::string& p : paths)
        EXPECT_EQ(kernelHoldings(p), std::string(kBytes, '.')) << "every opener closed";
}

TEST(LockBookModel, TheBookAndTheKernelFollowEveryRunOfLocksAndUnlocks)
{
    for (const uint32_t seed : {1u, 2026u, 4242u})
        for (const bool perProcess : {false, true})
            runModel(seed, perProcess);
}

} // namespace lock_book_model_test
