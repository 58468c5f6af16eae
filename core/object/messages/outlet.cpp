/*
 * Makes an object's outlets, keeps the list of connections of each and holds the last message
 * cached for it. Outlets hang in a list headed by a word in their owner; constructors differ in
 * where they insert and share one allocation step. outlet_add has outlet_docheck judge the target,
 * then stores the target's method in the connection, so a typed send finds it ready. Connection
 * changes hold the scheduler's critical mutex and leave replaced nodes readable for a send in
 * progress, while the cache has a lock of its own. Freeing an outlet drops held calls first, then
 * cords, its place in the list and its cache.
 */
#include "core/object/messages/outlet.h"

#include "core/object/messages/dispatch.h"
#include "core/object/messages/inlet.h"
#include "core/object/classes/legacy_class.h"
#include "core/object/messages/message_debug.h"
#include "core/object/instances/obex.h"
#include "core/object/messages/outlet_send.h"
#include "core/sched/timing/scheduler.h"
#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

extern "C" {
t_class *s_outlet_class = nullptr;
std::atomic<long> g_outlet_cache{0};
extern std::atomic<long> g_outlet_cache_direct ZOV_DIRECT_ALIAS(g_outlet_cache);
}

namespace {

// Filled by c_install and needed by c_newobject, so c_outlet() must succeed before an outlet is
// allocated.
messlist *s_outlet_messlist = nullptr;

// Guards every outlet's cache; the listener is told after it is released.
std::mutex s_outlet_lock;

const char *name_of(t_symbol *s)
{
    // Gives the message texts a printable string even for a null symbol.
    return s && s->s_name ? s->s_name : "";
}

t_symbol *sym(const char *text)
{
    return gensym(text);
}

// The head word of the owner's outlet list; null for owners that keep
// none (null, compact, or not valid).
_outlet **outlet_head(void *owner)
{
    if (!object_valid(owner))
        return nullptr;
    t_class *c = object_class(owner);
    // Compact objects lack the o_outlet word, so reading it there would touch foreign memory.
    if (!c || c->c_small)
        return nullptr;
    return reinterpret_cast<_outlet **>(&static_cast<t_object *>(owner)->o_outlet);
}

t_class *c_outlet()
{
    if (s_outlet_class)
        return s_outlet_class;
    // The legacy calls build one class between c_setup and c_install; the handlers added in
    // between belong to it.
    c_setup(nullptr, nullptr, 0, nullptr);
    c_new(sym("outlet"), fn_cast<method>(outlet_free), sizeof(t_outlet), 1, 0);
    addbang(fn_cast<method>(outlet_bang));
    addint(fn_cast<method>(outlet_int));
    addfloat(fn_cast<method>(outlet_float));
    addmess(fn_cast<method>(outlet_list), "list", ATOM_VARARGS, 0);
    addmess(fn_cast<method>(outlet_anything), "anything", ATOM_VARARGS, 0);
    addmess(fn_cast<method>(outlet_setexact), "setexact", ATOM_PRIVATE, 0);
    addmess(fn_cast<method>(outlet_getexact), "getexact", ATOM_PRIVATE, 0);
    outlet_send_prepare();
    s_outlet_class = c_install(&s_outlet_messlist);
    return s_outlet_class;
}

// A cleared outlet standing in no list.
t_outlet *outlet_make(void *owner, t_symbol *type)
{
    // A null owner is allowed and gives an outlet in no list, but a non-null owner that is not
    // valid is refused.
    if (owner && !object_valid(owner))
        return nullptr;
    if (!c_outlet())
        return nullptr;
    auto *x = static_cast<t_outlet *>(c_newobject(s_outlet_messlist));
    if (!x)
        return nullptr;
    x->o_owner = static_cast<t_object *>(owner);
    x->o_type = type;
    // An owner's class is fixed for its life; an outlet without an owner
    // reads flags that are always clear.
    static const t_ptr_uint no_flags = 0;
    t_class *c = owner ? object_class(owner) : nullptr;
    // A pointer to the class's flags and not a copy, so a flag changed later is seen through it.
    x->o_ownerclassflags = c ? &c->c_flags : &no_flags;
    return x;
}

// The critical mutex of the owner's scheduler, held for a whole connection
// change. Sends never lock: they rely on every change being made under this
// mutex, which the scheduler also holds around the callbacks it runs.
class critical_region {
public:
    explicit critical_region(t_object *owner)
    {
        m_mutex = scheduler_get_timer_critical(owner ? scheduler_fromobject(owner) : nullptr);
        // Falls back to the mutex got for a null scheduler when the owner's scheduler gives none.
        // If that is null too, the region runs unlocked.
        if (!m_mutex)
            m_mutex = scheduler_get_timer_critical(nullptr);
        if (m_mutex)
            systhread_mutex_lock(m_mutex);
    }
    ~critical_region()
    {
        // Unlocks the mutex picked at construction on every way out, including the early returns
        // of outlet_add and outlet_rm.
        if (m_mutex)
            systhread_mutex_unlock(m_mutex);
    }
    critical_region(const critical_region &) = delete;
    critical_region &operator=(const critical_region &) = delete;

private:
    t_systhread_mutex m_mutex;
};

t_dll *first_connection_to(const t_outlet *x, const void *target)
{
    // Compares pointers, so an inlet and the object that owns it count as different targets.
    for (t_dll *c = x->o_connections; c; c = c->d_next) {
        if (c->d_x1 == target)
            return c;
    }
    return nullptr;
}

// The class name a connection message shows for a target: an inlet's
// owner's.
t_symbol *target_classname(void *target)
{
    if (inlet_isinlet(target))
        return object_classname(static_cast<t_inlet *>(target)->i_owner);
    return object_classname(target);
}

bool has_method(void *x, t_symbol *s)
{
    return zgetfn(x, s) != nullptr;
}

bool is_numeric(t_symbol *s)
{
    return s == _sym_list || s == _sym_float || s == _sym_int;
}

void call_userconnect(t_object *owner, t_outlet *x)
{
    if (!object_valid(owner))
        return;
    // Asked of an outlet's owner at every connection change: looked up once.
    static t_symbol *const userconnect = gensym("userconnect");
    // The method is optional: an owner without "userconnect" is passed over silently.
    if (method f = zgetfn(owner, userconnect))
        fn_cast<void *(*)(void *, void *)>(f)(owner, x);
}

void cache_release_array(t_outlet *x)
{
    if (x->o_cacheatoms) {
        sysmem_freeptr(x->o_cacheatoms);
        x->o_cacheatoms = nullptr;
    }
}

// The method a typed send calls on target: the one of the outlet's type,
// or a stand-in that reports or converts; null for an untyped outlet.
void *typed_method(void *target, t_symbol *type)
{
    // Untyped connections store null as their method; outlet_settype fills it in if the outlet
    // gets a type later.
    if (!type)
        return nullptr;
    method m = egetfn(target, type);
    if (!m || m == fn_cast<method>(method_false) || m == fn_cast<method>(nullfn))
        m = outlet_send_missing(type);
    return reinterpret_cast<void *>(m);
}

}

extern "C" {

t_outlet *outlet_cast(void *x)
{
    // The class stays null until the first outlet is made, and up to then nothing passes as an
    // outlet.
    if (!object_valid(x) || !s_outlet_class || object_class(x) != s_outlet_class)
        return nullptr;
    return static_cast<t_outlet *>(x);
}

/* Making outlets. */

void *c_outlet_new(void *owner, t_symbol *type)
{
    // Goes to the front of the list: making a and then b gives b, a, so owners create their
    // outlets from right to left.
    t_outlet *x = outlet_make(owner, type);
    if (!x)
        return nullptr;
    if (_outlet **head = outlet_head(owner)) {
        x->o_next = *head;
        *head = x;
    }
    return x;
}

void *outlet_new(void *owner, const char *type)
{
    // A null type makes an untyped outlet, which outlet_docheck lets connect to any target it does
    // not already have.
    return c_outlet_new(owner, type ? gensym(type) : nullptr);
}

void *outlet_append(void *owner, void *, t_symbol *type)
{
    t_outlet *x = outlet_make(owner, type);
    if (!x)
        return nullptr;
    if (_outlet **head = outlet_head(owner)) {
        // Walks the links themselves and not the nodes, so an empty list needs no case of its own:
        // the first link is then the head.
        _outlet **at = head;
        while (*at)
            at = &(*at)->o_next;
        *at = x;
    }
    return x;
}

// An after that is not one of the owner's outlets counts as null.
void *outlet_insert_after(void *owner, void *, t_symbol *type, void *after)
{
    t_outlet *x = outlet_make(owner, type);
    if (!x)
        return nullptr;
    _outlet **head = outlet_head(owner);
    // An owner that keeps no list still gets its outlet, standing alone.
    if (!head)
        return x;
    _outlet *prev = *head;
    while (prev && prev != after)
        prev = prev->o_next;
    // With a, b, c in the list, after b gives a, b, x, c. A null or unknown after puts x in front:
    // x, a, b, c.
    if (!after || !prev) {
        x->o_next = *head;
        *head = x;
    } else {
        x->o_next = prev->o_next;
        prev->o_next = x;
    }
    return x;
}

void *bangout(void *owner)
{
    return c_outlet_new(owner, _sym_bang);
}

void *intout(void *owner)
{
    return c_outlet_new(owner, _sym_int);
}

void *floatout(void *owner)
{
    return c_outlet_new(owner, _sym_float);
}

void *listout(void *owner)
{
    return c_outlet_new(owner, _sym_list);
}

/* Queries and settings. */

long outlet_count(void *owner)
{
    _outlet **head = outlet_head(owner);
    long n = 0;
    for (_outlet *x = head ? *head : nullptr; x; x = x->o_next)
        ++n;
    return n;
}

void *outlet_nth(void *owner, long n)
{
    _outlet **head = outlet_head(owner);
    if (n < 0 || !head)
        return nullptr;
    _outlet *x = *head;
    // Counts down while walking: n = 2 takes two steps to the third outlet, and running off the
    // end gives null.
    while (x && n-- > 0)
        x = x->o_next;
    return x;
}

void *outlet_get(void *x)
{
    t_outlet *o = outlet_cast(x);
    // The first connection is the newest cord unless outlet_reorder moved it, because outlet_add
    // inserts at the front.
    return o && o->o_connections ? o->o_connections->d_x1 : nullptr;
}

long outlet_getorder(void *x, void *target)
{
    t_outlet *o = outlet_cast(x);
    long n = 0;
    // Positions start at 0 in the order of the list; -1 means not connected or not an outlet.
    for (t_dll *c = o ? o->o_connections : nullptr; c; c = c->d_next, ++n) {
        if (c->d_x1 == target)
            return n;
    }
    return -1;
}

long outlet_connected(void *x, void *object)
{
    t_outlet *o = outlet_cast(x);
    if (!o || !object)
        return 0;
    for (t_dll *c = o->o_connections; c; c = c->d_next) {
        void *target = c->d_x1;
        // A cord into one of the object's inlets counts as well, unlike in outlet_getorder, which
        // compares the target itself.
        if (target == object || (inlet_isinlet(target) && static_cast<t_inlet *>(target)->i_owner == object))
            return 1;
    }
    return 0;
}

long outlet_hasmultipleconnections(void *x)
{
    t_outlet *o = outlet_cast(x);
    return o && o->o_connections && o->o_connections->d_next ? 1 : 0;
}

void outlet_enable(void *x, short flag)
{
    t_outlet *o = outlet_cast(x);
    if (!o)
        return;
    // The stored bit is the opposite of the argument: a nonzero flag clears DISABLED.
    if (flag)
        o->o_flags &= static_cast<unsigned char>(~OUTLET_FLAG_DISABLED);
    else
        o->o_flags |= OUTLET_FLAG_DISABLED;
}

void outlet_setexact(void *x, long flag)
{
    t_outlet *o = outlet_cast(x);
    if (!o)
        return;
    // With the bit set, outlet_docheck no longer accepts a target through "anything" or a number
    // conversion.
    if (flag)
        o->o_flags |= OUTLET_FLAG_EXACT;
    else
        o->o_flags &= static_cast<unsigned char>(~OUTLET_FLAG_EXACT);
}

long outlet_getexact(void *x)
{
    t_outlet *o = outlet_cast(x);
    return o && (o->o_flags & OUTLET_FLAG_EXACT) ? 1 : 0;
}

/* Connections. */

long outlet_docheck(void *x, void *target, long verbose)
{
    t_outlet *o = outlet_cast(x);
    // The result is 0 when the cord may be made and 1 when it is refused, for whatever reason.
    if (!o || !target)
        return 1;
    if (first_connection_to(o, target)) {
        if (verbose)
            object_warn(target, "outlet already connected");
        return 1;
    }
    t_symbol *type = o->o_type;
    // An untyped outlet takes any target, and this comes before the validity test.
    if (!type)
        return 0;
    if (!object_valid(target))
        return 1;
    static t_symbol *const checkin_sym = gensym("checkin");
    method checkin = egetfn(target, checkin_sym);
    // nullfn means the target has no "checkin". When there is one its answer is final, and the
    // rules below are not tried.
    if (checkin != fn_cast<method>(nullfn)) {
        long refused = fn_cast<long (*)(void *, void *, t_symbol *)>(checkin)(target, o, type);
        if (!refused)
            return 0;
        if (verbose) {
            object_error(o->o_owner, "can't connect (%s) to (%s)", name_of(object_classname(o->o_owner)),
                         name_of(target_classname(target)));
            object_post(o->o_owner, "(doesn't match \"%s\")", name_of(type));
        }
        return 1;
    }
    if (has_method(target, type))
        return 0;
    if (o->o_flags & OUTLET_FLAG_EXACT)
        return 1;
    if (has_method(target, _sym_anything))
        return 0;
    // Numbers convert into each other: an int outlet may feed an object that has only a float
    // method. A bang outlet gets no such help.
    if (is_numeric(type) && (has_method(target, _sym_int) || has_method(target, _sym_float)))
        return 0;
    return 1;
}

long outlet_canadd(void *x, void *target)
{
    return outlet_docheck(x, target, 0) ? 0 : 1;
}

long outlet_add(void *x, void *target)
{
    t_outlet *o = outlet_cast(x);
    if (!o)
        return 1;
    // Taken before the check, so two threads cannot both find the target unconnected and add it
    // twice.
    critical_region lock(o->o_owner);
    if (outlet_docheck(o, target, 1))
        return 1;
    t_dll *node = dll_new(nullptr);
    if (!node)
        return 1;
    node->d_x1 = target;
    // Looked up before the node is published, since a sender may call it as soon as the list shows
    // the node.
    node->d_x2 = typed_method(target, o->o_type);
    node->d_flags = 0;
    node->d_next = o->o_connections;
    if (node->d_next)
        node->d_next->d_prev = node;
    // A sender on another thread sees either list, never a half-made node.
    __atomic_store_n(&o->o_connections, node, __ATOMIC_RELEASE);
    // The inlet records the node itself, so it is told after the node is complete and in the list.
    if (inlet_isinlet(target))
        inlet_notify(static_cast<t_inlet *>(target), o, node);
    return 0;
}

void outlet_settype(void *x, t_symbol *type)
{
    t_outlet *o = outlet_cast(x);
    // The same type again changes nothing, which spares the lock and the look-ups.
    if (!o || o->o_type == type)
        return;
    critical_region lock(o->o_owner);
    // Untyped while the stored methods change, so no send calls one found
    // for the old type with a value of the new one.
    __atomic_store_n(&o->o_type, static_cast<t_symbol *>(nullptr), __ATOMIC_RELEASE);
    for (t_dll *c = o->o_connections; c; c = c->d_next)
        __atomic_store_n(&c->d_x2, typed_method(c->d_x1, type), __ATOMIC_RELEASE);
    __atomic_store_n(&o->o_type, type, __ATOMIC_RELEASE);
}

void outlet_rm(void *x, void *target)
{
    t_outlet *o = outlet_cast(x);
    if (!o || !target)
        return;
    critical_region lock(o->o_owner);
    // A missing target is reported and leaves the list alone.
    t_dll *node = first_connection_to(o, target);
    if (!node) {
        bug("outlet_rm: wasn't in table");
        return;
    }
    // A null node tells the inlet to drop its record, while the connection still exists.
    if (inlet_isinlet(target))
        inlet_notify(static_cast<t_inlet *>(target), o, nullptr);
    // Only the neighbours are changed. The node keeps its own d_next, so a send standing on it can
    // still reach the rest of the list.
    if (node->d_prev)
        node->d_prev->d_next = node->d_next;
    else
        o->o_connections = node->d_next;
    if (node->d_next)
        node->d_next->d_prev = node->d_prev;
    node->d_prev = nullptr;
    // A send running on this thread may stand on the node or hold it as its
    // next one: then it stays readable until that send is over.
    if (!outlet_send_retire(node)) {
        // Reached when no send on this thread needs the node; it is then cut off and freed at
        // once.
        node->d_next = nullptr;
        object_free(node);
    }
}

void outlet_reorder(void *x, void *const *targets, long count)
{
    t_outlet *o = outlet_cast(x);
    if (!o || !targets || count <= 0)
        return;
    critical_region lock(o->o_owner);
    // The old nodes in their new order: the named targets, then the others
    // as they stood.
    std::vector<t_dll *> order;
    // Targets without a connection are skipped and repeated ones count once. With cords a, b, c
    // the targets c, x, c give c, a, b.
    for (long i = 0; i < count; ++i)
        if (t_dll *c = first_connection_to(o, targets[i]); c && std::find(order.begin(), order.end(), c) == order.end())
            order.push_back(c);
    for (t_dll *c = o->o_connections; c; c = c->d_next)
        if (std::find(order.begin(), order.end(), c) == order.end())
            order.push_back(c);
    // New nodes: a send on this thread may stand on an old one, which keeps
    // its links and is retired as outlet_rm retires one.
    std::vector<t_dll *> fresh;
    // All nodes are allocated before anything is changed, so running out of memory leaves the old
    // list in use.
    for (size_t i = 0; i < order.size(); ++i) {
        fresh.push_back(dll_new(nullptr));
        if (!fresh.back()) {
            fresh.pop_back();
            for (t_dll *n : fresh)
                object_free(n);
            return;
        }
    }
    t_dll *head = nullptr, *tail = nullptr;
    for (size_t i = 0; i < order.size(); ++i) {
        t_dll *old = order[i], *node = fresh[i];
        node->d_x1 = old->d_x1;
        node->d_x2 = old->d_x2;
        node->d_flags = old->d_flags;
        if (hashtab *monitors = object_obex_get(old)) {
            // The table moves to the new node. The old one must let go of it first, or freeing
            // that node would take the monitors along.
            object_obex_set(old, nullptr);
            object_obex_set(node, monitors);
        }
        // An inlet's record points at the connection node, so the record of this outlet must
        // follow to the new node before the old one is freed.
        if (inlet_isinlet(node->d_x1))
            for (t_dll *d = static_cast<t_inlet *>(node->d_x1)->i_connections; d; d = d->d_next)
                if (d->d_x2 == o && d->d_x1 == old)
                    d->d_x1 = node;
        node->d_prev = tail;
        (tail ? tail->d_next : head) = node;
        tail = node;
    }
    // Published after the whole list is linked, so a sender sees either the old order or the new
    // one.
    __atomic_store_n(&o->o_connections, head, __ATOMIC_RELEASE);
    for (t_dll *old : order) {
        // d_next is kept for a send that still stands on the old node, and cleared below only if
        // the node can be freed now.
        old->d_prev = nullptr;
        if (!outlet_send_retire(old)) {
            old->d_next = nullptr;
            object_free(old);
        }
    }
}

void outlet_addmonitor(void *x, t_object *monitor, void *target, t_symbol *name, long flags)
{
    t_outlet *o = outlet_cast(x);
    t_dll *node = o ? first_connection_to(o, target) : nullptr;
    if (!node || !name)
        return;
    // Replaces the flags instead of adding to them. The message debugger tests bit 2 here for a
    // breakpoint.
    node->d_flags = flags;
    t_object *old = nullptr;
    // A monitor stored earlier under the same name is taken out first. The entry is a reference,
    // so the connection does not own its monitor.
    if (object_obex_lookup(node, name, &old) == ERR_NONE)
        object_obex_chuck(node, name);
    object_obex_storeflags(node, name, monitor, CONTAINER_FLAG_REF);
}

void outlet_removemonitor(void *x, void *target, t_symbol *name, long flags)
{
    t_outlet *o = outlet_cast(x);
    t_dll *node = o ? first_connection_to(o, target) : nullptr;
    if (!node)
        return;
    // Clears the given bits alone: flags 3 with 2 removed leaves 1. A null name stops here and
    // keeps the stored monitors.
    node->d_flags &= ~static_cast<t_ptr_int>(flags);
    if (name)
        object_obex_chuck(node, name);
}

void outlet_notify(void *x)
{
    t_outlet *o = outlet_cast(x);
    if (!o)
        return;
    // A chained outlet passes the news on to the outlets feeding its inlet; any other tells its
    // own owner.
    if (o->o_chainedinlet)
        checkchain(o);
    else
        call_userconnect(o->o_owner, o);
}

// Walks the feeders of a chain depth first, in connection order. Cords may
// chain a subpatcher's outlet back into its own inlet, and chains may join:
// each chained outlet is entered once, so a cycle ends and a lattice of
// chains is not walked once per path.
void checkchain(void *x)
{
    t_outlet *o = outlet_cast(x);
    auto *in = o ? static_cast<t_inlet *>(o->o_chainedinlet) : nullptr;
    if (!in)
        return;
    // Starts with the outlet itself, so a cycle that leads back to it ends there.
    std::vector<t_outlet *> entered{o};
    // A stack of places in connection lists: each entry is the next cord to look at on its level.
    std::vector<t_dll *> pending{in->i_connections};
    while (!pending.empty()) {
        t_dll *c = pending.back();
        if (!c) {
            pending.pop_back();
            continue;
        }
        // Moved on before a feeder is entered, so the walk takes up at the following cord when it
        // comes back. The write must also precede the push_back, which may move the vector.
        pending.back() = c->d_next;
        t_outlet *feeder = outlet_cast(c->d_x2);
        if (!feeder)
            continue;
        // The walk ends at outlets that are not chained. They are not remembered, so one reached
        // over two cords is reported twice.
        if (!feeder->o_chainedinlet) {
            call_userconnect(feeder->o_owner, feeder);
            continue;
        }
        if (std::find(entered.begin(), entered.end(), feeder) != entered.end())
            continue;
        entered.push_back(feeder);
        pending.push_back(static_cast<t_inlet *>(feeder->o_chainedinlet)->i_connections);
    }
}

/* The cache. */

void outlet_cache(void *x, t_symbol *s, long ac, const t_atom *av)
{
    t_outlet *o = outlet_cast(x);
    // Nothing is cached for an outlet without connections; an earlier value stays.
    if (!o || !o->o_connections)
        return;
    if (ac < 0 || !av)
        ac = 0;
    std::unique_lock<std::mutex> lock(s_outlet_lock);
    // Goes up with each message stored, so a reader can tell a repeated equal value from an old
    // one.
    ++o->o_cacheserial;
    o->o_cachesym = s;
    long n = ac;
    // Longer messages are cut to kOutletCacheMax atoms, and the flag tells readers so.
    if (n > kOutletCacheMax) {
        o->o_flags |= OUTLET_FLAG_TRUNCATED;
        n = kOutletCacheMax;
    } else {
        o->o_flags &= static_cast<unsigned char>(~OUTLET_FLAG_TRUNCATED);
    }
    // One atom lives in the outlet itself and needs no memory. Two or more use an array that is
    // kept while the count stays the same, e.g. a stream of three-atom lists.
    if (n == 0) {
        o->o_cacheatom.a_type = ATOM_NONE;
        cache_release_array(o);
    } else if (n == 1) {
        o->o_cacheatom = av[0];
        cache_release_array(o);
    } else if (n != o->o_cachecount || !o->o_cacheatoms) {
        cache_release_array(o);
        o->o_cacheatoms = static_cast<t_atom *>(sysmem_newptr(n * static_cast<t_ptr_size>(sizeof(t_atom))));
        if (!o->o_cacheatoms)
            n = 0;
    }
    // The count is 0 after a failed allocation, so readers find the selector without atoms.
    o->o_cachecount = n;
    if (n >= 2)
        std::memcpy(o->o_cacheatoms, av, static_cast<size_t>(n) * sizeof(t_atom));

    t_object *listener = o->o_cachelistener;
    if (!listener)
        return;
    // The listener gets a copy of its own and is called after the unlock. It may therefore call
    // outlet_cache_getdata, which takes the same non-recursive lock.
    t_atom copy[kOutletCacheMax];
    if (n)
        std::memcpy(copy, av, static_cast<size_t>(n) * sizeof(t_atom));
    lock.unlock();
    object_method_imp(listener, _sym_setdata, s, reinterpret_cast<void *>(static_cast<t_ptr_int>(n)), copy,
                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

long outlet_cache_getdata(void *x, t_symbol **s, long *ac, t_atom **av, t_atom_long *serial)
{
    t_outlet *o = outlet_cast(x);
    if (!o || !s || !ac || !av)
        return 0;
    std::lock_guard<std::mutex> lock(s_outlet_lock);
    *s = o->o_cachesym;
    long count = static_cast<long>(o->o_cachecount);
    // The place follows the count: the outlet's own atom for one, the array for more.
    const t_atom *from = count == 1 ? &o->o_cacheatom : o->o_cacheatoms;
    // A caller's buffer is filled up to its size: room for 2 with 3 cached gives 2. With *ac at 0
    // or a null *av, a block for all atoms is allocated, which the caller must free.
    if (*ac > 0 && *av) {
        *ac = std::min(*ac, count);
    } else {
        *ac = count;
        *av = count ? static_cast<t_atom *>(sysmem_newptr(count * static_cast<t_ptr_size>(sizeof(t_atom)))) : nullptr;
        if (!*av)
            *ac = 0;
    }
    if (*ac && from)
        std::memcpy(*av, from, static_cast<size_t>(*ac) * sizeof(t_atom));
    if (serial)
        *serial = o->o_cacheserial;
    // The bare flag bit, so test for nonzero and not for 1. Bad arguments give 0 as well.
    return o->o_flags & OUTLET_FLAG_TRUNCATED;
}

void outlet_cache_clear(void *x)
{
    t_outlet *o = outlet_cast(x);
    if (!o)
        return;
    std::lock_guard<std::mutex> lock(s_outlet_lock);
    // The serial number is left alone, so clearing does not look like a new message.
    cache_release_array(o);
    o->o_cachecount = 0;
    o->o_cacheatom.a_type = ATOM_NONE;
    o->o_cachesym = nullptr;
    // An empty cache was not cut either.
    o->o_flags &= static_cast<unsigned char>(~OUTLET_FLAG_TRUNCATED);
}

/* Removal. */

void outlet_delete(void *x)
{
    t_outlet *o = outlet_cast(x);
    if (!o)
        return;
    t_object *patcher = nullptr;
    t_object *box = nullptr;
    // Both the patcher and the box must be found. The lines at this outlet are then removed while
    // it still exists; otherwise the outlet is simply freed.
    if (o->o_owner && object_obex_lookup(o->o_owner, sym("#P"), &patcher) == ERR_NONE && patcher &&
        object_obex_lookup(o->o_owner, sym("#B"), &box) == ERR_NONE && box)
        object_method_imp(patcher, sym("freelinesconnectedto"), box, nullptr, o, nullptr, nullptr, nullptr, nullptr,
                          nullptr);
    object_free(o);
}

void outlet_free(void *x)
{
    auto *o = static_cast<t_outlet *>(x);
    // Held calls of a freed outlet could only be replayed through it.
    debugqueue_chuck_outlet(o);
    // Goes through outlet_rm, so the inlets drop their records and nodes in use by a send are
    // retired. Each pass removes the first connection.
    while (o->o_connections)
        outlet_rm(o, o->o_connections->d_x1);
    if (_outlet **head = outlet_head(o->o_owner)) {
        // Looks for the link that points at this outlet, so removing the head is no special case.
        _outlet **at = head;
        while (*at && *at != o)
            at = &(*at)->o_next;
        if (*at)
            *at = o->o_next;
        else
            bug("outlet: %s: didn't find it", name_of(object_classname(o->o_owner)));
    }
    o->o_next = nullptr;
    // The array is released under the cache lock, like every other change to the cache.
    std::lock_guard<std::mutex> lock(s_outlet_lock);
    cache_release_array(o);
}

}
