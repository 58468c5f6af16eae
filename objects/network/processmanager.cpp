// Helper server processes shared by key: launched from the running
// executable with "--sms", told to quit when this process ends, and sent
// "quit" after their last client.
#include "core/object/interfaces/logging_support.h"
#include "zov/atom.h"
#include "zov/dispatch.h"
#include "zov/logging.h"
#include "zov/object.h"
#include "zov/remote.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/sysprocess.h"
#include "zov/systhread.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr long k_poll_ms = 100;
constexpr long k_wait_limit_ms = 10000;

struct process_record {
    long pid = 0;
    t_object *app = nullptr; // the helper's application object
    std::vector<void *> clients;
};

// Guards s_registry. zovprocessmanager_addclient holds it through a launch, so other callers can
// wait for as long as await_helper polls.
std::mutex s_registry_mutex;
std::map<t_symbol *, process_record> s_registry;

void discard_remote(process_record &r)
{
    if (!r.app)
        return;
    // detach clears the remote id, so the free that follows does not try to reach a process that
    // is gone.
    object_method(r.app, gensym("detach"));
    object_free(r.app);
    r.app = nullptr;
}

std::string helper_program()
{
    // A non-empty environment variable replaces the running executable as the helper.
    if (const char *named = std::getenv("ZOV_HELPER_PROGRAM"); named && *named)
        return named;
    char *path = nullptr;
    if (sysprocess_getpath(sysprocess_getcurrentid(), &path) != 0 || !path)
        return "";
    std::string p = path;
    sysmem_freeptr(path);
    return p;
}

// Polls the helper until its application object answers, it is gone, or
// the limit passes.
void await_helper(process_record &r)
{
    t_symbol *socketname = zovserver_getremoteurl(r.pid);
    // Sleeps before each try, at most 10000 / 100 = 100 times. When it gives up, app stays null
    // while pid remains set.
    for (long waited = 0; !r.app && waited < k_wait_limit_ms; waited += k_poll_ms) {
        systhread_sleep(k_poll_ms);
        r.app = remote_object_get_flags(socketname->s_name, gensym("zov"), 0, 0, nullptr);
        // Asked only after a failed lookup, to stop early when the helper has died.
        if (!r.app && !sysprocess_isrunning(static_cast<int32_t>(r.pid)))
            break;
    }
    if (!r.app)
        return;
    t_atom self;
    // The helper is given this process's id as the one to watch.
    atom_setlong(&self, sysprocess_getcurrentid());
    remote_object_method_typed(r.app, gensym("quitonprocessclose"), 1, &self, nullptr);
}

void launch(process_record &r)
{
    const std::string path = helper_program();
    if (path.empty()) {
        zovlogger_log(nullptr, ZOVLOG_LEVEL_ERROR, "zovprocessmanager_launch: unable to get zov process path!");
        return;
    }
    // The helper logs at the level this process logs at.
    const std::string args = std::string("--sms --log ") + logging_getloglevel();
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "zovprocessmanager_launch: launching [%s]", path.c_str());
    int32_t pid = sysprocess_launch(path.c_str(), args.c_str());
    // Any failure becomes 0, so a nonzero pid means that a helper was launched.
    r.pid = pid > 0 ? pid : 0;
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "zovprocessmanager_launch: launched \"%s %s\" -> pid [%d]",
                  path.c_str(), args.c_str(), static_cast<int>(r.pid));
    if (r.pid)
        await_helper(r);
}

} // namespace

extern "C" {

// Returns the helper's pid, or 0 when the launch failed. The client is recorded in either case,
// and a pid of 0 makes the next call for the key try again. A client added twice must be removed
// twice.
long zovprocessmanager_addclient(void *client, t_symbol *key)
{
    std::lock_guard<std::mutex> lock(s_registry_mutex);
    process_record &r = s_registry[key];
    if (r.pid) {
        if (sysprocess_isrunning(static_cast<int32_t>(r.pid))) {
            r.clients.push_back(client);
            return r.pid;
        }
        zovlogger_log(nullptr, ZOVLOG_LEVEL_WARN,
                      "zovprocessmanager_launch: relaunching, old process (%d) seems to have quit",
                      static_cast<int>(r.pid));
        r.pid = 0;
        // The old record is kept, so clients of the dead helper carry over to the new one.
        discard_remote(r);
    }
    launch(r);
    r.clients.push_back(client);
    return r.pid;
}

long zovprocessmanager_removeclient(void *client, t_symbol *key)
{
    std::lock_guard<std::mutex> lock(s_registry_mutex);
    auto it = s_registry.find(key);
    if (it == s_registry.end())
        return -1;
    process_record &r = it->second;
    auto c = std::find(r.clients.begin(), r.clients.end(), client);
    if (c == r.clients.end())
        return -1;
    r.clients.erase(c);
    // Other clients remain, so the helper keeps running.
    if (!r.clients.empty())
        return -1;
    if (r.app) {
        remote_object_method_typed(r.app, gensym("quit"), 0, nullptr, nullptr);
        object_free(r.app);
    }
    // Dropping the record makes the next client of this key launch a new helper.
    s_registry.erase(it);
    return -1;
}

// Looks up with find so that asking creates no record. The pid may belong to a process that has
// since quit, as only zovprocessmanager_addclient checks that.
long zovprocessmanager_getpid(t_symbol *key)
{
    std::lock_guard<std::mutex> lock(s_registry_mutex);
    auto it = s_registry.find(key);
    return it == s_registry.end() ? 0 : it->second.pid;
}

}
