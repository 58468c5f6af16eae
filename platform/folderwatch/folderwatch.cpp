/*
 * Fans inotify events out to folder callbacks. Subscribing files a subscription under its watch
 * descriptor; the reader thread polls the instance and, for each event, calls the subscriptions
 * filed under the descriptor it names. One mutex guards that map and every subscription's wd, and
 * it is held during callbacks, so a callback must not call subscribe, cancel, stop, shutdown or
 * count, which would lock it again on the same thread. An eventfd ends the reader at shut-down.
 */
#include "platform/folderwatch/folderwatch.h"

#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <poll.h>
#include <set>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

// The wd is the key into the watch map, or -1 once the watch is gone; the object itself lives
// until cancel deletes it.
struct platform_foldersub {
    int wd;
    platform_folderwatch_fn fn;
    void *context;
};

namespace {

constexpr uint32_t kMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB |
                           IN_DELETE_SELF | IN_MOVE_SELF;

// Held only for good: the reader thread may still run while static
// destructors do.
struct watch_state {
    std::mutex lock; // the subscription mutex
    int fd = -1;
    int wake = -1;
    std::thread *reader = nullptr;
    std::map<int, std::set<platform_foldersub *>> watches; // by watch descriptor
};

std::atomic<long> s_events{0};

watch_state &state()
{
    static watch_state *s = new watch_state;
    return *s;
}

void read_events(watch_state &s)
{
    alignas(inotify_event) char buf[16384];
    for (;;) {
        // The poll has no time-out, so without the wake descriptor a reader whose folders stay
        // quiet would never notice the shut-down.
        pollfd fds[2] = {{s.fd, POLLIN, 0}, {s.wake, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents)
            return;
        ssize_t n = ::read(s.fd, buf, sizeof buf);
        if (n <= 0)
            continue;
        std::lock_guard<std::mutex> hold(s.lock);
        for (char *p = buf; p < buf + n;) {
            auto *e = reinterpret_cast<inotify_event *>(p);
            // Records vary in length: a 16-byte header, then len bytes of padded name, so with len
            // 16 the next record starts 32 bytes on. Stepping before the lookup keeps the continue
            // below from reading the same record for ever.
            p += sizeof(inotify_event) + e->len;
            auto w = s.watches.find(e->wd);
            // Events still queued for a watch already taken down find no entry here and are
            // dropped.
            if (w == s.watches.end())
                continue;
            if (!(e->mask & IN_IGNORED))
                for (platform_foldersub *sub : w->second) {
                    sub->fn(sub->context);
                    s_events.fetch_add(1);
                }
            if (e->mask & IN_IGNORED) {
                // The folder went away: its subscriptions hear no more.
                for (platform_foldersub *sub : w->second)
                    sub->wd = -1;
                s.watches.erase(w);
            }
        }
    }
}

// Under the subscription mutex.
void remove_watches(watch_state &s)
{
    for (auto &w : s.watches) {
        ::inotify_rm_watch(s.fd, w.first);
        for (platform_foldersub *sub : w.second)
            sub->wd = -1;
    }
    s.watches.clear();
}

} // namespace

platform_foldersub *platform_folderwatch_subscribe(const char *posix, platform_folderwatch_fn fn, void *context,
                                                   int *err)
{
    watch_state &s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.fd < 0) {
        s.fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (s.fd < 0) {
            if (err)
                *err = errno;
            return nullptr;
        }
        s.wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        s.reader = new std::thread(read_events, std::ref(s));
    }
    // The kernel gives one descriptor per inode, whatever path reached it.
    int wd = ::inotify_add_watch(s.fd, posix, kMask);
    if (wd < 0) {
        if (err)
            *err = errno;
        return nullptr;
    }
    auto *sub = new platform_foldersub{wd, fn, context};
    s.watches[wd].insert(sub);
    return sub;
}

void platform_folderwatch_cancel(platform_foldersub *sub)
{
    if (!sub)
        return;
    watch_state &s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    // After a stop or a vanished folder the wd is -1 and the subscription is in no set, so
    // deleting it is all that remains.
    auto w = s.watches.find(sub->wd);
    if (sub->wd >= 0 && w != s.watches.end()) {
        w->second.erase(sub);
        if (w->second.empty()) {
            ::inotify_rm_watch(s.fd, sub->wd);
            s.watches.erase(w);
        }
    }
    delete sub;
}

void platform_folderwatch_stop()
{
    watch_state &s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    remove_watches(s);
}

void platform_folderwatch_shutdown()
{
    watch_state &s = state();
    std::thread *reader = nullptr;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        reader = s.reader;
        s.reader = nullptr;
        if (reader) {
            uint64_t one = 1;
            [[maybe_unused]] ssize_t n = ::write(s.wake, &one, sizeof one);
        }
    }
    if (reader) {
        // Joined with the mutex released: the reader may be waiting for it to deliver events, and
        // joining under it would deadlock. The descriptors are closed after this because the
        // reader polls them until it ends.
        reader->join();
        delete reader;
    }
    std::lock_guard<std::mutex> hold(s.lock);
    remove_watches(s);
    if (s.fd >= 0)
        ::close(s.fd);
    if (s.wake >= 0)
        ::close(s.wake);
    s.fd = s.wake = -1;
}

int platform_folderwatch_count(int *watches)
{
    watch_state &s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    // Two subscriptions on one folder and one on another give 3, with 2 in *watches.
    int subs = 0;
    for (auto &w : s.watches)
        subs += static_cast<int>(w.second.size());
    if (watches)
        *watches = static_cast<int>(s.watches.size());
    return subs;
}

long platform_folderwatch_events()
{
    return s_events.load();
}
