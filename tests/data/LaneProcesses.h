#pragma once
// Lanes as processes of their own, for tests of several lanes on one folder:
// a lane is a forked child that runs a piece of work and exits with the
// number of its checks that failed.
#include <csignal>
#include <cstdio>
#include <exception>
#include <functional>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace brindle::testing {

// A one-way signal between two processes.
class Signal {
public:
    Signal() { (void)!pipe(fds_); }
    ~Signal()
    {
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    void send() { (void)!write(fds_[1], "x", 1); }
    bool wait()
    {
        char c;
        return read(fds_[0], &c, 1) == 1;
    }

private:
    int fds_[2] = {-1, -1};
};

// Runs work in a lane of its own, which an alarm ends should it hang; the
// lane's exit code is the number of its checks that failed.
inline pid_t startLane(const std::function<int()>& work)
{
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(20);
        int rc = 100;
        try {
            rc = work();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "lane: %s\n", e.what());
        }
        _exit(rc);
    }
    return pid;
}

inline std::string laneResult(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status))
        return WTERMSIG(status) == SIGALRM ? "hung" : "killed by signal " + std::to_string(WTERMSIG(status));
    if (WEXITSTATUS(status) != 0)
        return std::to_string(WEXITSTATUS(status)) + " failed checks";
    return "done";
}

// Runs one step in another lane and waits for it.
inline std::string inAnotherLane(const std::function<void()>& step)
{
    return laneResult(startLane([&] {
        step();
        return 0;
    }));
}

// Checks inside a lane: each failure is printed and counted.
struct LaneChecks {
    int failures = 0;
    void expect(bool ok, const std::string& what)
    {
        if (!ok) {
            std::fprintf(stderr, "lane check failed: %s\n", what.c_str());
            ++failures;
        }
    }
};

} // namespace brindle::testing
