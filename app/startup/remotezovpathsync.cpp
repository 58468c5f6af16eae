// Keeps the search paths of the application and its helper server in step:
// an instance forwards each change of the local search path's top-level
// entries to its partner in the other process, and applies the changes
// the partner sends.
#include "app/startup/remotezovpathsync.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/logging.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/registration.h"
#include "zov/remote.h"
#include "zov/symbol.h"
#include "zov/systhread.h"

#include <atomic>
#include <vector>

// An instance is one end of a link. It has its own registered name, and it reaches its partner
// through a server number and the partner's name.
struct t_remotezovpathsync {
    // Must stay the first member, since the object system's pointer to the instance is also used
    // as a pointer to this struct.
    t_object ob;
    t_symbol *localobjid;
    // Null when the creator gave only a server number. Such an instance applies changes sent to it
    // but forwards none.
    t_symbol *remoteobjid;
    // Found on the first forward and kept until the instance is freed, which also frees this
    // object.
    t_object *remoteObject;
    // 1 while a change from the partner is being applied, otherwise 0. Read and write it through
    // applying(), because forwarding may look at it from another thread.
    t_atom_long applyingRemoteChange;
    t_atom_long serverId;
    t_remotezovpathsync *next;
};

namespace {

t_class *s_class = nullptr;
t_symbol *s_addpath = nullptr;
t_symbol *s_removepath = nullptr;
t_symbol *s_instances = nullptr; // its thing is the head of the instance list
// Guards the instance list: instances are made and freed on the threads
// of the remote-object layer.
t_critical s_list_lock = nullptr;

// Returns a reference to the symbol's s_thing slot, so callers can replace the head as well as
// read it. s_instances must be set first, which the class set-up does.
t_remotezovpathsync *&head()
{
    return reinterpret_cast<t_remotezovpathsync *&>(s_instances->s_thing);
}

std::atomic_ref<t_atom_long> applying(t_remotezovpathsync *x)
{
    return std::atomic_ref<t_atom_long>(x->applyingRemoteChange);
}

// The names of the instances, in list order. A name outlives its instance,
// so the walk finds each one again through the registry and skips those
// freed meanwhile.
std::vector<t_symbol *> instance_names()
{
    std::vector<t_symbol *> names;
    // The lock covers just the copying of the names. Messages to partners go out later without it,
    // so a slow partner does not block the making or freeing of instances.
    critical_enter(s_list_lock);
    for (t_remotezovpathsync *x = head(); x; x = x->next)
        names.push_back(x->localobjid);
    critical_exit(s_list_lock);
    return names;
}

// Looks the partner up when it is first needed. If the server has no address yet or the lookup
// gives null, nothing is stored and the next change tries again.
t_object *remote_partner(t_remotezovpathsync *x)
{
    if (!x->remoteObject && x->remoteobjid) {
        t_symbol *url = zovserver_getremoteurl(static_cast<long>(x->serverId));
        x->remoteObject = url ? remote_object_get(url->s_name, x->remoteobjid) : nullptr;
        if (x->remoteObject)
            zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE,
                          "remotezovpathsync_getremoteobject: got remote object %p for url %s",
                          static_cast<void *>(x->remoteObject), url->s_name);
    }
    return x->remoteObject;
}

// Sends the folder as a full path name, because the receiving side adds and removes by name. With
// no partner, or a path that has no name, the change is dropped silently.
void forward_one(t_remotezovpathsync *x, t_symbol *selector, short path, t_atom_long flags)
{
    t_object *partner = remote_partner(x);
    char name[MAX_PATH_CHARS];
    if (!partner || path_topathname(path, "", name) != 0)
        return;
    // The layout is the one addpath reads: the folder name, then the recursive flag. removepath
    // takes the same pair and ignores the second atom.
    t_atom argv[2];
    atom_setsym(argv, gensym(name));
    atom_setlong(argv + 1, flags);
    t_atom rv;
    remote_object_method_typed(partner, selector, 2, argv, &rv);
}

// Every partner hears of the change but the one whose own change is being
// applied here.
void forward_all(t_symbol *selector, short path, t_atom_long flags)
{
    for (t_symbol *name : instance_names()) {
        auto *x = static_cast<t_remotezovpathsync *>(object_findregistered_retain(_sym_nobox, name));
        if (!x)
            continue;
        // The flag belongs to one instance. With instances A and B, a change from A's partner sets
        // A's flag alone, so A is skipped while B still passes the change on.
        if (!applying(x).load())
            forward_one(x, selector, path, flags);
        // Balances the retain made by the registry lookup, which holds the instance while its
        // message is sent.
        object_release(&x->ob);
    }
}

// The receiver is not used: one call reaches the partners of all listed instances. Both values
// arrive in pointer-sized arguments and are cast back to numbers.
void remotezovpathsync_notifypathadded(t_remotezovpathsync *, void *path, void *flags)
{
    forward_all(s_addpath, static_cast<short>(reinterpret_cast<t_ptr_int>(path)), reinterpret_cast<t_ptr_int>(flags));
}

// Has to run while the path can still be turned into a name, since forward_one drops a path
// without one.
void remotezovpathsync_notifypathwillberemoved(t_remotezovpathsync *, void *path)
{
    forward_all(s_removepath, static_cast<short>(reinterpret_cast<t_ptr_int>(path)), 0);
}

// The table's notification of the change comes back while it is applied:
// the flag keeps it from going back to the process that made it.
void add_one(t_remotezovpathsync *x, t_symbol *folder, t_atom_long recursive)
{
    applying(x).store(1);
    path_addnamed(1, folder->s_name, static_cast<short>(recursive), 0);
    applying(x).store(0);
}

// Takes a folder name and an optional recursive flag, which counts as 0 when absent. Returns -1
// without arguments.
t_zov_err remotezovpathsync_addpath(t_remotezovpathsync *x, t_symbol *, long argc, t_atom *argv, t_atom *)
{
    if (argc < 1 || !argv)
        return -1;
    add_one(x, atom_getsym(argv), argc > 1 ? atom_getlong(argv + 1) : 0);
    return 0;
}

t_zov_err remotezovpathsync_removepath(t_remotezovpathsync *x, t_symbol *, long argc, t_atom *argv, t_atom *)
{
    if (argc < 1 || !argv)
        return -1;
    // Raised around the removal for the same reason as in add_one: the removal notice must not go
    // back to the partner that asked for it.
    applying(x).store(1);
    path_removenamed(1, atom_getsym(argv)->s_name);
    applying(x).store(0);
    return 0;
}

// Answers with one flat array of folder name and recursive flag in turn, the layout addpaths
// accepts. Two top-level folders give four atoms.
t_zov_err remotezovpathsync_getallpaths(t_remotezovpathsync *, t_symbol *, long, t_atom *, t_atom *rv)
{
    t_atomarray *pairs = nullptr;
    for (t_pathlink *l = path_searchlist; l; l = l->l_next) {
        char name[MAX_PATH_CHARS];
        // An entry whose root is another path lies below a top-level folder and is left out, as
        // are entries without a name.
        if (l->l_root != l->l_path || path_topathname(l->l_path, "", name) != 0)
            continue;
        // Made at the first match, so with no top-level folder the result atom stays untouched.
        if (!pairs)
            pairs = atomarray_new(0, nullptr);
        t_atom a;
        atom_setsym(&a, gensym(name));
        atomarray_appendatom(pairs, &a);
        atom_setlong(&a, l->l_recursive);
        atomarray_appendatom(pairs, &a);
    }
    if (pairs && rv)
        atom_setobj(rv, pairs);
    return 0;
}

t_zov_err remotezovpathsync_addpaths(t_remotezovpathsync *x, t_symbol *, long argc, t_atom *argv, t_atom *)
{
    // Reads whole pairs and ignores an odd atom at the end: with five atoms, i takes 0 and 2, and
    // the fifth is not used.
    for (long i = 0; argv && i + 1 < argc; i += 2)
        add_one(x, atom_getsym(argv + i), atom_getlong(argv + i + 1));
    return 0;
}

// Arguments are the server number, which must be an integer, and optionally the partner's
// registered name.
void *remotezovpathsync_new(t_symbol *, long argc, t_atom *argv)
{
    if (argc < 1 || !argv || atom_gettype(argv) != ATOM_LONG) {
        zovlogger_log(nullptr, ZOVLOG_LEVEL_ERROR, "remotezovpathsync: needs at least one long arg!");
        return nullptr;
    }
    auto *x = static_cast<t_remotezovpathsync *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->serverId = atom_getlong(argv);
    x->remoteobjid = argc > 1 ? atom_getsym(argv + 1) : nullptr;
    x->remoteObject = nullptr;
    x->applyingRemoteChange = 0;
    x->next = nullptr;
    x->localobjid = symbol_unique();
    x->localobjid->s_thing = &x->ob;
    object_register(_sym_nobox, x->localobjid, x);
    // The instance joins the list last, with its fields set and its name registered, so a walk on
    // another thread finds it complete.
    critical_enter(s_list_lock);
    // Walking the address of each link makes the empty list no special case: tail then still
    // points at the head, and the store below sets it.
    t_remotezovpathsync **tail = &head();
    while (*tail)
        tail = &(*tail)->next;
    *tail = x;
    critical_exit(s_list_lock);
    return x;
}

void remotezovpathsync_free(t_remotezovpathsync *x)
{
    // Unlinked before anything else is torn down, so later walks no longer collect its name.
    critical_enter(s_list_lock);
    for (t_remotezovpathsync **p = &head(); *p; p = &(*p)->next) {
        if (*p == x) {
            *p = x->next;
            break;
        }
    }
    critical_exit(s_list_lock);
    // Cleared only if the symbol still points to this instance, so a later binding of the name is
    // left alone.
    if (x->localobjid->s_thing == &x->ob)
        x->localobjid->s_thing = nullptr;
    if (x->remoteObject)
        object_free(x->remoteObject);
}

} // namespace

extern "C" {

void remotezovpathsync_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("remotezovpathsync", fn_cast<method>(remotezovpathsync_new),
                           fn_cast<method>(remotezovpathsync_free), sizeof(t_remotezovpathsync), nullptr,
                           ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(remotezovpathsync_notifypathadded), "notifypathadded", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(remotezovpathsync_notifypathwillberemoved), "notifypathwillberemoved",
                    ATOM_PRIVATE, 0);
    // These names must match the selectors stored below, which forward_one sends to the partner's
    // object.
    class_addmethod(c, fn_cast<method>(remotezovpathsync_addpath), "addpath", ATOM_VARARGS_RESULT, 0);
    class_addmethod(c, fn_cast<method>(remotezovpathsync_removepath), "removepath", ATOM_VARARGS_RESULT, 0);
    class_addmethod(c, fn_cast<method>(remotezovpathsync_getallpaths), "getallpaths", ATOM_VARARGS_RESULT, 0);
    class_addmethod(c, fn_cast<method>(remotezovpathsync_addpaths), "addpaths", ATOM_VARARGS_RESULT, 0);
    class_addattr(c, attr_offset_new("localobjid", _sym_symbol, 0, nullptr, nullptr,
                                     offsetof(t_remotezovpathsync, localobjid)));
    class_addattr(c, attr_offset_new("remoteobjid", _sym_symbol, 0, nullptr, nullptr,
                                     offsetof(t_remotezovpathsync, remoteobjid)));
    // The symbols and the lock must exist before the class is registered, because making an
    // instance uses both the list head and the lock.
    s_addpath = gensym("addpath");
    s_removepath = gensym("removepath");
    s_instances = gensym("##remotezovpathsync_instance##");
    critical_new(&s_list_lock);
    s_class = c;
    class_register(_sym_nobox, c);
}

}
