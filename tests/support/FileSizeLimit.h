#pragma once
// While it lives, no file this process writes may grow beyond limit bytes,
// as on a destination that fills up: a write past it fails with EFBIG.
//
//   { FileSizeLimit full(0); EXPECT_FALSE(save()); }
#include <csignal>
#include <sys/resource.h>

namespace brindle::testing {

struct FileSizeLimit {
    rlimit old{};
    explicit FileSizeLimit(rlim_t limit)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit r = old;
        r.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
};

} // namespace brindle::testing
