#pragma once
// The one list of discovered device names that every link object of the
// process shares: the nobox class "oscquery-remote-hosts". Its clock polls
// discovery every 500 ms on the main thread and notifies attached clients
// with "OSCQUERY_REMOTE_HOSTS_MODIFIED" when the names change.

#include "zov/atomarray.h"
#include "zov/clock.h"
#include "zov/qelem.h"
#include "zov/types.h"

#include <mutex>
#include <set>
#include <string>

class RemoteHosts {
public:
    /// Creates the clock and queue element and registers `inner` by name.
    explicit RemoteHosts(t_object *inner);
    ~RemoteHosts();
    RemoteHosts(const RemoteHosts &) = delete;
    RemoteHosts &operator=(const RemoteHosts &) = delete;

    /// A new atom array of one symbol per name, sorted; the caller frees it.
    t_atomarray *hosts();
    /// Lets the clock fire at once.
    void start();
    /// Clock work, on the scheduler's thread: re-arm and ask for a lookup.
    void tick();
    /// Queue element work, on the main thread.
    void lookup();
    t_object *inner() const noexcept { return inner_; }

private:
    t_object *inner_;
    void *registered_;
    t_clock *clock_;
    t_qelem *qelem_;
    std::set<std::string> hosts_;
    std::mutex mutex_;
};

/// The instance record: the object header and its RemoteHosts.
struct t_remote_hosts {
    t_object ob;
    RemoteHosts *hosts;
};

extern "C" {
/// Registers "oscquery-remote-hosts" in "nobox" and makes its symbols.
ZOV_API void remote_hosts_register(void);
/// The shared object, retained when it already exists.
ZOV_API void *remote_hosts_new(t_symbol *s, long argc, t_atom *argv);
ZOV_API void remote_hosts_free(t_remote_hosts *x);
ZOV_API void remote_hosts_tick_tramp(t_remote_hosts *x);
ZOV_API void remote_hosts_lookup_tramp(t_remote_hosts *x);
}
