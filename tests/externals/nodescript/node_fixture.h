// Test helpers of the script host: a fake peer speaking frames on a local
// socket, and raw clients.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct object;

namespace nodescript_test {

// A stand-in application object whose preferences name the package's
// launcher and process-manager script (or the given one), registered;
// freed with object_free.
object *make_test_app(const char *script = nullptr);
// Both main-thread queues, a few rounds.
void serve_main_queues();

// The 4-byte big-endian prefix and the text.
std::string frame_of(const std::string &json);

// A local-socket server: each accepted peer is handed to the handler on
// the server's thread, one after another. The server closes the
// descriptors when it goes (shutting them down first, which ends a
// handler's blocking read); a handler ends a peer early with hang_up.
class fake_peer {
public:
    fake_peer(const std::string &path, std::function<void(int fd)> handler);
    ~fake_peer();
    fake_peer(const fake_peer &) = delete;
    fake_peer &operator=(const fake_peer &) = delete;
    int accepted() const { return accepted_; }

private:
    std::string path_;
    int listen_fd_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    std::mutex fds_lock_;
    std::vector<int> fds_;
    std::thread thread_;
};

void hang_up(int fd);
// Reads until the other end closes.
void drain(int fd);
bool write_all(int fd, const std::string &bytes);
// One whole frame's text, or false when the stream ended first.
bool read_frame(int fd, std::string &text);
// A connected local-socket client, or -1.
int connect_to(const std::string &path);

// The script children (our child.js) whose sockets lie in the folder: the
// processes of this user whose N4Z_CONTROL names a file in it.
std::vector<int> script_children(const std::string &socket_folder);
// Whether the process has ended (gone, or a zombie nobody reaped yet).
bool process_ended(int pid);
// Waits until every script child of the folder has ended by itself; those
// still running then are killed, so that no test leaves one behind, and
// false is answered.
bool script_children_ended(const std::string &socket_folder);

}
