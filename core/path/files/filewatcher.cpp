// File watchers over the platform's folder-change subscriptions: changes
// move a clock one second ahead; when it fires, a file's date is compared
// and the owner hears "filechanged". Managers share one watcher among the
// clients of a file.
#include "zov/filewatcher.h"

#include "core/object/messages/dispatch.h"
#include "core/path/paths/pathobject.h"
#include "platform/bundle/bundle.h"
#include "platform/folderwatch/folderwatch.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/clock.h"
#include "zov/logging.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/quittask.h"
#include "zov/scheduler.h"
#include "zov/symbol.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The constructors and methods cast between t_object and these structs, so ob must stay the first
// member here and in the client and manager.
struct t_filewatcher {
    t_object ob;
    t_object *owner;
    short path;
    char name[2048];
    t_atom_long moddate; // whole seconds since 1904
    t_clock *clock;
    // Set only when the fallback subscription is in use; with the bundle's class, eventwatcher is
    // set instead.
    platform_foldersub *sub;
    t_object *eventwatcher;
    char started;
};

struct t_filewatchermanager;

struct t_filewatcherclient {
    t_object ob;
    t_filewatchermanager *manager;
    t_object *owner;
    // Nonzero while this client is the source of a notification, so that it doesn't hear its own
    // change.
    char suppress;
};

struct t_filewatchermanager {
    t_object ob;
    t_symbol *key;
    t_object *watcher;
    std::vector<t_filewatcherclient *> *clients;
    std::vector<t_filewatcherclient *> *pending; // only while notifying
    char started;
};

t_class *s_watcher_class = nullptr;
t_class *s_manager_class = nullptr;
t_class *s_client_class = nullptr;
std::map<t_symbol *, t_filewatchermanager *> *s_managers = nullptr;
bool s_bundle_looked_for = false;
bool s_bundle_unavailable = false;
bool s_quit_installed = false;

void watcher_update(t_filewatcher *x);
void manager_filechanged(t_filewatchermanager *m);
void client_filechanged(t_filewatcherclient *c);
void manager_free(t_filewatchermanager *m);

void initclasses()
{
    if (s_watcher_class)
        return;
    t_symbol *nobox = gensym("nobox");
    s_watcher_class = class_new("filewatcher", nullptr, fn_cast<method>(filewatcher_free), sizeof(t_filewatcher),
                                nullptr, 0);
    class_addmethod(s_watcher_class, fn_cast<method>(filewatcher_start), "start", 0);
    class_addmethod(s_watcher_class, fn_cast<method>(filewatcher_stop), "stop", 0);
    class_addattr(s_watcher_class, attr_offset_new("moddate", gensym("atom_long"), 0, nullptr, nullptr,
                                                   offsetof(t_filewatcher, moddate)));
    class_addattr(s_watcher_class,
                  attr_offset_new("started", gensym("char"), 514, nullptr, nullptr, offsetof(t_filewatcher, started)));
    class_addattr(s_watcher_class,
                  attr_offset_new("path", gensym("filepath"), 514, nullptr, nullptr, offsetof(t_filewatcher, path)));
    class_register(nobox, s_watcher_class);
    s_manager_class = class_new("filewatchermanager", nullptr, fn_cast<method>(manager_free),
                                sizeof(t_filewatchermanager), nullptr, 0);
    // A manager is the owner of its watcher, so the watcher's message arrives here; the name and
    // path sent with it are not read.
    class_addmethod(s_manager_class, fn_cast<method>(manager_filechanged), "filechanged", ATOM_VARARGS, 0);
    class_register(nobox, s_manager_class);
    s_client_class = class_new("filewatcherclient", nullptr, fn_cast<method>(filewatcherclient_free),
                               sizeof(t_filewatcherclient), nullptr, 0);
    class_addmethod(s_client_class, fn_cast<method>(client_filechanged), "filechanged", 0);
    class_addmethod(s_client_class, fn_cast<method>(filewatcherclient_start), "start", 0);
    class_addmethod(s_client_class, fn_cast<method>(filewatcherclient_stop), "stop", 0);
    class_addmethod(s_client_class, fn_cast<method>(filewatcherclient_notifyotherclients), "notifyotherclients", 0);
    class_addmethod(s_client_class, fn_cast<method>(filewatcherclient_matchkeyforpath), "matchkeyforpath",
                    ATOM_VARARGS, 0);
    class_register(nobox, s_client_class);
    s_managers = new std::map<t_symbol *, t_filewatchermanager *>;
}

// The event-stream bundle is looked for once; without it the platform's
// folder subscriptions serve.
void look_for_bundle()
{
    if (s_bundle_looked_for)
        return;
    s_bundle_looked_for = true;
    char support[MAX_PATH_CHARS];
    std::string bundle;
    if (path_toabsolutesystempath(path_getsupportpath(), nullptr, support) == 0)
        bundle = std::string(support) + "/extensions/zov/fseventwatcher.zvo";
    platform_fileref ref;
    if (bundle.empty() || bundle.size() >= MAX_PATH_CHARS || platform_files_ref(bundle.c_str(), true, &ref)) {
        s_bundle_unavailable = true;
        return;
    }
    // A bundle that cannot be opened, or lacks its set-up, is not marked:
    // watchers then fail to make its class and fall back on their own.
    platform_bundle *b = platform_bundle_create(bundle);
    if (!b)
        return;
    std::string why;
    if (platform_bundle_load(b, &why)) {
        if (auto init = reinterpret_cast<long (*)(void)>(platform_bundle_function(b, "fseventwatcher_initclass")))
            s_bundle_unavailable = init() != 0;
    }
    platform_bundle_release(b);
}

// The reader thread, under the subscription mutex: moves the clock only.
void changed(void *context)
{
    // Each change sets the clock anew, so a burst is told once: changes at 0, 300 and 900 ms fire
    // it at 1900 ms. Comparing dates and calling handlers are left to the clock's callback.
    clock_fdelay(static_cast<t_filewatcher *>(context)->clock, 1000);
}

void quit_folderwatch(void *)
{
    platform_folderwatch_shutdown();
}

void watcher_update(t_filewatcher *x)
{
    if (x->path > 0)
        return;
    if (x->name[0]) {
        uint64_t date = 0;
        // A date that can't be read counts as a change, so the owner also hears when the file has
        // gone. A readable date equal to the stored one ends it here: the change was elsewhere in
        // the folder or left the date alone.
        if (path_getfilemoddate(x->name, x->path, &date) == 0 && static_cast<t_atom_long>(date) == x->moddate)
            return;
        x->moddate = static_cast<t_atom_long>(date);
    } else {
        x->moddate = 0;
    }
    // This has to stay the last step: a manager left without clients frees itself while it handles
    // the message, and this watcher with it. The path is widened to pointer size for the untyped
    // call.
    object_method(x->owner, gensym("filechanged"), x->name, reinterpret_cast<void *>(t_ptr_int{x->path}));
}

// Path -3 and name a.txt give the key -3-a.txt; a null name gives -3-, the same as an empty one.
t_symbol *make_key(short path, const char *name)
{
    char key[768];
    std::snprintf(key, sizeof key, "%ld-%s", static_cast<long>(path), name ? name : "");
    return gensym(key);
}

// Also runs on a manager whose watcher couldn't be made and which never got into the map, hence
// the tests for the watcher and for the entry being its own.
void manager_free(t_filewatchermanager *m)
{
    delete m->clients;
    m->clients = nullptr;
    if (m->watcher) {
        object_free(m->watcher);
        m->watcher = nullptr;
    }
    if (s_managers && m->key) {
        auto it = s_managers->find(m->key);
        if (it != s_managers->end() && it->second == m)
            s_managers->erase(it);
    }
}

// Compares addresses only and never looks into the client, so it can be asked about one that is
// already freed. A null list holds nobody.
bool listed(const std::vector<t_filewatcherclient *> *v, t_filewatcherclient *c)
{
    return v && std::find(v->begin(), v->end(), c) != v->end();
}

// Say A's handler frees B and makes C. B has left clients and is skipped; C waits in pending,
// joins clients after the loop and doesn't hear this change. The wait also matters if C gets B's
// old address, as it would otherwise pass for B.
void manager_filechanged(t_filewatchermanager *m)
{
    if (m->pending)
        return; // a client's notification re-entered: that change is being told already
    m->pending = new std::vector<t_filewatcherclient *>;
    std::vector<t_filewatcherclient *> told = *m->clients;
    for (t_filewatcherclient *c : told)
        if (listed(m->clients, c)) // not freed by an earlier client's handler
            object_method(c, gensym("filechanged"));
    m->clients->insert(m->clients->end(), m->pending->begin(), m->pending->end());
    delete m->pending;
    m->pending = nullptr;
    // While pending is set a freed client leaves the manager alone, so the loop can finish; a
    // manager left without clients is freed here instead.
    if (m->clients->empty())
        object_free(m);
}

void client_filechanged(t_filewatcherclient *c)
{
    if (!c->suppress && c->owner)
        object_method(c->owner, gensym("filechanged"));
}

} // namespace

extern "C" {

t_object *filewatcher_new(t_object *owner, short path, const char *name)
{
    initclasses();
    auto *x = static_cast<t_filewatcher *>(object_alloc(s_watcher_class));
    if (!x)
        return nullptr;
    // A name that is itself a folder is folded into the path: the folder's own number replaces
    // path and the name becomes empty, so the watcher treats it as a folder without a file.
    if (name && *name && path_namesfolder(path, name, 1)) {
        short sub = 0;
        if (path_getpath(path, name, &sub) || !sub) {
            zovlogger_log(nullptr, ZOVLOG_LEVEL_ERROR, "filewatcher_new: error in path_getpath(), fatal.\n");
            object_free(x);
            return nullptr;
        }
        path = sub;
        name = nullptr;
    }
    x->path = path;
    std::snprintf(x->name, sizeof x->name, "%s", name ? name : "");
    // Made here, before any start, because changed() sets the clock without testing it.
    x->clock = clock_new_withscheduler(x, fn_cast<method>(watcher_update), scheduler_fromobject(owner));
    x->owner = owner;
    look_for_bundle();
    return &x->ob;
}

// Returns 0 once started and -1 on refusal. A positive path is refused, and so is a file whose
// date can't be read; both are settled before the old subscription is stopped, so such a refusal
// leaves a running watcher as it was.
long filewatcher_start(t_object *o)
{
    auto *x = reinterpret_cast<t_filewatcher *>(o);
    if (!x || x->path > 0)
        return -1;
    uint64_t date = 0;
    if (x->name[0] && path_getfilemoddate(x->name, x->path, &date))
        return -1;
    x->moddate = static_cast<t_atom_long>(date);
    if (x->started)
        filewatcher_stop(o);
    if (!s_bundle_unavailable) {
        x->eventwatcher = static_cast<t_object *>(object_new(gensym("nobox"), gensym("fseventwatcher")));
        if (x->eventwatcher) {
            object_method(x->eventwatcher, gensym("setcallback"), reinterpret_cast<void *>(changed), x);
            // The second argument is the name's first character, so it is nonzero with a file name
            // and 0 for a folder.
            object_method(x->eventwatcher, gensym("setpath"), reinterpret_cast<void *>(t_ptr_int{x->path}),
                          reinterpret_cast<void *>(t_ptr_int{x->name[0]}));
            x->started = 1;
            return 0;
        }
    }
    char posix[MAX_PATH_CHARS];
    // Without a name this is the folder's path, so the subscription covers the whole folder;
    // watcher_update sorts out by date whether the file itself changed.
    short err = path_toabsolutesystempath(x->path, nullptr, posix);
    if (err) {
        error("filewatcher: %s: can't reference file, error %d", x->name, err);
        return -1;
    }
    if (!s_quit_installed) {
        s_quit_installed = true;
        quittask_install(fn_cast<method>(quit_folderwatch), nullptr);
    }
    int e = 0;
    x->sub = platform_folderwatch_subscribe(posix, changed, x, &e);
    if (!x->sub)
        error("filewatcher: %s: can't subscribe to file, error %d", x->name[0] ? x->name : posix,
              platform_files_error(e));
    x->started = 1;
    return 0;
}

void filewatcher_stop(t_object *o)
{
    auto *x = reinterpret_cast<t_filewatcher *>(o);
    if (!x)
        return;
    if (x->eventwatcher) {
        object_free(x->eventwatcher);
        x->eventwatcher = nullptr;
    }
    // Once cancelled, the reader thread never reaches this watcher again.
    platform_folderwatch_cancel(x->sub);
    x->sub = nullptr;
    x->started = 0;
    // Unset last: with the event watcher and the subscription gone, nothing can set the clock
    // again after this.
    if (x->clock)
        clock_unset(x->clock);
}

void filewatcher_free(t_object *o)
{
    auto *x = reinterpret_cast<t_filewatcher *>(o);
    if (x->started)
        filewatcher_stop(o);
    if (x->clock) {
        object_free(x->clock);
        x->clock = nullptr;
    }
}

// Does nothing unless a function has been bound to the symbol; the object argument is unused.
void filewatcher_dump(t_object *, long value)
{
    if (auto fn = reinterpret_cast<void (*)(long)>(gensym("fseventstreams_dump")->s_thing))
        fn(value);
}

// Clients with the same path and name share a manager and so one watcher. The new client hears of
// no disk change until that watcher has been started, by itself or by another client.
t_object *filewatcherclient_new(t_object *owner, short path, const char *name)
{
    initclasses();
    t_symbol *key = make_key(path, name);
    t_filewatchermanager *m = nullptr;
    auto it = s_managers->find(key);
    if (it != s_managers->end()) {
        m = it->second;
    } else {
        m = static_cast<t_filewatchermanager *>(object_alloc(s_manager_class));
        if (!m)
            return nullptr;
        m->key = key;
        m->clients = new std::vector<t_filewatcherclient *>;
        m->watcher = filewatcher_new(&m->ob, path, name);
        if (!m->watcher) {
            object_free(m);
            return nullptr;
        }
        (*s_managers)[key] = m;
    }
    auto *c = static_cast<t_filewatcherclient *>(object_alloc(s_client_class));
    if (!c)
        return nullptr;
    c->manager = m;
    c->owner = owner;
    (m->pending ? m->pending : m->clients)->push_back(c);
    return &c->ob;
}

// Acts on the shared watcher: a second start stops it, reads the date anew and subscribes again
// for all clients. A stop likewise holds for all of them.
void filewatcherclient_start(t_object *o)
{
    auto *c = reinterpret_cast<t_filewatcherclient *>(o);
    if (c && c->manager) {
        filewatcher_start(c->manager->watcher);
        c->manager->started = 1;
    }
}

void filewatcherclient_stop(t_object *o)
{
    auto *c = reinterpret_cast<t_filewatcherclient *>(o);
    if (c && c->manager) {
        filewatcher_stop(c->manager->watcher);
        c->manager->started = 0;
    }
}

// Runs the manager's usual notification by hand, with this client muted for its length. Called
// from inside a notification it tells nobody, as manager_filechanged returns at once.
void filewatcherclient_notifyotherclients(t_object *o)
{
    auto *c = reinterpret_cast<t_filewatcherclient *>(o);
    if (!c || !c->manager)
        return;
    c->suppress = 1;
    t_filewatchermanager *m = c->manager;
    manager_filechanged(m);
    if (listed(m->clients, c) || listed(m->pending, c))
        c->suppress = 0;
}

// gensym gives equal strings the same symbol, so comparing pointers compares the path and name.
long filewatcherclient_matchkeyforpath(t_object *o, short path, const char *name)
{
    auto *c = reinterpret_cast<t_filewatcherclient *>(o);
    return c && c->manager && c->manager->key == make_key(path, name);
}

void filewatcherclient_free(t_object *o)
{
    auto *c = reinterpret_cast<t_filewatcherclient *>(o);
    t_filewatchermanager *m = c->manager;
    c->manager = nullptr;
    if (!m)
        return;
    // A client made during a notification is still in pending, so both lists are searched.
    for (auto *v : {m->clients, m->pending})
        if (v)
            v->erase(std::remove(v->begin(), v->end(), c), v->end());
    // The last client to go takes the manager along, except during a notification, when
    // manager_filechanged does it after its loop.
    if (m->clients->empty() && !m->pending)
        object_free(m);
}

}
