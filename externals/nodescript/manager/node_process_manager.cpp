// Launch, watch, relaunch. The watcher's callback runs on its own thread: it
// only clears the process fields and moves everything else to the main
// thread.
#include "node_process_manager.h"

#include "node_manager_paths.h"

#include "protocol/zovnode_method.h"

#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/console.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/packages.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/quittask.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysprocess.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <unistd.h>

// The package database lives in the application; a host without it (a test
// program of the engine alone) has no packages.
#pragma weak packages_getpackagepath
// So is the obtrusive error, which the application's console shows.
#pragma weak object_error_obtrusive

namespace {

// Compared with the quits counted before the current one: quits one to five each schedule a
// relaunch, the sixth finds 5 and gives up.
constexpr long k_restart_limit = 5;
constexpr const char *k_package = "Node for Zov";

// The t_object must stay the first member, because the public functions cast between t_object
// pointers and this struct.
struct node_process_manager {
    t_object ob;
    t_symbol *executable;
    t_symbol *script;
    t_symbol *socketpath;
    // Held by didquit while it takes the watcher, clears the pid and counts the quit. It is a
    // pointer because object_alloc runs no C++ constructors; manager_new creates it and
    // manager_free deletes it.
    std::mutex *lock;
    t_sysprocesswatcher *watcher;
    // 0 means no process. Go through load_pid and store_pid, since the watcher's thread writes it
    // while others may read.
    int32_t pid;
    // Quits since the count was last reset. A successful launch does not reset it; only giving up
    // in didquit does.
    long restarts;
    long running;
};

t_class *s_class = nullptr;
t_object *s_instance = nullptr;


int32_t load_pid(node_process_manager *x)
{
    return std::atomic_ref<int32_t>(x->pid).load();
}

void store_pid(node_process_manager *x, int32_t pid)
{
    std::atomic_ref<int32_t>(x->pid).store(pid);
}

// An error the console brings to the front, where it can.
void obtrusive(const char *text)
{
    // A weak function that the host lacks has a null address, so this test picks the plain error
    // there.
    if (object_error_obtrusive)
        object_error_obtrusive(nullptr, "%s", text);
    else
        error("%s", text);
}

t_object *application()
{
    // The application object is found through the symbol it is bound to; the class name check
    // turns away a binding that is not a usable object.
    t_object *app = static_cast<t_object *>(gensym("zov")->s_thing);
    return app && object_classname(app) ? app : nullptr;
}

std::string preference(const char *name)
{
    t_object *app = application();
    t_symbol *s = app ? object_attr_getsym(app, gensym(name)) : nullptr;
    return s && s->s_name ? s->s_name : "";
}

long preference_long(const char *name)
{
    t_object *app = application();
    return app ? static_cast<long>(object_attr_getlong(app, gensym(name))) : 0;
}

// The package file's native path; empty (and the reason posted) when it
// cannot be found.
std::string package_file(const char *relative, const char *missing)
{
    // The null test must come before the call, as the function is weak; a host without it takes
    // the same path as a missing package.
    const short folder = packages_getpackagepath ? packages_getpackagepath(k_package) : 0;
    if (!folder) {
        obtrusive("Node for Zov cannot find its own package...");
        return {};
    }
    char absolute[MAX_PATH_CHARS];
    char native[MAX_PATH_CHARS];
    if (path_toabsolutesystempath(folder, relative, absolute) != 0 ||
        path_nameconform(absolute, native, pathstyle_native, pathform_boot) != 0) {
        obtrusive(missing);
        return {};
    }
    return native;
}

// The preference when set and not empty, else the package's file; a failed
// lookup keeps what was stored.
void resolve(t_symbol *&stored, const char *pref, const char *relative, const char *missing, const char *failure)
{
    std::string path = preference(pref);
    if (path.empty())
        path = package_file(relative, missing);
    // Returning without a store means a relaunch goes on with the path of the previous launch. On
    // a first launch the symbol stays null, which launch turns into an empty string.
    if (path.empty()) {
        obtrusive(failure);
        return;
    }
    stored = gensym(path.c_str());
}

std::string appsupport_folder()
{
    t_object *app = application();
    if (!app)
        return {};
    const short folder = static_cast<short>(reinterpret_cast<long>(object_method(app, gensym("appsupport_path"))));
    char absolute[MAX_PATH_CHARS];
    if (!folder || path_toabsolutesystempath(folder, "", absolute) != 0)
        return {};
    return absolute;
}

void didquit(node_process_manager *x);

// Overwrites the pid and watcher without releasing old ones, so call it only when both are clear:
// from the constructor, or after stop_process as the reboot does. Each early return leaves them
// clear, so the object then reports no running process.
void launch(node_process_manager *x)
{
    resolve(x->executable, "n4z_external_node_binary", "source/bin/osx/node/node",
            "Node for Zov package is missing a node executable", "Node for Zov: Cannot find bundled node executable");
    resolve(x->script, "n4z_process_manager_path", "source/index.js",
            "Node for Zov package is missing the process manager script",
            "Node for Zov: Cannot find bundled node process manager script");
    const std::string folder = node_manager_socket_folder(std::getenv("TMPDIR"));
    // Every launch gets a fresh path, so clients must ask for the socket path again after a reboot
    // instead of keeping the old one.
    const std::string socket = node_manager_socket_path(folder, "_pm");
    if (socket.empty())
        return; // nothing could ever reach the runtime
    x->socketpath = gensym(socket.c_str());

    node_manager_launch_settings s;
    s.script = x->script ? x->script->s_name : "";
    s.socket = socket;
    s.appdir = appsupport_folder();
    s.ppid = sysprocess_getcurrentid();
    s.log = preference_long("n4z_debug_log_enabled") != 0;
    s.log_folder = preference("n4z_debug_log_folder");
    s.log_name = preference("n4z_debug_log_name");
    t_object *app = application();
    s.environment = node_manager_environment(app && object_attr_getlong(app, gensym("islib")),
                                             app && object_attr_getlong(app, gensym("isruntime")));
    // Creates the log's parent folder first; a failure here is ignored and does not hold up the
    // launch.
    if (s.log) {
        std::error_code ignored;
        std::filesystem::create_directories(
            std::filesystem::path(node_manager_log_path(s, std::getenv("HOME"))).parent_path(), ignored);
    }
    const std::string args = node_manager_arguments(s, std::getenv("HOME"));
    const int32_t pid = sysprocess_launch_withflags(x->executable ? x->executable->s_name : "", args.c_str(), 1);
    if (pid <= 0) {
        error("Node for Zov: unable to launch process manager");
        return;
    }
    // Catches a process that dies at once. No pid or watcher is stored yet, so this failure
    // neither counts as a quit nor schedules a relaunch.
    if (!sysprocess_isrunning(pid)) {
        error("Node for Zov: process manager not running, may have crashed");
        return;
    }
    // The pid is stored before the watcher exists, because didquit may run on another thread as
    // soon as it does; the other order could put a dead pid back over its 0.
    store_pid(x, pid);
    x->watcher = sysprocesswatcher_new(pid, zovnode_method(didquit), x);
    x->running = 1;
    // Sent last, so a listener that reacts to it already finds the new socket path and pid.
    object_notify(x, gensym("running"), nullptr);
}

void stop_process(node_process_manager *x)
{
    // The watcher goes before the kill, so that a deliberate stop does not reach didquit, which
    // would count it and schedule a relaunch.
    if (x->watcher) {
        sysprocesswatcher_free(x->watcher);
        x->watcher = nullptr;
    }
    const int32_t pid = load_pid(x);
    if (pid && sysprocess_isrunning(pid))
        sysprocess_kill(pid);
    store_pid(x, 0);
}

// Runs from the main thread's queue, because didquit is called by this very watcher and must not
// free it from inside its own callback. The pointer travels as an object atom.
void free_watcher_later(node_process_manager *, t_symbol *, short argc, t_atom *argv)
{
    if (argc == 1)
        sysprocesswatcher_free(static_cast<t_sysprocesswatcher *>(atom_getobj(argv)));
}

void reboot_later(node_process_manager *x, t_symbol *, short, t_atom *)
{
    node_process_manager_reboot(&x->ob);
}

void didquit(node_process_manager *x)
{
    t_sysprocesswatcher *watcher = nullptr;
    long before = 0;
    {
        // Taking the pointer and clearing the field under one lock hands ownership to the deferred
        // free; a later stop_process finds null and cannot free the watcher a second time.
        std::lock_guard<std::mutex> hold(*x->lock);
        watcher = x->watcher;
        x->watcher = nullptr;
        store_pid(x, 0);
        before = x->restarts++;
    }
    if (watcher) {
        t_atom a;
        atom_setobj(&a, watcher);
        // Queued before the reboot below, so the old watcher is released before a new one is made.
        defer_low(x, zovnode_method(free_watcher_later), nullptr, 1, &a);
    }
    // Posted for the first quit of a series only; the relaunches after it give just the warning.
    if (before == 0)
        error("Node for Zov process manager quit. Please restart any running node scripts.");
    if (before >= k_restart_limit) {
        {
            // Starting again from 0 gives a manual reboot the full five relaunches.
            std::lock_guard<std::mutex> hold(*x->lock);
            x->restarts = 0;
        }
        error("Node for Zov process manager quit after %ld restarts. Send a nodejs.script object the message (script "
              "reboot) to manually restart.",
              k_restart_limit);
        return;
    }
    object_warn(nullptr, "Node for Zov process manager quit, will restart");
    defer_low(x, zovnode_method(reboot_later), nullptr, 0, nullptr);
}

// Stops the child process when the application quits, without relying on the object being freed by
// then.
void quit_task(node_process_manager *x)
{
    stop_process(x);
}

// Reacts only to attribute changes of the application object, whose attribute arrives in data.
// These preferences are read nowhere but in launch, so a change takes effect only through a
// reboot. Symbols are unique per name, which makes comparing pointers enough.
void notify(node_process_manager *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    if (msg != gensym("attr_modified") || sender != application() || !data)
        return;
    t_symbol *name = static_cast<t_symbol *>(object_method(data, gensym("getname")));
    static const char *const watched[] = {"n4z_external_node_binary", "n4z_process_manager_path",
                                          "n4z_debug_log_enabled", "n4z_debug_log_folder", "n4z_debug_log_name"};
    for (const char *w : watched) {
        if (name == gensym(w)) {
            node_process_manager_reboot(&x->ob);
            return;
        }
    }
}

void *manager_new()
{
    auto *x = static_cast<node_process_manager *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    // The lock must exist before launch, since didquit can use it as soon as a watcher is running.
    x->lock = new std::mutex();
    // Gives socketpath a valid symbol even when launch returns before choosing a path.
    x->socketpath = gensym("");
    const std::string folder = node_manager_socket_folder(std::getenv("TMPDIR"));
    std::error_code failed;
    std::filesystem::create_directories(folder, failed);
    if (failed)
        object_warn(nullptr, "Could not create temporary directory for Node for Zov sockets");
    if (t_object *app = application())
        object_attach_byptr(x, app);
    launch(x);
    quittask_install(zovnode_method(quit_task), x);
    return x;
}

// The quit task is removed first so it cannot run on a freed object. The lock goes last, after the
// watcher whose callback uses it.
void manager_free(node_process_manager *x)
{
    quittask_remove2(zovnode_method(quit_task), x);
    stop_process(x);
    delete x->lock;
}

} // namespace

// Registers the class and creates its one instance, whose constructor launches the process at
// once. Later calls return early because s_class is set.
void node_process_manager_initclass()
{
    if (s_class)
        return;
    t_class *c = class_new("node_process_manager", zovnode_method(manager_new), zovnode_method(manager_free),
                           sizeof(node_process_manager), nullptr, 0);
    class_addmethod(c, zovnode_method(node_process_manager_isrunning), "isrunning", ATOM_PRIVATE, 0);
    class_addmethod(c, zovnode_method(node_process_manager_socketpath), "socketpath", ATOM_PRIVATE, 0);
    class_addmethod(c, zovnode_method(node_process_manager_reboot), "reboot", ATOM_PRIVATE, 0);
    class_addmethod(c, zovnode_method(notify), "notify", ATOM_PRIVATE, 0);
    class_addattr(c, attr_offset_new("running", gensym("long"), ATTR_FLAG_NO_USER_GET | ATTR_FLAG_NO_USER_SET, nullptr, nullptr,
                                     offsetof(node_process_manager, running)));
    class_register(gensym("nobox"), c);
    s_class = c;
    t_symbol *name = gensym("node_process_manager");
    s_instance = static_cast<t_object *>(object_new(gensym("nobox"), name));
    if (!s_instance)
        return;
    name->s_thing = s_instance;
    object_register(gensym("nobox"), name, s_instance);
}

// Checks the binding against s_instance, so another object bound to the same name yields null.
t_object *node_process_manager_singleton()
{
    t_object *x = static_cast<t_object *>(gensym("node_process_manager")->s_thing);
    return x == s_instance ? x : nullptr;
}

void node_process_manager_release()
{
    if (!s_instance)
        return;
    // Unbound before the free, so a lookup during teardown gets null instead of a dying object.
    gensym("node_process_manager")->s_thing = nullptr;
    object_free(s_instance);
    s_instance = nullptr;
}

// Callers pass what they found bound, which may be nothing.
long node_process_manager_isrunning(t_object *x)
{
    if (!x)
        return 0;
    const int32_t pid = load_pid(reinterpret_cast<node_process_manager *>(x));
    // Asks the system as well, because a process can be gone before didquit has cleared its pid.
    return pid && sysprocess_isrunning(pid) ? 1 : 0;
}

t_symbol *node_process_manager_socketpath(t_object *x)
{
    if (!x)
        return gensym("");
    return reinterpret_cast<node_process_manager *>(x)->socketpath;
}

// Also serves as a first start when an earlier launch failed, since stop_process does nothing
// harmful without a process. It leaves the restart count alone.
void node_process_manager_reboot(t_object *ob)
{
    if (!ob)
        return;
    auto *x = reinterpret_cast<node_process_manager *>(ob);
    stop_process(x);
    launch(x);
}

// Returns the stored value without asking the system; 0 means no process is recorded.
long node_process_manager_pid(t_object *x)
{
    if (!x)
        return 0;
    return load_pid(reinterpret_cast<node_process_manager *>(x));
}
