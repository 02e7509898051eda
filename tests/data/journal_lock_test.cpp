#include "data/DeletePlan.h"
#include "data/PlanJournal.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace journal_lock_test {

using brindle::data::DeletePlanJournal;
using brindle::data::PlanJournal;

enum class HeldBy { Flock, RecordLock };

// Another lane holding a journal file with one kind of lock only, as the
// build before did: a child process that locks it and waits to be killed.
class Holder {
public:
    Holder(const QString& path, HeldBy how)
    {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT, 0664);
            bool locked = false;
            if (fd >= 0 && how == HeldBy::Flock) {
                locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            } else if (fd >= 0) {
                struct flock fl;
                std::memset(&fl, 0, sizeof fl);
                fl.l_type = F_WRLCK;
                fl.l_whence = SEEK_SET;
                locked = fcntl(fd, F_OFD_SETLK, &fl) == 0;
            }
            const char c = locked ? 'y' : 'n';
            (void)!::write(ready[1], &c, 1);
            for (;;)
                pause();
        }
        ::close(ready[1]);
        char c = 0;
        held_ = ::read(ready[0], &c, 1) == 1 && c == 'y';
        ::close(ready[0]);
    }
    ~Holder()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool held() const { return held_; }

private:
    pid_t pid_ = -1;
    bool held_ = false;
};

TEST(JournalLocks, AJournalHeldByEitherKindOfLockIsLeftToItsLane)
{
    for (const HeldBy how : {HeldBy::Flock, HeldBy::RecordLock}) {
        SCOPED_TRACE(how == HeldBy::Flock ? "flock" : "record lock");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        std::unique_ptr<PlanJournal> made = PlanJournal::create(dir.path(), "PriceRun-", "plan");
        const QString name = QFileInfo(made->path()).fileName();
        made.reset();
        DeletePlanJournal deletes(dir.path(), "JobDelete", "J1");
        {
            const Holder planHolder(QDir(dir.path()).filePath(name), how);
            const Holder deleteHolder(deletes.path(), how);
            ASSERT_TRUE(planHolder.held());
            ASSERT_TRUE(deleteHolder.held());
            EXPECT_EQ(PlanJournal::claim(dir.path(), name), nullptr);
            EXPECT_FALSE(deletes.acquire());
        }
        // The lane gone, its journals are taken up.
        std::unique_ptr<PlanJournal> claimed = PlanJournal::claim(dir.path(), name);
        ASSERT_NE(claimed, nullptr);
        EXPECT_EQ(claimed->read(), "plan");
        EXPECT_TRUE(deletes.acquire());
    }
}

} // namespace journal_lock_test
