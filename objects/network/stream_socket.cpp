#include "objects/network/stream_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

using clock_type = std::chrono::steady_clock;

int ms_left(clock_type::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

bool set_blocking(int fd, bool blocking)
{
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0)
        return false;
    flags = blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK;
    return fcntl(fd, F_SETFL, flags) == 0;
}

bool local_address(const char *path, sockaddr_un *out)
{
    if (!path)
        return false;
    const size_t n = std::strlen(path);
    if (n == 0 || n > stream_socket::k_max_path)
        return false;
    *out = sockaddr_un{};
    out->sun_family = AF_UNIX;
    std::memcpy(out->sun_path, path, n);
    return true;
}

std::string parent_of(const std::string &path)
{
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The process-wide file-creation mask changes only under this lock.
std::mutex s_umask_mutex;

} // namespace

std::string socket_folder_refusal(const std::string &folder)
{
    struct stat st{};
    if (lstat(folder.c_str(), &st) != 0)
        return std::string("it cannot be read (") + std::strerror(errno) + ")";
    if (S_ISLNK(st.st_mode))
        return "it is a symbolic link";
    if (!S_ISDIR(st.st_mode))
        return "it is not a folder";
    if (st.st_uid != geteuid())
        return "it belongs to user " + std::to_string(st.st_uid);
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return "others can write to it";
    return {};
}

bool socket_folder_is_private(const std::string &folder)
{
    return socket_folder_refusal(folder).empty();
}

stream_socket::~stream_socket()
{
    close();
}

bool stream_socket::adopt_connecting(int fd, const void *address, unsigned length, int timeout_ms)
{
    const auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
    bool ok = set_blocking(fd, false);
    while (ok) {
        if (::connect(fd, static_cast<const sockaddr *>(address), length) == 0)
            break;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN) {
            // A local listener with a full backlog: try again until the time-out.
            ok = ms_left(deadline) > 0;
            if (ok)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        if (errno != EINPROGRESS) {
            ok = false;
            break;
        }
        pollfd p{fd, POLLOUT, 0};
        int error = 0;
        socklen_t len = sizeof error;
        ok = poll(&p, 1, ms_left(deadline)) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 &&
             error == 0;
        break;
    }
    if (!ok || !set_blocking(fd, true)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    connected_ = true;
    return true;
}

bool stream_socket::connect_tcp(const char *host, int port, int timeout_ms)
{
    close();
    if (!host || port < 0 || port > 65535)
        return false;
    const auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(host, std::to_string(port).c_str(), &hints, &found) != 0)
        return false;
    bool ok = false;
    for (addrinfo *a = found; a && !ok; a = a->ai_next) {
        int fd = ::socket(a->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            continue;
        ok = adopt_connecting(fd, a->ai_addr, a->ai_addrlen, ms_left(deadline));
    }
    freeaddrinfo(found);
    if (ok) {
        int on = 1;
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    return ok;
}

bool stream_socket::connect_local(const char *path, int timeout_ms, bool checked_folder)
{
    close();
    sockaddr_un address;
    if (!local_address(path, &address))
        return false;
    if (checked_folder && !socket_folder_is_private(parent_of(path)))
        return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    return fd >= 0 && adopt_connecting(fd, &address, sizeof address, timeout_ms);
}

bool stream_socket::listen_tcp(int port)
{
    close();
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    a.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t len = sizeof a;
    if (port < 0 || port > 65535 || ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
        ::listen(fd, 128) != 0 || getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    listening_ = true;
    listen_port_ = ntohs(a.sin_port);
    return true;
}

bool stream_socket::listen_local(const char *path, bool checked_folder)
{
    close();
    sockaddr_un address;
    if (!local_address(path, &address))
        return false;
    const std::string parent = parent_of(path);
    if (parent.find('/') == std::string::npos)
        return false;
    if (mkdir(parent.c_str(), 0755) != 0 && errno != EEXIST)
        return false;
    // Another user could have made the folder first and swap the socket.
    if (checked_folder && !socket_folder_is_private(parent))
        return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    unlink(path);
    int bound;
    {
        std::lock_guard<std::mutex> lock(s_umask_mutex);
        mode_t previous = umask(0077);
        bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
        umask(previous);
    }
    if (bound != 0 || ::listen(fd, 128) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    listening_ = true;
    listen_path_ = path;
    peer_uid_checked_ = checked_folder;
    return true;
}

stream_socket *stream_socket::accept()
{
    int c;
    bool refused;
    {
        io_scope scope(guard_);
        if (!scope)
            return nullptr;
        c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        // Asked while still inside: once this call leaves, a close may
        // complete and open the guard again, and the wake-up connection
        // would pass for a real one.
        refused = guard_.closing();
    }
    if (c < 0)
        return nullptr;
    if (!refused && peer_uid_checked_) {
        ucred peer{};
        socklen_t len = sizeof peer;
        refused = getsockopt(c, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.uid != geteuid();
    }
    if (refused) {
        ::close(c);
        return nullptr;
    }
    auto *s = new (std::nothrow) stream_socket();
    if (!s) {
        ::close(c);
        return nullptr;
    }
    s->fd_ = c;
    s->connected_ = true;
    return s;
}

long stream_socket::read(void *buffer, long length)
{
    if (length <= 0 || !buffer)
        return length == 0 ? 0 : -1;
    long got = 0;
    while (got < length) {
        io_scope scope(guard_);
        if (!scope)
            break;
        ssize_t r = ::recv(fd_, static_cast<char *>(buffer) + got, static_cast<size_t>(length - got), 0);
        if (r > 0)
            got += r;
        else if (r < 0 && errno == EINTR)
            continue;
        else
            break;
    }
    return got > 0 ? got : -1;
}

long stream_socket::write(const void *bytes, long length)
{
    if (length < 0 || (length > 0 && !bytes))
        return -1;
    long sent = 0;
    while (sent < length) {
        io_scope scope(guard_);
        if (!scope)
            return -1;
        ssize_t r = ::send(fd_, static_cast<const char *>(bytes) + sent, static_cast<size_t>(length - sent),
                           MSG_NOSIGNAL);
        if (r > 0)
            sent += r;
        else if (!(r < 0 && errno == EINTR))
            return -1;
    }
    return sent;
}

void stream_socket::wake_listener()
{
    stream_socket self;
    if (!listen_path_.empty())
        self.connect_local(listen_path_.c_str(), 1000, false);
    else
        self.connect_tcp("127.0.0.1", listen_port_, 1000);
}

void stream_socket::close()
{
    if (fd_ < 0 || !guard_.begin_close())
        return;
    if (listening_)
        wake_listener();
    ::shutdown(fd_, SHUT_RDWR);
    guard_.wait_idle();
    ::close(fd_);
    fd_ = -1;
    connected_ = false;
    if (listening_ && !listen_path_.empty())
        unlink(listen_path_.c_str());
    listening_ = false;
    listen_path_.clear();
    guard_.reset();
}
