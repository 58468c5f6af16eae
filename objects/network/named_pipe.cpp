/*
 * Makes a two-way byte channel out of two FIFOs, with waits that another thread can break off.
 * Opening takes the read end and remembers the path of the write end, which the first write opens
 * and keeps. The descriptors are non-blocking, so reads and writes wait in poll, on the FIFO
 * together with an eventfd. Closing marks the guard, signals the eventfd, waits for running calls
 * and then releases the descriptors.
 */
#include "objects/network/named_pipe.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using clock_type = std::chrono::steady_clock;

bool valid_name(const char *name)
{
    return name && *name && !std::strchr(name, '/') && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

// Opens a FIFO without following links and keeps it only when it is a FIFO
// of the effective user: another user's FIFO could feed or read the pipe.
int open_own_fifo(const std::string &path, int flags)
{
    // O_NONBLOCK also makes a write-only open fail with ENXIO while nobody reads the FIFO, which
    // open_writer relies on; a blocking open would hang there.
    int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return -1;
    struct stat st{};
    if (fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode) || st.st_uid != geteuid()) {
        ::close(fd);
        // Set after close, which may change errno; open_writer retries on ENXIO alone, so EPERM
        // makes it give up at once.
        errno = EPERM;
        return -1;
    }
    return fd;
}

bool make_fifo(const std::string &path)
{
    if (mkfifo(path.c_str(), 0600) == 0)
        return true;
    struct stat st{};
    // errno is tested before lstat can overwrite it, and lstat judges a link itself, not its
    // target.
    return errno == EEXIST && lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode) && st.st_uid == geteuid();
}

int ms_left(clock_type::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

} // namespace

named_pipe::~named_pipe()
{
    close();
}

bool named_pipe::open_paths(const char *name, bool creating)
{
    close();
    if (!valid_name(name))
        return false;
    const std::string base = std::string("/tmp/") + name;
    const std::string in = base + "_in";
    const std::string out = base + "_out";
    if (creating && (!make_fifo(in) || !make_fifo(out)))
        return false;
    int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0)
        return false;
    // The read end opens at once (it never blocks); the write end waits
    // for a reader, so it opens at the first write.
    int fd = open_own_fifo(creating ? in : out, O_RDONLY);
    if (fd < 0) {
        ::close(wake);
        return false;
    }
    struct stat st{};
    if (lstat((creating ? out : in).c_str(), &st) != 0 || !S_ISFIFO(st.st_mode) || st.st_uid != geteuid()) {
        ::close(fd);
        ::close(wake);
        return false;
    }
    // The new state is stored once the steps above have succeeded, with read_fd_ last because
    // is_open() goes by it.
    wake_fd_ = wake;
    write_path_ = creating ? out : in;
    read_fd_ = fd;
    return true;
}

bool named_pipe::create(const char *name)
{
    return open_paths(name, true);
}

bool named_pipe::open_existing(const char *name)
{
    return open_paths(name, false);
}

std::shared_ptr<std::atomic<bool>> named_pipe::in_use_flag()
{
    if (!in_use_)
        in_use_ = std::make_shared<std::atomic<bool>>(is_open());
    return in_use_;
}

void named_pipe::close()
{
    if (in_use_)
        in_use_->store(false);
    if (read_fd_ < 0 || !guard_.begin_close())
        return;
    // Nothing reads the eventfd, so it stays readable and wakes a reader and a writer waiting at
    // the same time.
    uint64_t one = 1;
    (void)::write(wake_fd_, &one, sizeof one);
    // Closing sooner could leave a running call polling a descriptor number that has since gone to
    // another file.
    guard_.wait_idle();
    ::close(read_fd_);
    read_fd_ = -1;
    if (write_fd_ >= 0)
        ::close(write_fd_);
    write_fd_ = -1;
    ::close(wake_fd_);
    wake_fd_ = -1;
    guard_.reset();
}

long named_pipe::read(void *buffer, long length, int timeout_ms)
{
    if (!buffer || length <= 0)
        return length == 0 ? 0 : -1;
    io_scope scope(guard_);
    if (!scope || read_fd_ < 0)
        return -1;
    const auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
    long got = 0;
    bool ended = false;
    // Goes on until the buffer is full: with length 100 and 40 bytes sent, it waits for the other
    // 60 until the time-out, a close or the writer's leaving.
    while (got < length) {
        pollfd p[2] = {{read_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
        int r = poll(p, 2, timeout_ms < 0 ? -1 : ms_left(deadline));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0 || p[1].revents) {
            ended = r != 0;
            break;
        }
        // Data is looked at before a hang-up, so bytes sent just before the writer left are still
        // delivered.
        if (p[0].revents & POLLIN) {
            ssize_t n = ::read(read_fd_, static_cast<char *>(buffer) + got, static_cast<size_t>(length - got));
            if (n > 0) {
                got += n;
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
        }
        // The writer left (POLLHUP) or the read failed.
        ended = true;
        break;
    }
    // Bytes win over the end: 40 bytes and then a hang-up give 40, and the -1 is left to a later
    // call.
    return got > 0 ? got : ended ? -1 : 0;
}

bool named_pipe::open_writer(int timeout_ms)
{
    if (write_fd_ >= 0)
        return true;
    const auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
    for (;;) {
        int fd = open_own_fifo(write_path_, O_WRONLY);
        if (fd >= 0) {
            write_fd_ = fd;
            return true;
        }
        // ENXIO: nobody reads the FIFO yet.
        if (errno != ENXIO || guard_.closing() || (timeout_ms >= 0 && ms_left(deadline) == 0))
            return false;
        // There is no descriptor to poll before the open succeeds, so it tries about once a
        // millisecond and looks at the guard after each failure, which keeps close() from waiting
        // long.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

long named_pipe::write(const void *bytes, long length, int timeout_ms)
{
    if (length < 0 || (length > 0 && !bytes))
        return -1;
    io_scope scope(guard_);
    if (!scope || read_fd_ < 0 || !open_writer(timeout_ms))
        return -1;
    const auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
    long sent = 0;
    while (sent < length) {
        ssize_t n = ::write(write_fd_, static_cast<const char *>(bytes) + sent, static_cast<size_t>(length - sent));
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return -1; // the reader left
        pollfd p[2] = {{write_fd_, POLLOUT, 0}, {wake_fd_, POLLIN, 0}};
        int r = poll(p, 2, timeout_ms < 0 ? -1 : ms_left(deadline));
        // What ends the wait here still gives the count sent so far, whereas a failed write above
        // gives -1 even after some bytes went out.
        if (r <= 0 || p[1].revents || (p[0].revents & (POLLERR | POLLHUP)))
            break;
    }
    return sent > 0 || length == 0 ? sent : -1;
}
