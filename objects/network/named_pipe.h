// Named pipes over POSIX: a pipe NAME is the two FIFOs /tmp/NAME_in and
// /tmp/NAME_out (mode 0600). Its creator reads "_in" and writes "_out", the
// side that opens it the other way round. Another thread can close a pipe
// while a read or write waits on it.
#pragma once

#include "objects/network/io_guard.h"

#include <atomic>
#include <memory>
#include <string>

class named_pipe {
public:
    named_pipe() = default;
    ~named_pipe();
    named_pipe(const named_pipe &) = delete;
    named_pipe &operator=(const named_pipe &) = delete;

    // Creates the FIFOs, reusing existing ones only when they are FIFOs of
    // the effective user. The name is a bare name (no "/").
    bool create(const char *name);
    // Opens FIFOs that exist, with the same check.
    bool open_existing(const char *name);
    bool is_open() const { return read_fd_ >= 0; }
    void close();
    // A flag that stays true until this pipe is closed or destroyed.
    std::shared_ptr<std::atomic<bool>> in_use_flag();

    // A negative time-out waits without limit. Reads give the bytes read
    // (0 when the time ran out first), or -1 when the pipe was closed or
    // the peer left before any arrived.
    long read(void *buffer, long length, int timeout_ms);
    // The bytes written, or -1.
    long write(const void *bytes, long length, int timeout_ms);

private:
    bool open_paths(const char *name, bool creating);
    bool open_writer(int timeout_ms);

    io_guard guard_;
    std::atomic<int> read_fd_{-1};
    std::atomic<int> write_fd_{-1};
    int wake_fd_ = -1;
    std::string write_path_;
    std::shared_ptr<std::atomic<bool>> in_use_;
};
