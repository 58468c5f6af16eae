/*
 * Gives network tests free ports, a loopback UDP socket, a child program whose output is read line
 * by line, and kernel objects that take connections. Socket and pipe reads wait in poll against a
 * limit, so a silent peer gives an empty result. The connection handler registers a small kernel
 * class whose object points back to the C++ handler, and an incoming connection travels through
 * that object to handle(). A mutex guards the handler's lists, because the test may read them
 * while connections arrive on other threads.
 */
#include "support/net_helpers.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/sysmem.h"
#include "zov/symbol.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace zov_test {

namespace {

sockaddr_in loopback(int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    return a;
}

// Binds to port 0 on all interfaces, so the kernel picks the port, and reads its choice back with
// getsockname. Returns 0 when the socket or the bind fails.
int bound_port(int type)
{
    int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
    sockaddr_in a = loopback(0);
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    int port = 0;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0) {
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
        port = ntohs(a.sin_port);
    }
    if (fd >= 0)
        close(fd);
    return port;
}

} // namespace

int free_udp_port()
{
    return bound_port(SOCK_DGRAM);
}

int free_tcp_port()
{
    return bound_port(SOCK_STREAM);
}

// On failure the descriptor goes back to -1, so ok() is false, port() stays 0 and the destructor
// has nothing to close.
udp_peer::udp_peer(int port)
{
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = loopback(port);
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
        return;
    }
    // Asks for 4 << 20 = 4194304 bytes, so that a burst can queue before the test reads it; the
    // kernel may grant less.
    int big = 4 << 20;
    setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr *>(&a), &len);
    port_ = ntohs(a.sin_port);
}

udp_peer::~udp_peer()
{
    if (fd_ >= 0)
        close(fd_);
}

std::optional<std::string> udp_peer::receive(int timeout_ms)
{
    pollfd p{fd_, POLLIN, 0};
    if (fd_ < 0 || poll(&p, 1, timeout_ms) != 1)
        return std::nullopt;
    // Larger than the biggest UDP payload over IPv4 (65507 bytes), so recv cuts nothing off. An
    // empty datagram comes back as an empty string, which differs from a time-out.
    std::string buf(65536, '\0');
    ssize_t n = recv(fd_, buf.data(), buf.size(), 0);
    if (n < 0)
        return std::nullopt;
    buf.resize(static_cast<size_t>(n));
    return buf;
}

void udp_peer::send_to(int port, const std::string &bytes)
{
    sockaddr_in a = loopback(port);
    sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr *>(&a), sizeof a);
}

child_process::child_process(const std::vector<std::string> &argv)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 leaves close-on-exec off on the new descriptor, so the child keeps its standard output
    // while the original pipe ends close at exec.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::vector<char *> args;
    for (const auto &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0)
        pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
    // If the parent kept this write end open, read_line would not see end of file after the child
    // ends.
    close(fds[1]);
    out_ = fds[0];
}

child_process::~child_process()
{
    // Once wait() has collected the child, its pid may belong to another process, so only an
    // unreaped child is signalled.
    if (pid_ > 0 && !reaped_) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0)
        close(out_);
}

// Bytes past the line feed stay in pending_ for the next call: if "ab\ncd" arrives, this returns
// "ab" and keeps "cd".
std::optional<std::string> child_process::read_line(int timeout_ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (auto nl = pending_.find('\n'); nl != std::string::npos) {
            std::string line = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            return line;
        }
        // The time left is worked out afresh on each turn, so a child that writes in small pieces
        // cannot stretch the limit.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{out_, POLLIN, 0};
        if (out_ < 0 || left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) != 1)
            return std::nullopt;
        char buf[512];
        ssize_t n = read(out_, buf, sizeof buf);
        // Zero means end of file. Text without a final line feed stays in pending_ and is not
        // returned.
        if (n <= 0)
            return std::nullopt;
        pending_.append(buf, static_cast<size_t>(n));
    }
}

int child_process::wait(int timeout_ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (pid_ > 0 && !reaped_) {
        int status = 0;
        pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            reaped_ = true;
            // An exit with 3 gives 3; an end by SIGTERM (15) gives 128 + 15 = 143. The status is
            // collected once, so later calls return -1.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (std::chrono::steady_clock::now() > deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return -1;
}

void *nobox_new(const char *classname, const void *a, const void *b, const void *c, const void *d)
{
    return object_new_imp(gensym("nobox"), gensym(classname), const_cast<void *>(a), const_cast<void *>(b),
                          const_cast<void *>(c), const_cast<void *>(d), nullptr, nullptr, nullptr, nullptr);
}

namespace {

// The kernel handles this record as a t_object, so ob has to stay the first field.
struct handler_record {
    t_object ob;
    connection_handler *owner;
};

void handler_handleconnection(handler_record *x, void *connection)
{
    x->owner->handle(connection);
}

t_class *handler_class()
{
    static t_class *c = [] {
        t_class *made = class_new("nettesthandler", nullptr, nullptr, sizeof(handler_record), nullptr, 0);
        class_addmethod(made, fn_cast<method>(handler_handleconnection), "handleconnection", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    return c;
}

} // namespace

connection_handler::connection_handler()
{
    auto *x = static_cast<handler_record *>(object_alloc(handler_class()));
    x->owner = this;
    object_ = x;
}

connection_handler::~connection_handler()
{
    for (void *c : connections_)
        object_free(c);
    object_free(object_);
}

size_t connection_handler::count() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return connections_.size();
}

void *connection_handler::connection(size_t i) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return i < connections_.size() ? connections_[i] : nullptr;
}

std::vector<std::string> connection_handler::lines() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

void connection_handler::handle(void *connection)
{
    // Reading and writing happen outside the lock, so a blocked readline does not hold up count()
    // or lines(). The connection is added last: once count() has risen, the line it sent is
    // already in lines().
    if (!reply_.empty()) {
        char *text = nullptr;
        long len = 0;
        if (object_method(connection, gensym("readline"), &text, &len) == nullptr) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.emplace_back(text, static_cast<size_t>(len));
        }
        sysmem_freeptr(text);
        object_method(connection, gensym("write"), (void *)reply_.data(), (void *)reply_.size());
    }
    std::lock_guard<std::mutex> lock(mutex_);
    connections_.push_back(connection);
}

long call_long(void *x, const char *selector, const void *a, const void *b, const void *c)
{
    return reinterpret_cast<long>(object_method(x, gensym(selector), const_cast<void *>(a), const_cast<void *>(b),
                                                const_cast<void *>(c)));
}

std::string read_line_of(void *connection, long *result, const long *timeout)
{
    char *text = nullptr;
    long len = -1;
    // The time-out's value, not its address, travels in the pointer-sized third argument.
    long r = timeout ? call_long(connection, "readline", &text, &len, reinterpret_cast<void *>(*timeout))
                     : call_long(connection, "readline", &text, &len);
    if (result)
        *result = r;
    std::string line = text ? std::string(text, static_cast<size_t>(len)) : "<none>";
    sysmem_freeptr(text);
    return line;
}

long start_listening(void *listener, const t_atom &first, const connection_handler &handler)
{
    // The first atom is the caller's, the second the handler's object. The count 2 is passed as a
    // pointer-sized integer, ahead of the array.
    t_atom av[2] = {first};
    atom_setobj(av + 1, handler.object());
    return call_long(listener, "startlistening", nullptr, reinterpret_cast<void *>(2), av);
}

connection_objects::~connection_objects()
{
    for (void *o : made_)
        object_free(o);
}

void *connection_objects::make(const char *classname)
{
    void *o = nobox_new(classname);
    made_.push_back(o);
    return o;
}


}
