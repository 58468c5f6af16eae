// Cuts every file write of the process short at a size, with SIGXFSZ
// ignored so that the write fails instead of ending the program; both are
// put back at the end.
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace zov_test {

class file_size_limit {
public:
    explicit file_size_limit(rlim_t bytes)
        : previous_(std::signal(SIGXFSZ, SIG_IGN))
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        struct rlimit small = saved_;
        small.rlim_cur = bytes;
        set_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~file_size_limit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    file_size_limit(const file_size_limit &) = delete;
    file_size_limit &operator=(const file_size_limit &) = delete;

    bool set() const { return set_; }

private:
    void (*previous_)(int);
    struct rlimit saved_ {};
    bool set_ = false;
};

}
