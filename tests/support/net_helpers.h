// Loopback sockets and peer programs for the network tests. Every wait has
// a generous limit, so a loaded machine slows the tests but fails none.
#pragma once

#include "support/wait_until.h"
#include "zov/types.h"

#include <chrono>

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zov_test {

constexpr int k_net_wait_ms = 20000;

// A port nobody held a moment ago (bound to 0, then released).
int free_udp_port();
int free_tcp_port();

// A UDP socket on 127.0.0.1.
class udp_peer {
public:
    // Port 0 takes a free one.
    explicit udp_peer(int port = 0);
    ~udp_peer();
    udp_peer(const udp_peer &) = delete;
    udp_peer &operator=(const udp_peer &) = delete;

    int port() const { return port_; }
    int fd() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    // One datagram, or nothing within the time.
    std::optional<std::string> receive(int timeout_ms = k_net_wait_ms);
    void send_to(int port, const std::string &bytes);

private:
    int fd_ = -1;
    int port_ = 0;
};

// A program started with its standard output on a pipe; stopped (by its
// pid) and waited for when destroyed.
class child_process {
public:
    explicit child_process(const std::vector<std::string> &argv);
    ~child_process();
    child_process(const child_process &) = delete;
    child_process &operator=(const child_process &) = delete;

    bool started() const { return pid_ > 0; }
    // The next line without its line feed, or nothing within the time.
    std::optional<std::string> read_line(int timeout_ms);
    // Its exit status once it has ended, or -1 when it did not within the time.
    int wait(int timeout_ms);

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string pending_;
    bool reaped_ = false;
};

// An object of a "nobox" class made with up to four constructor arguments
// (the rest passed as null, since object_new reads eight).
void *nobox_new(const char *classname, const void *a = nullptr, const void *b = nullptr, const void *c = nullptr,
                const void *d = nullptr);

// An object that answers "handleconnection" (class "nettesthandler",
// "nobox"): it keeps each connection handed to it, on whatever thread, and
// frees them when it goes. With a reply set, it reads one line from each
// connection on the handling thread and writes the reply back.
class connection_handler {
public:
    connection_handler();
    ~connection_handler();
    connection_handler(const connection_handler &) = delete;
    connection_handler &operator=(const connection_handler &) = delete;

    void *object() const { return object_; }
    size_t count() const;
    void *connection(size_t i) const;
    std::vector<std::string> lines() const;
    void reply_with(const std::string &reply) { reply_ = reply; }

    void handle(void *connection);

private:
    void *object_;
    mutable std::mutex mutex_;
    std::vector<void *> connections_;
    std::vector<std::string> lines_;
    std::string reply_;
};

// A message with up to three C arguments and its integer answer.
long call_long(void *x, const char *selector, const void *a = nullptr, const void *b = nullptr,
               const void *c = nullptr);
// The line a connection's "readline" gives ("<none>" without one), with its
// result; with a time-out, passed as the third argument.
std::string read_line_of(void *connection, long *result = nullptr, const long *timeout = nullptr);
// Starts a connection object listening on the first atom for the handler.
long start_listening(void *listener, const t_atom &first, const connection_handler &handler);

// Objects of connection classes made for one test and freed after it.
class connection_objects {
public:
    connection_objects() = default;
    ~connection_objects();
    connection_objects(const connection_objects &) = delete;
    connection_objects &operator=(const connection_objects &) = delete;

    void *make(const char *classname);

private:
    std::vector<void *> made_;
};

}
