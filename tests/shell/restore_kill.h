#pragma once
// A restore stopped dead part way, as a power cut or a kill stops a lane.
#include "shell/SystemSave.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace brindle::testing {

// Restores backup into dataDir in a process of its own, which kills itself
// (SIGKILL) after rename number killAt; true when it was stopped, false
// when the restore ended before that rename.
inline bool restoreKilledAfterRename(const QString& backup, const QString& dataDir, int killAt)
{
    const pid_t pid = fork();
    if (pid == 0) {
        int renames = 0;
        const shell::CopyReport r =
            shell::restoreShop(backup, dataDir, shell::planRestore(backup, dataDir), {}, [&] {
                if (++renames == killAt)
                    std::raise(SIGKILL);
            });
        _exit(r.ok() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) {
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the restore failed";
        return false;
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

} // namespace brindle::testing
