/*
 * Gives the Node tests their shared tools: an application object with the two path attributes, a
 * way to run posted main-thread work, raw Unix socket peers that speak the length-prefixed frames,
 * and a search for script processes through /proc. A fake_peer accepts connections on its own
 * thread and hands each descriptor to the test's handler, which can use read_frame, write_all,
 * drain and hang_up on it. The process search tells a suite whether scripts outlived their
 * manager.
 */
#include "node_fixture.h"

#include "core/sched/timing/sched_poll.h"
#include "support/wait_until.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"

#include <cstddef>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace nodescript_test {

namespace {

// The object header has to come first, since the kernel treats a pointer to this struct as a
// t_object. The two symbols are reached through their offsets by the attributes below.
struct app_stand_in {
    t_object ob;
    t_symbol *binary;
    t_symbol *script;
};

void *no_new()
{
    return nullptr;
}

} // namespace

t_object *make_test_app(const char *script)
{
    // The static lambda runs once, so the class is registered a single time however many objects
    // are made.
    static t_class *c = [] {
        t_class *k = class_new("n4z_test_app", reinterpret_cast<method>(reinterpret_cast<void (*)()>(no_new)), nullptr,
                               sizeof(app_stand_in), nullptr, 0);
        class_addattr(k, attr_offset_new("n4z_external_node_binary", gensym("symbol"), 0, nullptr, nullptr,
                                         offsetof(app_stand_in, binary)));
        class_addattr(k, attr_offset_new("n4z_process_manager_path", gensym("symbol"), 0, nullptr, nullptr,
                                         offsetof(app_stand_in, script)));
        class_register(gensym("nobox"), k);
        return k;
    }();
    const std::string package = ZOV_NODE_FOR_ZOV_PACKAGE;
    auto *x = static_cast<app_stand_in *>(object_alloc(c));
    x->binary = gensym((package + "/source/bin/osx/node/node").c_str());
    // A null script means the package's own index.js; a test can pass another path to launch
    // something else.
    x->script = gensym(script ? script : (package + "/source/index.js").c_str());
    // Registered, so that the manager can attach to hear its attribute changes.
    return static_cast<t_object *>(object_register(gensym("nobox"), symbol_unique(), x));
}

// Goes round both queues several times, because work taken from one queue may post more work to
// either of them.
void serve_main_queues()
{
    for (int i = 0; i < 4; ++i) {
        sched_dequeue();
        sysqelem_dequeue();
    }
}

// Puts the byte count before the text as four bytes, highest first: 300 bytes of JSON begin with
// 0, 0, 1, 44. read_frame undoes this.
std::string frame_of(const std::string &json)
{
    const uint32_t n = static_cast<uint32_t>(json.size());
    std::string out;
    out.push_back(static_cast<char>(n >> 24));
    out.push_back(static_cast<char>(n >> 16));
    out.push_back(static_cast<char>(n >> 8));
    out.push_back(static_cast<char>(n));
    return out + json;
}

namespace {

sockaddr_un address_of(const std::string &path)
{
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // The struct starts zeroed and one byte is held back, so the path always ends in a zero; a
    // longer path is cut.
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    return a;
}

} // namespace

fake_peer::fake_peer(const std::string &path, std::function<void(int fd)> handler) : path_(path)
{
    listen_fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a = address_of(path);
    // A socket file left from an earlier run would make bind fail, so it is removed first.
    unlink(path.c_str());
    // On failure no thread is started, which is why the destructor asks joinable before it joins.
    if (bind(listen_fd_, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || listen(listen_fd_, 8) != 0)
        return;
    thread_ = std::thread([this, handler] {
        while (!stop_) {
            pollfd p{listen_fd_, POLLIN, 0};
            // Waits at most 20 ms at a time, so the thread soon notices stop_ even if nobody
            // connects.
            if (poll(&p, 1, 20) <= 0)
                continue;
            int fd = accept(listen_fd_, nullptr, nullptr);
            if (fd < 0)
                continue;
            ++accepted_;
            {
                std::lock_guard<std::mutex> hold(fds_lock_);
                fds_.push_back(fd);
            }
            // Runs on the accepting thread, so the next connection is taken only after the handler
            // returns.
            handler(fd);
        }
    });
}

fake_peer::~fake_peer()
{
    stop_ = true;
    {
        std::lock_guard<std::mutex> hold(fds_lock_);
        // Wakes a handler blocked in recv, which would otherwise keep the join below waiting. The
        // descriptors are closed only after the join, so their numbers cannot be reused while the
        // handler still holds them.
        for (int fd : fds_)
            shutdown(fd, SHUT_RDWR);
    }
    if (thread_.joinable())
        thread_.join();
    for (int fd : fds_)
        close(fd);
    if (listen_fd_ >= 0)
        close(listen_fd_);
    unlink(path_.c_str());
}

// Ends the conversation but leaves the descriptor open. For a connection accepted by fake_peer,
// the destructor still closes it.
void hang_up(int fd)
{
    shutdown(fd, SHUT_RDWR);
}

// Discards input until the other side closes or an error comes, which keeps a handler in place for
// the life of the connection.
void drain(int fd)
{
    char c;
    while (recv(fd, &c, 1, 0) > 0)
        ;
}

bool write_all(int fd, const std::string &bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return instead of a SIGPIPE that would end the test program.
        ssize_t r = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (r <= 0)
            return false;
        sent += static_cast<size_t>(r);
    }
    return true;
}

namespace {

bool read_all(int fd, char *buffer, size_t n)
{
    size_t got = 0;
    while (got < n) {
        ssize_t r = recv(fd, buffer + got, n - got, 0);
        // An end of stream before n bytes counts as failure, so a frame cut short is never taken
        // for a whole one.
        if (r <= 0)
            return false;
        got += static_cast<size_t>(r);
    }
    return true;
}

} // namespace

// Reads the 4-byte length, then exactly that many bytes. A length of 0 succeeds with an empty
// text.
bool read_frame(int fd, std::string &text)
{
    unsigned char prefix[4];
    if (!read_all(fd, reinterpret_cast<char *>(prefix), 4))
        return false;
    const uint32_t n = (uint32_t(prefix[0]) << 24) | (uint32_t(prefix[1]) << 16) | (uint32_t(prefix[2]) << 8) |
                       uint32_t(prefix[3]);
    text.assign(n, '\0');
    return read_all(fd, text.data(), n);
}

// The caller owns the returned descriptor and must close it; on failure it is closed here and -1
// comes back.
int connect_to(const std::string &path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a = address_of(path);
    if (connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

namespace {

// A process of the machine's may end while its /proc files are read: the
// read then fails (ESRCH), which reads as nothing.
std::string file_text(const std::string &path)
{
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) != 0;) {
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // A partial read is thrown away, so callers see either the whole file or nothing. An
            // interrupted read is simply tried again.
            text.clear();
            break;
        }
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return text;
}

} // namespace

std::vector<int> script_children(const std::string &socket_folder)
{
    std::vector<int> found;
    // The slash at the end keeps a folder from matching a longer name: /tmp/a does not match
    // /tmp/ab.
    const std::string wanted = std::string("N4Z_CONTROL=") + socket_folder + "/";
    DIR *proc = opendir("/proc");
    if (!proc)
        return found;
    while (dirent *e = readdir(proc)) {
        // Entries of /proc that are not processes, such as self, turn into 0 and are skipped.
        const int pid = std::atoi(e->d_name);
        if (pid <= 0 || process_ended(pid))
            continue;
        const std::string environ = file_text(std::string("/proc/") + e->d_name + "/environ");
        // The environment is a row of NAME=value texts parted by zero bytes. Stepping to just
        // after each zero means the comparison is made only at the start of an entry, not inside a
        // value.
        for (size_t at = 0; at < environ.size(); at = environ.find('\0', at) + 1) {
            if (environ.compare(at, wanted.size(), wanted) == 0) {
                found.push_back(pid);
                break;
            }
            // Needed to end the search: npos + 1 is 0, so a last entry without a closing zero
            // would send the loop back to the beginning.
            if (environ.find('\0', at) == std::string::npos)
                break;
        }
    }
    closedir(proc);
    return found;
}

bool process_ended(int pid)
{
    const std::string stat = file_text("/proc/" + std::to_string(pid) + "/stat");
    // The process name stands in brackets and may hold a bracket itself, so the last one is
    // sought. In "12 (a) b) Z 1" the state Z is two places after it. A missing stat file gives an
    // empty text, which counts as ended.
    const size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z' ||
           stat[close + 2] == 'X';
}

bool script_children_ended(const std::string &socket_folder)
{
    if (zov_test::wait_until([&] { return script_children(socket_folder).empty(); }))
        return true;
    // Leftover scripts are killed so they do not linger after the run, but the answer is still
    // false, so the suite reports them.
    for (int pid : script_children(socket_folder))
        kill(pid, SIGKILL);
    return false;
}

}
