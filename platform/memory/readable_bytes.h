// Whether the bytes at an address that came as a number (a "FullPacket"
// message can be typed) may be read. The kernel is asked to copy one byte
// of each page into a pipe: a page that cannot be read fails the copy with
// EFAULT instead of faulting here.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include <fcntl.h>
#include <unistd.h>

namespace zov_platform {

// One pipe per thread, emptied after each byte.
class page_probe {
public:
    page_probe()
    {
        if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0)
            fds_[0] = fds_[1] = -1;
    }
    ~page_probe()
    {
        for (int fd : fds_)
            if (fd >= 0)
                close(fd);
    }
    page_probe(const page_probe &) = delete;
    page_probe &operator=(const page_probe &) = delete;

    bool readable(const void *at)
    {
        if (fds_[1] < 0)
            return false;
        ssize_t n = 0;
        do
            n = write(fds_[1], at, 1);
        while (n < 0 && errno == EINTR);
        if (n != 1)
            return false;
        char byte = 0;
        while (read(fds_[0], &byte, 1) < 0 && errno == EINTR) {
        }
        return true;
    }

private:
    int fds_[2] = {-1, -1};
};

inline bool bytes_readable(const void *bytes, size_t length)
{
    if (!bytes)
        return false;
    const auto start = reinterpret_cast<uintptr_t>(bytes);
    if (length == 0)
        return true;
    if (start + length < start)
        return false;
    static thread_local page_probe probe;
    const long size = sysconf(_SC_PAGESIZE);
    const uintptr_t page = size > 0 ? static_cast<uintptr_t>(size) : 4096;
    for (uintptr_t at = start; at < start + length; at = (at / page + 1) * page)
        if (!probe.readable(reinterpret_cast<const void *>(at)))
            return false;
    return true;
}

}
