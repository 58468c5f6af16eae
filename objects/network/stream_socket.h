// Stream sockets over POSIX: TCP and local (Unix-domain) sockets addressed
// by a path, with connect time-outs and listeners that another thread can
// close while they wait in accept.
#pragma once

#include "objects/network/io_guard.h"

#include <atomic>
#include <string>

class stream_socket {
public:
    stream_socket() = default;
    ~stream_socket();
    stream_socket(const stream_socket &) = delete;
    stream_socket &operator=(const stream_socket &) = delete;

    // Longest local-socket path.
    static constexpr size_t k_max_path = 103;

    bool connect_tcp(const char *host, int port, int timeout_ms);
    // With a checked folder, the socket's folder must be a private folder
    // of this user (see socket_folder_is_private).
    bool connect_local(const char *path, int timeout_ms, bool checked_folder);
    // On all interfaces.
    bool listen_tcp(int port);
    // Creates the parent folder (mode 0755) when missing; the socket file is
    // the user's alone. With a checked folder, accepted peers of another
    // user are closed.
    bool listen_local(const char *path, bool checked_folder);

    // The next connection, or null when accepting failed or closing began.
    stream_socket *accept();

    // Blocks until the length has arrived or the stream ended: the bytes
    // read, or -1 when none could be.
    long read(void *buffer, long length);
    // Everything, or -1.
    long write(const void *bytes, long length);

    bool is_connected() const { return connected_; }
    // Wakes any thread blocked on the socket and closes it; a listener
    // wakes its accept by connecting to itself and removes its socket file.
    void close();

private:
    bool adopt_connecting(int fd, const void *address, unsigned length, int timeout_ms);
    void wake_listener();

    io_guard guard_;
    std::atomic<int> fd_{-1};
    std::atomic<bool> connected_{false};
    bool listening_ = false;
    bool peer_uid_checked_ = false;
    int listen_port_ = 0;
    std::string listen_path_;
};

// The folder's owner is the effective user, it is a real folder (no link)
// and neither group nor others can write to it.
bool socket_folder_is_private(const std::string &folder);
// Why the folder is not private ("it is a symbolic link", "it belongs to
// user 1001", ...); empty when it is.
std::string socket_folder_refusal(const std::string &folder);
