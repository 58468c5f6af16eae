// Object registration, attachment and notification. Registrations and
// attachments change under one recursive mutex; lookups and notification
// walks take no lock.
#include "core/object/instances/registration.h"

#include "core/object/messages/dispatch.h"
#include "core/object/instances/obex.h"
#include "core/object/interfaces/post.h"
#include "core/containers/linklist.h"
#include "core/symbols/atoms/symbol.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/hashtab.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/obex.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstring>

extern "C" {
// Created recursive in reg_object_registry_init, and it has to be: object_register calls
// object_unregister with it held, object_subscribe fetches its entry with it held, and
// object_unsubscribe detaches with it held. With a plain mutex those nested calls would block on
// themselves.
t_systhread_mutex _reg_object_mutex = nullptr;
}

namespace {

constexpr long kPointerMapSlots = 3499;
constexpr long kClientSlots = 13;
constexpr long kSubscriberSlots = 13;
// The size counts the terminating zero, so split_single accepts a part of at most 2,047
// characters. In make_single the same limit covers the whole text, "obj:" and the second colon
// included.
constexpr size_t kSingleSymBytes = 2048;
// Holds a whole candidate name with its "[number]" suffix and terminating zero. A base of 255
// characters still fits by itself, but "[1]" after it does not, and object_register_unique then
// gives up with null.
constexpr size_t kUniqueNameBytes = 256;

// One per registered name, owned by its name table.
struct reg_object {
    // Must stay the first member. Records travel as t_object pointers (rec->regob, the result of
    // object_findregistered_regob) and are cast back with reinterpret_cast, which works because
    // both addresses are the same.
    t_object ob;
    t_symbol *name;
    t_symbol *name_space; // the name table holding it
    t_object *object;
    // Starts at 1 and goes up when the same name is registered again for this object. The record
    // is removed when object_unregister takes it from 1 to 0.
    t_atom_long count;
    hashtab *clients; // the current client table; walks read it without the lock
    // Kept in step with the client table by attach_to and detach_from. It decides when the table
    // grows, and at 0 the server loses OBEX_FLAG_HASCLIENTS.
    t_atom_long nclients;
    // Tables the client table outgrew: a walk may still be inside one, so
    // they live (and lose detached clients) until the record goes.
    hashtab *retired[2];
};

// Stands for a name that clients wait for, whether or not an object is registered under it yet. It
// goes when its last subscriber unsubscribes.
struct reg_subscription_entry {
    t_object ob;
    t_symbol *name_space;
    t_symbol *name;
    hashtab *subscribers; // client pointer -> reg_subscriber, owned
};

struct reg_subscriber {
    t_object ob;
    t_symbol *name_space;
    t_symbol *name;
    t_symbol *classname; // null or empty: any class
    t_object *client;
};

// Name-space symbol -> name table (name -> reg_object).
hashtab *_reg_object_namespace = nullptr;
// Name-space symbol -> (name -> reg_subscription_entry); made on first use.
hashtab *_reg_object_subscription = nullptr;
hashtab *s_reg_object_ptrmap = nullptr;

t_class *s_reg_object_class = nullptr;
t_class *s_subscription_entry_class = nullptr;
t_class *s_subscriber_class = nullptr;
t_symbol *s_sym_subscribe_attach = nullptr;

using notify_fn = void *(*)(void *, t_symbol *, t_symbol *, void *, void *);

// The lock is taken and released in step with the algorithms, which let go
// of it in the middle (around the "free" notification).
void reg_lock()
{
    // The holder may lock again, but each lock needs its own unlock. An inner unlock lets no other
    // thread in while an outer caller still holds the mutex.
    systhread_mutex_lock(_reg_object_mutex);
}

void reg_unlock()
{
    systhread_mutex_unlock(_reg_object_mutex);
}

// A null symbol does not count as empty, provided ps_ is set. object_register depends on the
// difference: an empty name means unregister, a null name means make up a unique one.
bool is_empty(const t_symbol *s)
{
    return s == ps_ || (s && s->s_name && !s->s_name[0]);
}

const char *text_of(const t_symbol *s)
{
    return s && s->s_name ? s->s_name : "";
}

bool has_single_prefix(const t_symbol *s)
{
    // The tests run from left to right and stop at the first mismatch, so a name shorter than four
    // characters is not read past its terminating zero.
    const char *n = s ? s->s_name : nullptr;
    return n && n[0] == 'o' && n[1] == 'b' && n[2] == 'j' && n[3] == ':';
}

// Hash tables here take symbols as keys, so a client's address is passed off as one. The result
// serves purely as a key: nothing in this code reads a name through it.
t_symbol *key_of(const void *p)
{
    return static_cast<t_symbol *>(const_cast<void *>(p));
}

int refcount_of(t_obex_record *rec)
{
    return std::atomic_ref<int>(rec->refcount).load();
}

// The slot count is fixed when the table is made: "box" gets 10007, "dictionary" 1999, a name such
// as "foo" 257. The argument must be a real symbol with text, which reg_object_namespace_fromsym
// checks before it calls.
long name_table_slots(const t_symbol *name_space)
{
    const char *n = name_space->s_name;
    if (!std::strcmp(n, "box") || !std::strcmp(n, "nobox"))
        return 10007;
    if (!std::strcmp(n, "vidra") || !std::strcmp(n, "dictionary"))
        return 1999;
    return 257;
}

// Gives null for a missing table as well as for a missing name, so callers can pass the result of
// a name space lookup straight in.
reg_object *record_in(hashtab *names, t_symbol *s)
{
    void *v = nullptr;
    if (!names || hashtab_lookup(names, s, &v) != ERR_NONE)
        return nullptr;
    return static_cast<reg_object *>(v);
}

hashtab *clients_of(reg_object *r)
{
    // Acquire pairs with the release stores in attach_to and grow_clients: a walk that sees a new
    // table pointer without the lock also sees the entries copied into it before.
    return std::atomic_ref<hashtab *>(r->clients).load(std::memory_order_acquire);
}

// "obj:" name space ":" name, each part below 2,048 bytes; false when s has
// not that form.
bool split_single(const t_symbol *s, t_symbol **name_space, t_symbol **name)
{
    if (!has_single_prefix(s))
        return false;
    // Takes the text after "obj:" up to the next colon as the name space. "obj:box:foo" gives
    // nslen 3, so "box" and "foo"; "obj:box:a:b" gives "box" and "a:b", since later colons stay in
    // the name. The outputs are not written when the result is false.
    const char *rest = s->s_name + 4;
    const char *colon = std::strchr(rest, ':');
    if (!colon)
        return false;
    size_t nslen = static_cast<size_t>(colon - rest);
    // Strictly below the buffer size, because the terminating zero is written at part[nslen].
    if (nslen >= kSingleSymBytes || std::strlen(colon + 1) >= kSingleSymBytes)
        return false;
    char part[kSingleSymBytes];
    std::memcpy(part, rest, nslen);
    part[nslen] = 0;
    *name_space = gensym(part);
    *name = gensym(colon + 1);
    return true;
}

// Null when the text would not fit the single-symbol buffer.
t_symbol *make_single(const t_symbol *name_space, const t_symbol *s)
{
    char text[kSingleSymBytes];
    // snprintf returns the length the full text needs, not what it wrote. A value of 2,048 or more
    // therefore means the text was cut, and interning a cut text could yield the name of a
    // different object.
    int n = std::snprintf(text, sizeof text, "obj:%s:%s", text_of(name_space), text_of(s));
    if (n < 0 || static_cast<size_t>(n) >= sizeof text)
        return nullptr;
    return gensym(text);
}

reg_object *find_regob(t_symbol *name_space, t_symbol *s)
{
    return reinterpret_cast<reg_object *>(object_findregistered_regob(name_space, s));
}

// The record SERVER's names lead to. Its extension record points at it
// while the names are the ones it was registered under: the name table is
// then searched only for names given since by hand.
reg_object *record_of_server(void *server, t_symbol *name_space, t_symbol *name)
{
    // The shortcut holds only while the record still points back to this server and both names
    // agree. After object_obex_regname_set has changed the names in the extension record they no
    // longer match the record's own, and the name table decides.
    if (t_obex_record *rec = obex_record_of(server)) {
        auto *r = reinterpret_cast<reg_object *>(rec->regob);
        if (r && (rec->flags & OBEX_FLAG_REGISTERED) && r->object == server && r->name == name &&
            r->name_space == name_space)
            return r;
    }
    return find_regob(name_space, name);
}

// Name tables are made once and kept for the program's life: the first few
// are also published here, so that the lookup of every registration and
// unregistration is a short scan instead of a hash table lookup. Entries
// are written under the lock before the count that shows them.
struct known_name_table {
    t_symbol *name_space;
    hashtab *names;
};
constexpr int kKnownNameTables = 8;
known_name_table s_known[kKnownNameTables];
std::atomic<int> s_nknown{0};

hashtab *known_names(const t_symbol *name_space)
{
    // The count is read once with acquire, so the entries below it are completely written. Null
    // means just that the table is not among those remembered; reg_object_namespace_lookup then
    // asks the hash table.
    int n = s_nknown.load(std::memory_order_acquire);
    for (int i = 0; i < n; ++i)
        if (s_known[i].name_space == name_space)
            return s_known[i].names;
    return nullptr;
}

// Under the lock.
void remember_names(t_symbol *name_space, hashtab *names)
{
    int n = s_nknown.load(std::memory_order_relaxed);
    // A ninth name table is not remembered. It is still found through _reg_object_namespace, at
    // the cost of a hash lookup.
    if (n >= kKnownNameTables)
        return;
    // The entry comes before the count. The other way round, a reader without the lock could see
    // the new count and compare against a half-written entry.
    s_known[n] = {name_space, names};
    s_nknown.store(n + 1, std::memory_order_release);
}

// Records.

void reg_object_free(reg_object *r)
{
    // hashtab_chuck clears every value first: the clients are not ours.
    if (r->clients)
        hashtab_chuck(r->clients);
    for (hashtab *&t : r->retired) {
        if (t)
            hashtab_chuck(t);
        t = nullptr;
    }
    r->clients = nullptr;
}

// The client table is left null until the first attach. The extension record is pointed at the new
// record before any name table holds it, so object_register has to clear that pointer again when
// the store fails.
reg_object *reg_object_new(t_symbol *s, t_object *x)
{
    if (!s_reg_object_class)
        return nullptr;
    auto *r = static_cast<reg_object *>(object_alloc(s_reg_object_class));
    if (!r)
        return nullptr;
    r->name = s;
    r->name_space = nullptr;
    r->object = x;
    r->count = 1;
    r->clients = nullptr;
    r->nclients = 0;
    r->retired[0] = r->retired[1] = nullptr;
    if (t_obex_record *rec = obex_record_of(x))
        rec->regob = &r->ob;
    else
        object_error(nullptr, "reg_object_new: no mobex for %s", s->s_name);
    return r;
}

void subscription_entry_free(reg_subscription_entry *e)
{
    if (e->subscribers)
        object_free(e->subscribers);
    e->subscribers = nullptr;
}

// Clients belong to whoever made them, so the table is flagged as holding references. Losing an
// entry or the table must not free a client.
hashtab *new_client_table(long slots)
{
    hashtab *t = hashtab_new(slots);
    if (t)
        hashtab_flags(t, CONTAINER_FLAG_REF | HASHTAB_FLAG_SILENT);
    return t;
}

void *copy_client_cb(void *e, void *table)
{
    auto *entry = static_cast<hashtab_entry *>(e);
    hashtab_store(static_cast<hashtab *>(table), entry->he_key, entry->he_value);
    return nullptr;
}

// Under the lock. The old table is kept, not freed: a notification walk
// that is inside one of its slot lists goes on there.
void grow_clients(reg_object *r, long slots)
{
    // Two spare places match the two growth steps in attach_to, 13 to 131 slots and 131 to 1381.
    // Without a free place the old table could not be kept for walks still inside it, so the
    // clients stay where they are.
    hashtab **spare = nullptr;
    for (hashtab *&t : r->retired)
        if (!t && !spare)
            spare = &t;
    if (!spare)
        return;
    hashtab *bigger = new_client_table(slots);
    if (!bigger)
        return;
    hashtab_funall(r->clients, fn_cast<method>(copy_client_cb), bigger);
    // The copy callback does not report a failed store, but it shows up as a smaller size. An
    // incomplete copy would silently lose clients, so it is dropped and the old table stays in
    // use.
    if (hashtab_getsize(bigger) != hashtab_getsize(r->clients)) {
        hashtab_chuck(bigger);
        return;
    }
    *spare = r->clients;
    // Publishing is the last step: by now the copy is complete and the old table is already held
    // in retired, so a walk finds a whole table whichever pointer it reads.
    std::atomic_ref<hashtab *>(r->clients).store(bigger, std::memory_order_release);
}

void *remove_server_cb(void *e, void *server)
{
    // Undoes just the client's side of the link when a server unregisters. The server's client
    // table is left as it is, because it goes with the record right afterwards.
    if (void *client = static_cast<hashtab_entry *>(e)->he_value)
        object_detach_removeserver(client, server);
    return nullptr;
}

// Notification.

method lookup_notify(void *x)
{
    // method_false stands in for a method that was not found. It is turned into null here so that
    // callers have a single value to test before they call.
    method m = object_getmethod(x, _sym_notify);
    return m == fn_cast<method>(method_false) ? nullptr : m;
}

// X's notify method, REC being X's record. Looked up once per object with
// an extension record: every attribute change notifies, so this is on a
// hot path.
inline method notify_method_of_record(void *x, t_obex_record *rec)
{
    std::atomic_ref<method> cached(rec->notify);
    method m = cached.load(std::memory_order_acquire);
    // OBEX_NOTIFY_UNRESOLVED differs from null on purpose: null is a finished answer, "no notify
    // method", and is cached like a method. Two threads may both find the value unresolved and
    // look it up; each stores what it found.
    if (m == OBEX_NOTIFY_UNRESOLVED) {
        m = lookup_notify(x);
        cached.store(m, std::memory_order_release);
    }
    return m;
}

method notify_method_of(void *x)
{
    t_obex_record *rec = obex_record_of(x);
    return rec ? notify_method_of_record(x, rec) : lookup_notify(x);
}

struct notify_walk {
    t_object *sender;
    t_symbol *name;
    t_symbol *msg;
    void *data;
};

// The entry may go while the client's notify method runs: read it first.
void *notify_client_cb(void *e, void *arg)
{
    auto *w = static_cast<notify_walk *>(arg);
    void *client = static_cast<hashtab_entry *>(e)->he_value;
    // The client may have become invalid since the walk reached its list, as walks hold no lock.
    // The check comes before the client's extension record or class is looked at.
    if (object_is_valid(client))
        object_obex_notify_fn(client, w->name, w->msg, w->sender, w->data);
    return nullptr;
}

// No lock: the current table and its slots are read again for every slot,
// so a table outgrown meanwhile is walked on in its new form.
void notify_clients(reg_object *r, notify_walk *w)
{
    // The index runs on across a change of table. If a client's method makes a 13-slot table grow
    // to 131 during slot 5, the next turn reads slot 6 of the new table and goes on to slot 130. A
    // null slot has no list and is passed over.
    for (t_atom_long i = 0;; ++i) {
        hashtab *t = clients_of(r);
        if (!t || i >= t->h_slotcount)
            return;
        linklist *ll = std::atomic_ref<linklist *>(t->h_slots[i]).load(std::memory_order_acquire);
        if (ll)
            linklist_funall(ll, fn_cast<method>(notify_client_cb), w);
    }
}

// Apart from notify_record, whose common case then keeps a smaller frame.
[[gnu::noinline]] void notify_record_clients(t_object *x, t_obex_record *rec, t_symbol *msg, void *data)
{
    // The flag that led here is set by attach_to before the client table exists, so both the
    // record and the table are checked again.
    if (auto *r = reinterpret_cast<reg_object *>(rec->regob); r && clients_of(r)) {
        notify_walk w{x, rec->reg_name, msg, data};
        notify_clients(r, &w);
    }
}

// object_notify's steps for an object with an extension record.
[[gnu::noinline]] t_zov_err notify_record(t_object *x, const t_class *c, t_obex_record *rec, t_symbol *msg,
                                          void *data)
{
    // X's own record is in hand: its notify method is read from it.
    if (rec->flags & OBEX_FLAG_AUTOSTIMULATE) {
        // The object hears its own message first, as sender and receiver at once. This needs no
        // entry in the client table; the flag alone stands for the attachment to itself.
        if (method m = notify_method_of_record(x, rec))
            fn_cast<notify_fn>(m)(x, rec->reg_name, msg, x, data);
    }
    // The flags are read again after the object's own method has run, so clients attached or
    // detached by that method already count for this message.
    if (rec->flags & OBEX_FLAG_HASCLIENTS)
        notify_record_clients(x, rec, msg, data);
    // An object whose class is flagged as a box but not as a user interface object passes the
    // message on to its separate box, whose own clients then hear it with the box as sender. The
    // test against x stops an object that is its own box from notifying itself without end.
    if ((c->c_flags & CLASS_FLAG_BOX) && !(c->c_flags & CLASS_FLAG_UIOBJECT) && rec->box && rec->box != x)
        object_notify(rec->box, msg, data);
    return ERR_NONE;
}

// Subscriptions.

hashtab *subscription_names(t_symbol *name_space, bool make)
{
    // With make false this is a pure lookup and creates nothing. With make true the tables are
    // created when missing, so the caller must hold the lock, as
    // object_regob_subscription_entry_get does; two threads could otherwise both make one.
    void *v = nullptr;
    if (_reg_object_subscription && hashtab_lookup(_reg_object_subscription, name_space, &v) == ERR_NONE)
        return static_cast<hashtab *>(v);
    if (!make)
        return nullptr;
    if (!_reg_object_subscription && !(_reg_object_subscription = hashtab_new(0)))
        return nullptr;
    hashtab *names = hashtab_new(0);
    // The outer table takes the new one over only when the store succeeds. After a failure nothing
    // else refers to it, so it is freed here.
    if (names && hashtab_store(_reg_object_subscription, name_space, names) != ERR_NONE) {
        object_free(names);
        names = nullptr;
    }
    return names;
}

struct waiting_attach {
    t_object *registered;
    t_symbol *classname;
};

void *attach_waiting_cb(void *e, void *arg)
{
    auto *w = static_cast<waiting_attach *>(arg);
    auto *sub = static_cast<reg_subscriber *>(static_cast<hashtab_entry *>(e)->he_value);
    if (!sub || !sub->client || !sub->name)
        return nullptr;
    // Symbols are unique per text, so comparing pointers compares class names. A subscriber
    // without a class name takes any object; one that asked for a different class is passed over
    // but stays subscribed for a later registration.
    if (sub->classname && !is_empty(sub->classname) && sub->classname != w->classname)
        return nullptr;
    // The name is looked up again from the subscriber's own fields. A client that is attached
    // already is noticed in attach_to and not entered twice.
    object_attach(sub->name_space, sub->name, sub->client);
    return nullptr;
}

void attach_waiting_subscribers(t_symbol *name_space, t_symbol *s, t_object *x)
{
    auto *e = reinterpret_cast<reg_subscription_entry *>(object_regob_subscription_entry_lookup(name_space, s));
    if (!e || !e->subscribers)
        return;
    waiting_attach w{x, object_classname(x)};
    hashtab_funall(e->subscribers, fn_cast<method>(attach_waiting_cb), &w);
    // Sent after the walk, so the subscribers attached a moment ago are among the clients that
    // hear it.
    object_notify(x, s_sym_subscribe_attach, x);
}

}

long reg_object_registry_init()
{
    // Each part is made only if it is missing, so a repeated call keeps the existing tables and
    // their registrations. Without the name space table no name could be registered, hence the -1.
    if (!_reg_object_mutex && systhread_mutex_new(&_reg_object_mutex, SYSTHREAD_MUTEX_RECURSIVE) != 0)
        _reg_object_mutex = nullptr;
    if (!_reg_object_namespace)
        _reg_object_namespace = hashtab_new(0);
    if (!_reg_object_namespace) {
        object_error(nullptr, "couldn't make registered object namespace");
        return -1;
    }
    if (!s_reg_object_ptrmap)
        s_reg_object_ptrmap = hashtab_new(kPointerMapSlots);
    return 0;
}

// May run more than once: start-up calls it, and so do object_register and object_subscribe when
// they find their class missing. The checks keep a second run from making the classes again.
void reg_object_init()
{
    s_sym_subscribe_attach = gensym("subscribe_attach");
    t_symbol *nobox = gensym("nobox");
    if (!s_reg_object_class) {
        s_reg_object_class = class_new("reg_object", fn_cast<method>(reg_object_new),
                                       fn_cast<method>(reg_object_free), sizeof(reg_object), nullptr,
                                       ATOM_PRIVATE, 0);
        if (s_reg_object_class) {
            // Not writable: a written count would free the record early or never.
            class_addattr(s_reg_object_class,
                          attr_offset_new("refcount", gensym("long"), ATTR_FLAG_NO_SET | ATTR_FLAG_NO_USER_SET,
                                          nullptr, nullptr, offsetof(reg_object, count)));
            class_register(nobox, s_reg_object_class);
        }
    }
    if (!s_subscription_entry_class) {
        s_subscription_entry_class =
            class_new("reg_object_subscription_entry", nullptr, fn_cast<method>(subscription_entry_free),
                      sizeof(reg_subscription_entry), nullptr, 0);
        if (s_subscription_entry_class)
            class_register(nobox, s_subscription_entry_class);
    }
    if (!s_subscriber_class) {
        s_subscriber_class = class_new("reg_object_subscriber", nullptr, nullptr, sizeof(reg_subscriber), nullptr, 0);
        if (s_subscriber_class)
            class_register(nobox, s_subscriber_class);
    }
}

t_atom_long reg_object_getcount(t_object *regob)
{
    return regob ? reinterpret_cast<reg_object *>(regob)->count : 0;
}

hashtab *reg_object_getclients(t_object *regob)
{
    return regob ? clients_of(reinterpret_cast<reg_object *>(regob)) : nullptr;
}

extern "C" {

// Name spaces.

hashtab *reg_object_namespace_lookup(t_symbol *name_space)
{
    if (hashtab *names = known_names(name_space))
        return names;
    void *v = nullptr;
    // Finds but never makes a table; null or empty names lead to null. Use this where a query
    // should leave no new table behind, and reg_object_namespace_fromsym where one is wanted.
    if (!name_space || is_empty(name_space) || !_reg_object_namespace ||
        hashtab_lookup(_reg_object_namespace, name_space, &v) != ERR_NONE)
        return nullptr;
    return static_cast<hashtab *>(v);
}

// Made under the lock: two threads making the same table at once would
// otherwise replace (and free) the first one with its registrations.
hashtab *reg_object_namespace_fromsym(t_symbol *name_space)
{
    if (hashtab *names = reg_object_namespace_lookup(name_space))
        return names;
    if (!name_space || is_empty(name_space) || !_reg_object_namespace)
        return nullptr;
    reg_lock();
    // Looked up a second time because another thread may have made the table between the first
    // lookup and the lock.
    hashtab *names = reg_object_namespace_lookup(name_space);
    if (!names) {
        names = hashtab_new(name_table_slots(name_space));
        if (names && hashtab_store(_reg_object_namespace, name_space, names) != ERR_NONE) {
            object_free(names);
            names = nullptr;
        }
        // Remembered only after the store succeeded: the short list is never cleaned up, so a
        // table that was freed must not get into it.
        if (names)
            remember_names(name_space, names);
    }
    reg_unlock();
    return names;
}

void object_obex_registered_set(void *x, long flag)
{
    if (t_obex_record *rec = obex_record_of(x)) {
        if (flag)
            rec->flags |= OBEX_FLAG_REGISTERED;
        else
            rec->flags &= ~static_cast<t_ptr_uint>(OBEX_FLAG_REGISTERED);
    }
}

void object_obex_regname_set(void *x, t_symbol *name_space, t_symbol *s)
{
    // Changes the names in the extension record and nothing else. No name table entry is added or
    // moved, so a lookup by the new name finds this object only if a record exists for it there.
    if (t_obex_record *rec = obex_record_of(x)) {
        rec->reg_namespace = name_space;
        rec->reg_name = s;
    }
}

// Registering.

void *object_register(t_symbol *name_space, t_symbol *s, void *x)
{
    // The caller must go on with the returned pointer, not with x. If the name is taken by an
    // object of the same class, that object comes back and x may have been freed; if x is still in
    // use under another name, a copy comes back.
    if (!x)
        return nullptr;
    t_obex_record *rec = object_obex_record_enforce(x);
    if (!rec) {
        cpost("trying to register object, but no obex pointer\n");
        return nullptr;
    }
    if (is_empty(s)) {
        object_unregister(x);
        return x;
    }
    // A null name asks for a generated one. object_unregister later hands the name to
    // symbol_unique_release, which can put it up for reuse.
    if (!s)
        s = symbol_unique();
    if (!name_space)
        name_space = _sym_nobox;
    if (g_zov_debug)
        object_post(nullptr, "registering: %s in %p", s->s_name, static_cast<void *>(name_space));
    // The prefix is reserved for the combined form. A lookup would split such a name at its colons
    // and might reach some other object, so x is returned without being registered.
    if (has_single_prefix(s)) {
        error("object_register: trying to register object using single symbol registered object syntax %s",
              s->s_name);
        return x;
    }
    hashtab *names = reg_object_namespace_fromsym(name_space);
    if (!names || (rec->flags & OBEX_FLAG_FREEING))
        return nullptr;

    // Held from the first search to the store, so that no other thread can register the same name
    // in between and have its record replaced.
    reg_lock();
    // Start-up makes the record classes; a registration that comes first
    // makes them itself.
    if (!s_reg_object_class)
        reg_object_init();
    bool still_registered = false;
    if ((rec->flags & OBEX_FLAG_REGISTERED) && rec->reg_namespace && rec->reg_name) {
        // An object has room for one name space and one name in its extension record, so it cannot
        // be in two name spaces at once. The existing registration is left as it was.
        if (rec->reg_namespace != name_space) {
            object_error(nullptr, "object_register: object already registered in %s, cannot reregister in %s",
                         rec->reg_namespace->s_name, name_space->s_name);
            reg_unlock();
            return nullptr;
        }
        if (rec->reg_name == s) {
            // Registering again under the same name adds one user. The object's reference count
            // and the record's count go up together, since object_unregister takes one from both
            // for each user that leaves.
            if (reg_object *r = record_in(names, s)) {
                object_retain(static_cast<t_object *>(x));
                r->count += 1;
            }
            reg_unlock();
            return x;
        }
        // object_unregister fails when other users remain. With a count of 2 it drops to 1 and
        // ERR_FAILED comes back: x keeps its old name for them and cannot simply take the new one.
        still_registered = object_unregister(x) != ERR_NONE;
    }

    reg_object *found = record_in(names, s);
    if (found && found->object) {
        t_object *registered = found->object;
        // The name is held by an object of another class, so there is nothing suitable to share. x
        // is handed to freeobject, and the caller must not touch it after the null result.
        if (object_classname(x) != object_classname(registered)) {
            freeobject(static_cast<t_object *>(x));
            reg_unlock();
            return nullptr;
        }
        // x is a duplicate of the object already there and is given up. It is spared when it is
        // the registered object itself or when others still use it under its old name.
        if (x != registered && !still_registered)
            freeobject(static_cast<t_object *>(x));
        object_retain(registered);
        found->count += 1;
        reg_unlock();
        return registered;
    }

    // x must stay available to its remaining users under the old name, so the new name gets a
    // copy.
    if (still_registered) {
        void *copy = object_method_imp(x, _sym_newcopy, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr);
        // A copy that is x itself, or registered already, would leave one
        // object under two names.
        if (!copy || copy == x) {
            reg_unlock();
            return nullptr;
        }
        // rec has to follow x to the copy. The flags and names written further down would
        // otherwise overwrite the registration of the original.
        rec = object_obex_record_enforce(copy);
        if (!rec || (rec->flags & OBEX_FLAG_REGISTERED)) {
            if (!rec)
                cpost("trying to register object, but no obex pointer\n");
            reg_unlock();
            return nullptr;
        }
        x = copy;
    }

    reg_object *r = reg_object_new(s, static_cast<t_object *>(x));
    if (!r) {
        reg_unlock();
        return x;
    }
    // Looked up just now under the lock: a name not found needs no second
    // search before it is appended, unless a copy was made since.
    long how = found || still_registered ? 0 : HASHTAB_STORE_APPEND;
    if (hashtab_storeflags(names, s, r, how) != ERR_NONE) {
        // reg_object_new already pointed the extension record at r. Clearing that first keeps
        // notifications from reading a freed record.
        rec->regob = nullptr;
        object_free(r);
        reg_unlock();
        return x;
    }
    r->name_space = name_space;
    rec->flags |= OBEX_FLAG_REGISTERED;
    rec->reg_namespace = name_space;
    rec->reg_name = s;
    // Released before the waiting subscribers are attached, because that step calls their notify
    // methods, which may do lengthy work or take other locks.
    reg_unlock();

    attach_waiting_subscribers(name_space, s, static_cast<t_object *>(x));
    return x;
}

t_symbol *object_register_unique(t_symbol *name_space, t_symbol *s, void *x)
{
    if (!name_space || !s || !x)
        return nullptr;
    hashtab *names = reg_object_namespace_fromsym(name_space);
    if (!names)
        return nullptr;
    t_symbol *chosen = s;
    if (record_in(names, s)) {
        char base[kUniqueNameBytes];
        // A trailing number is replaced rather than stacked. If "foo[3]" is taken, the base is
        // "foo" and the loop tries "foo[1]", "foo[2]" and so on. The cut is at the first bracket,
        // so "a[b]c" gives the base "a".
        const char *bracket = std::strchr(s->s_name, '[');
        size_t len = bracket ? static_cast<size_t>(bracket - s->s_name) : std::strlen(s->s_name);
        if (len >= sizeof base)
            return nullptr;
        std::memcpy(base, s->s_name, len);
        base[len] = 0;
        for (long i = 1;; ++i) {
            char candidate[kUniqueNameBytes];
            int n = std::snprintf(candidate, sizeof candidate, "%s[%ld]", base, i);
            if (n < 0 || static_cast<size_t>(n) >= sizeof candidate)
                return nullptr;
            chosen = gensym(candidate);
            if (!record_in(names, chosen))
                break;
        }
    }
    object_register(name_space, chosen, x);
    return chosen;
}

t_zov_err object_unregister(void *x)
{
    if (!object_is_valid(x))
        return ERR_NONE;
    t_obex_record *rec = obex_record_of(x);
    if (!rec)
        return ERR_NONE;
    // Read before any notification runs. A count of zero or less means the object is already on
    // its way out, which the last step needs to know even if there is no registration to remove.
    const bool freeing = refcount_of(rec) <= 0;
    hashtab *names = nullptr;
    if ((rec->flags & OBEX_FLAG_REGISTERED) && rec->reg_namespace && rec->reg_name)
        names = reg_object_namespace_lookup(rec->reg_namespace);
    if (names) {
        reg_lock();
        t_symbol *name_space = rec->reg_namespace;
        t_symbol *name = rec->reg_name;
        reg_object *r = name ? record_in(names, name) : nullptr;
        // The names in the extension record can be set by hand, so the record found under them may
        // belong to another object. Only a record that leads back to x may be changed.
        if (r && r->object == x) {
            if (r->count < 2) {
                r->count -= 1;
            } else if (std::atomic_ref<int>(rec->refcount).fetch_sub(1) - 1 > 0) {
                object_decrement_registered(x);
            }
            if (g_zov_debug)
                object_post(nullptr, "unregistering: %s in %p. ref count now %d", name->s_name,
                            static_cast<void *>(name_space), static_cast<int>(r->count));
            if (r->count > 0) {
                reg_unlock();
                return ERR_FAILED;
            }
            reg_unlock();
            // Sent while the record and its client table still exist, since the message reaches
            // the clients through them. The lock is given back first so that this call does not
            // hold it during the clients' methods.
            object_notify(x, _sym_free, nullptr);
            reg_lock();
            // While the lock was given back, a notify method or another thread may have finished
            // the unregistration and freed r. The pointer is therefore compared with the table's
            // entry before anything is read through it.
            if (record_in(names, name) == r) {
                if ((rec->flags & OBEX_FLAG_HASCLIENTS) && clients_of(r))
                    hashtab_funall(clients_of(r), fn_cast<method>(remove_server_cb), x);
                // The extension record is cleared before hashtab_delete, which frees the
                // reg_object that regob points to. The local copy of the name is still needed
                // afterwards, for the delete and for the unique pool.
                rec->flags &= ~static_cast<t_ptr_uint>(OBEX_FLAG_REGISTERED);
                rec->regob = nullptr;
                rec->reg_namespace = nullptr;
                rec->reg_name = nullptr;
                hashtab_delete(names, name);
                // The release itself tells a name of another form.
                t_zov_err pooled = symbol_unique_release(name);
                if (pooled != ERR_FAILED || symbol_is_unique(name)) {
                    if (pooled == ERR_DUPLICATE && g_zov_debug)
                        object_post(nullptr, "object_unregister: unique sym %s is already in the unique pool",
                                    name->s_name);
                    if (g_zov_debug)
                        object_post(nullptr, "object_unregister: slating unique sym %s for reuse", name->s_name);
                }
            }
            reg_unlock();
            return ERR_NONE;
        }
        reg_unlock();
    }
    // An object attached to itself hears "free" even without a registration.
    if (freeing && (rec->flags & OBEX_FLAG_AUTOSTIMULATE))
        object_notify(x, _sym_free, nullptr);
    return ERR_NONE;
}

t_zov_err object_decrement_registered(void *x)
{
    t_obex_record *rec = object_is_valid(x) ? obex_record_of(x) : nullptr;
    if (!rec || !(rec->flags & OBEX_FLAG_REGISTERED) || !rec->reg_namespace || !rec->reg_name)
        return ERR_NONE;
    hashtab *names = reg_object_namespace_lookup(rec->reg_namespace);
    if (!names)
        return ERR_NONE;
    reg_lock();
    if (reg_object *r = record_in(names, rec->reg_name)) {
        // Stops at 1. The last registration has to go through object_unregister, which tells the
        // clients and removes the record; a silent drop to 0 would skip both.
        if (r->count > 1)
            r->count -= 1;
        if (g_zov_debug)
            object_post(nullptr, "decrementing: %s in %p. ref count now %d", rec->reg_name->s_name,
                        static_cast<void *>(rec->reg_namespace), static_cast<int>(r->count));
    }
    reg_unlock();
    return ERR_NONE;
}

// Looking up.

t_object *object_findregistered_regob(t_symbol *name_space, t_symbol *s)
{
    if (!s || is_empty(s))
        return nullptr;
    t_symbol *embedded_space = nullptr;
    t_symbol *embedded_name = nullptr;
    // A combined name carries its own name space, and that must be the one asked for:
    // "obj:box:foo" is found in "box", while asking in "nobox" logs an error and gives null. If no
    // such object exists, the text is tried below as an ordinary name.
    if (split_single(s, &embedded_space, &embedded_name)) {
        reg_object *r = record_in(reg_object_namespace_lookup(embedded_space), embedded_name);
        if (r && r->object) {
            if (name_space != embedded_space) {
                object_error(nullptr,
                             "object_findregistered: looking for single sym registered object %s in "
                             "namespace:%s, but found in %s",
                             s->s_name, text_of(name_space), embedded_space->s_name);
                return nullptr;
            }
            s = embedded_name;
        }
    }
    // Unlike the lookup above, this makes the name table when a valid name space has none yet.
    reg_object *r = record_in(reg_object_namespace_fromsym(name_space), s);
    return r ? &r->ob : nullptr;
}

void *object_findregistered(t_symbol *name_space, t_symbol *s)
{
    reg_object *r = find_regob(name_space, s);
    // No reference is taken, so the pointer is good only while something else keeps the object
    // alive. Use object_findregistered_retain when it may be freed meanwhile.
    return r ? r->object : nullptr;
}

void *object_findregistered_retain(t_symbol *name_space, t_symbol *s)
{
    // The lock covers both the search and the retain, so that object_unregister cannot delete the
    // record between them. A non-null result carries a reference that the caller has to give back.
    reg_lock();
    reg_object *r = find_regob(name_space, s);
    t_object *x = r ? r->object : nullptr;
    // object_retain refuses an object whose count has reached zero.
    if (x && object_retain(x) != ERR_NONE)
        x = nullptr;
    reg_unlock();
    return x;
}

t_zov_err object_findregisteredbyptr(t_symbol **name_space, t_symbol **name, void *x)
{
    if (name_space)
        *name_space = nullptr;
    if (name)
        *name = nullptr;
    // Reads the names and not the registered flag, so names set by hand count too. The name output
    // is required. Passing null for name_space also drops the demand that one be set, which
    // object_subscribe uses.
    t_obex_record *rec = name && object_is_valid(x) ? obex_record_of(x) : nullptr;
    if (!rec)
        return ERR_FAILED;
    *name = rec->reg_name;
    if (name_space)
        *name_space = rec->reg_namespace;
    // The outputs can be partly filled at this point: an object with a name but no name space
    // leaves the name set and still gives ERR_FAILED. Go by the result, not by the outputs.
    if (!rec->reg_name || (name_space && !rec->reg_namespace))
        return ERR_FAILED;
    return ERR_NONE;
}

t_zov_err object_register_getnames(t_symbol *name_space, long *namecount, t_symbol ***names)
{
    hashtab *table = reg_object_namespace_fromsym(name_space);
    if (!table)
        return ERR_FAILED;
    hashtab_getkeys(table, namecount, names);
    return ERR_NONE;
}

// Single symbols.

t_symbol *reg_object_singlesym(t_symbol *name_space, t_symbol *s)
{
    if (!name_space || !s)
        return nullptr;
    reg_object *r = record_in(reg_object_namespace_lookup(name_space), s);
    // The reverse of split_single: "box" and "foo" give "obj:box:foo". The result is null unless
    // an object is registered there at the moment.
    return r && r->object ? make_single(name_space, s) : nullptr;
}

t_symbol *reg_object_singlesymbyptr(void *x)
{
    t_obex_record *rec = object_is_valid(x) ? obex_record_of(x) : nullptr;
    if (!rec || !(rec->flags & OBEX_FLAG_REGISTERED) || !rec->reg_namespace || !rec->reg_name)
        return nullptr;
    return make_single(rec->reg_namespace, rec->reg_name);
}

t_zov_err reg_object_singlesym_split_resolve(t_symbol *s, t_symbol **name_space, t_symbol **name, t_object **obj)
{
    if (!s || !name_space || !name)
        return ERR_FAILED;
    *name_space = nullptr;
    *name = nullptr;
    if (obj)
        *obj = nullptr;
    t_symbol *ns = nullptr;
    t_symbol *n = nullptr;
    if (!split_single(s, &ns, &n))
        return ERR_FAILED;
    // The outputs were cleared above and are filled only once an object has been found, so after a
    // failure they read null instead of naming something that does not exist.
    reg_object *r = record_in(reg_object_namespace_lookup(ns), n);
    if (!r || !r->object)
        return ERR_FAILED;
    *name_space = ns;
    *name = n;
    if (obj)
        *obj = r->object;
    return ERR_NONE;
}

// Attaching.

void object_attach_addserver(void *client, void *server)
{
    t_obex_record *rec = object_obex_record_enforce(client);
    if (!rec)
        return;
    // The servers field has two forms, and servercount tells which. With one server it holds the
    // server itself; from two on it holds a list. This spares a list for the common small case,
    // but reading the field without the count would mistake one for the other.
    if (rec->servercount <= 0 || !rec->servers) {
        rec->servers = server;
        rec->servercount = 1;
        return;
    }
    if (rec->servercount == 1) {
        linklist *list = linklist_new_locktype(LINKLIST_LOCK_MUTEX);
        if (!list)
            return;
        linklist_flags(list, CONTAINER_FLAG_REF);
        // Filled before the record shows it: no other thread holds it yet.
        linklist_append_unshared(list, rec->servers);
        linklist_append_unshared(list, server);
        rec->servers = list;
        rec->servercount = 2;
        return;
    }
    // The append returns an index, negative on failure. The count must follow the list exactly, as
    // it decides how the field is read.
    if (linklist_append(static_cast<linklist *>(rec->servers), server) >= 0)
        rec->servercount += 1;
}

void object_detach_removeserver(void *client, void *server)
{
    t_obex_record *rec = object_is_valid(client) ? obex_record_of(client) : nullptr;
    if (!rec || rec->servercount <= 0 || !rec->servers)
        return;
    if (rec->servercount == 1) {
        if (rec->servers == server) {
            rec->servers = nullptr;
            rec->servercount = 0;
        }
        return;
    }
    auto *list = static_cast<linklist *>(rec->servers);
    // A server is listed once. Clients such as the console hear from many
    // servers, and the newest go first (a patcher frees its boxes from the
    // last): searching from the head made freeing them quadratic.
    if (linklist_chuckobject_unique(list, server) != 0)
        return;
    rec->servercount -= 1;
    // Back at one server, the field returns to its direct form. The remaining server is read
    // before the list is freed, and the list only held references, so the server itself stays.
    if (rec->servercount == 1) {
        rec->servers = linklist_getindex(list, 0);
        object_free(list);
    }
}

}

namespace {

void *attach_to(reg_object *r, void *x)
{
    if (!r || !r->object)
        return nullptr;
    t_object *registered = r->object;
    // Attaching an object to itself sets a flag instead of making an entry. It is not counted in
    // nclients, and the object does not appear in its own server list.
    if (x == registered) {
        if (t_obex_record *rec = object_obex_record_enforce(x))
            rec->flags |= OBEX_FLAG_AUTOSTIMULATE;
        return registered;
    }
    if (t_obex_record *srec = obex_record_of(registered))
        srec->flags |= OBEX_FLAG_HASCLIENTS;

    reg_lock();
    // The table is made at the first attach, under the lock, so two clients arriving together
    // cannot each make one and lose the other's entry.
    if (!r->clients)
        std::atomic_ref<hashtab *>(r->clients).store(new_client_table(kClientSlots), std::memory_order_release);
    hashtab *clients = r->clients;
    if (!clients) {
        reg_unlock();
        return nullptr;
    }
    if (hashtab_hasentry(clients, key_of(x))) {
        if (g_zov_debug)
            object_post(nullptr, "object_attach: object %p is already attached to object %p", x,
                        static_cast<void *>(registered));
    } else {
        // Objects with thousands of clients keep short slot lists.
        t_atom_long slots = clients->h_slotcount;
        // nclients does not yet include x. With 201 clients in 13 slots, about 15 to a list, the
        // next attach moves them to 131 slots; with 2,001 in 131 slots, again about 15, to 1381.
        // If growing fails, the old table simply takes the new client.
        if (slots <= 13 && r->nclients > 200)
            grow_clients(r, 131);
        else if (slots > 13 && slots <= 131 && r->nclients > 2000)
            grow_clients(r, 1381);
        // Looked for just now under the lock: appended without a second search.
        if (hashtab_storeflags(clients_of(r), key_of(x), x, HASHTAB_STORE_APPEND) == ERR_NONE) {
            r->nclients += 1;
            // Both sides now know of each other: the server's table has the client and the
            // client's record has the server. It is done only for a newly stored client, which is
            // what keeps a server from being listed twice.
            object_attach_addserver(x, registered);
        }
    }
    reg_unlock();
    return registered;
}

t_zov_err detach_from(reg_object *r, void *x)
{
    if (!r || !r->object)
        return ERR_FAILED;
    t_object *registered = r->object;
    // Mirrors attach_to: the object's link to itself is just the flag, so there is no table entry
    // or server to remove.
    if (x == registered) {
        if (t_obex_record *rec = object_obex_record_enforce(x))
            rec->flags &= ~static_cast<t_ptr_uint>(OBEX_FLAG_AUTOSTIMULATE);
        return ERR_NONE;
    }
    t_obex_record *srec = obex_record_of(registered);
    if (!r->clients) {
        if (srec)
            srec->flags &= ~static_cast<t_ptr_uint>(OBEX_FLAG_HASCLIENTS);
        return ERR_FAILED;
    }

    reg_lock();
    // The entry is taken out without freeing the client, which merely stops listening.
    bool removed = hashtab_chuckkey(r->clients, key_of(x)) == ERR_NONE;
    // A notification walk may still be inside a table that was outgrown. Left there, the detached
    // client could be told of a change after it had gone.
    for (hashtab *t : r->retired)
        if (t)
            hashtab_chuckkey(t, key_of(x));
    if (removed && r->nclients > 0)
        r->nclients -= 1;
    // With the last client gone the flag is dropped, and notify_record skips the client walk
    // altogether.
    if (r->nclients == 0 && srec)
        srec->flags &= ~static_cast<t_ptr_uint>(OBEX_FLAG_HASCLIENTS);
    if (!removed) {
        if (g_zov_debug)
            object_post(nullptr, "object_detach: object %p wasn't attached to object %p", x,
                        static_cast<void *>(registered));
    } else {
        object_detach_removeserver(x, registered);
    }
    reg_unlock();
    return ERR_NONE;
}

}

extern "C" {

void *object_attach(t_symbol *name_space, t_symbol *s, void *x)
{
    return x ? attach_to(find_regob(name_space, s), x) : nullptr;
}

t_zov_err object_detach(t_symbol *name_space, t_symbol *s, void *x)
{
    return x ? detach_from(find_regob(name_space, s), x) : t_zov_err(ERR_FAILED);
}

t_zov_err object_attach_byptr(void *x, void *registered)
{
    t_symbol *name_space = nullptr;
    t_symbol *name = nullptr;
    if (object_findregisteredbyptr(&name_space, &name, registered) != ERR_NONE) {
        object_error(nullptr, "object_attach_byptr: %s is not registered. trying to attach %s",
                     text_of(object_classname(registered)), text_of(object_classname(x)));
        return ERR_FAILED;
    }
    if (x)
        attach_to(record_of_server(registered, name_space, name), x);
    return ERR_NONE;
}

t_zov_err object_attach_byptr_register(void *x, void *object_to_attach, t_symbol *name_space)
{
    t_symbol *ns = nullptr;
    t_symbol *name = nullptr;
    if (object_findregisteredbyptr(&ns, &name, object_to_attach) != ERR_NONE) {
        // An object without names gets a generated one here, in "nobox" if no name space is given,
        // because the attachment needs a record to hold the client table.
        ns = name_space ? name_space : _sym_nobox;
        name = symbol_unique();
        if (!object_register(ns, name, object_to_attach))
            return ERR_FAILED;
    }
    void *attached = x ? attach_to(record_of_server(object_to_attach, ns, name), x) : nullptr;
    // attach_to returns the registered object, so the comparison confirms that x is attached to
    // this very object and not to another one that held the name.
    return attached == object_to_attach ? ERR_NONE : ERR_FAILED;
}

t_zov_err object_detach_byptr(void *x, void *registered)
{
    t_symbol *name_space = nullptr;
    t_symbol *name = nullptr;
    t_zov_err err = object_findregisteredbyptr(&name_space, &name, registered);
    if (err == ERR_NONE && x)
        detach_from(record_of_server(registered, name_space, name), x);
    return err;
}

// Subscribing.

t_object *object_regob_subscription_entry_lookup(t_symbol *name_space, t_symbol *s)
{
    void *v = nullptr;
    hashtab *names = subscription_names(name_space, false);
    if (!names || hashtab_lookup(names, s, &v) != ERR_NONE)
        return nullptr;
    return static_cast<t_object *>(v);
}

t_object *object_regob_subscription_entry_get(t_symbol *name_space, t_symbol *s)
{
    if (!name_space || is_empty(name_space) || !s || !s_subscription_entry_class)
        return nullptr;
    reg_lock();
    t_object *found = object_regob_subscription_entry_lookup(name_space, s);
    if (!found) {
        // The name table for the space is made before the entry. Both happen under the lock after
        // a repeated search, so two callers asking for the same name get the same entry.
        hashtab *names = subscription_names(name_space, true);
        auto *e = names ? static_cast<reg_subscription_entry *>(object_alloc(s_subscription_entry_class)) : nullptr;
        if (e) {
            e->name_space = name_space;
            e->name = s;
            e->subscribers = hashtab_new(kSubscriberSlots);
            // Until the store succeeds nothing else owns the entry. Freeing it also frees its
            // subscriber table through subscription_entry_free, which copes with a table that
            // could not be made.
            if (!e->subscribers || hashtab_store(names, s, e) != ERR_NONE)
                object_free(e);
            else
                found = &e->ob;
        }
    }
    reg_unlock();
    return found;
}

t_zov_err object_regob_subscription_entry_delete(t_symbol *name_space, t_symbol *s)
{
    hashtab *names = subscription_names(name_space, false);
    return names ? hashtab_delete(names, s) : static_cast<t_zov_err>(ERR_FAILED);
}

void *object_subscribe(t_symbol *name_space, t_symbol *s, t_symbol *classname, void *x)
{
    if (!x)
        return nullptr;
    reg_lock();
    if (!s_subscriber_class)
        reg_object_init();
    auto *e = reinterpret_cast<reg_subscription_entry *>(object_regob_subscription_entry_get(name_space, s));
    // One subscription per client and name. A second one gives null and leaves the first in place,
    // with the class name it was made with.
    if (!e || hashtab_hasentry(e->subscribers, key_of(x))) {
        reg_unlock();
        return nullptr;
    }
    auto *sub = static_cast<reg_subscriber *>(object_alloc(s_subscriber_class));
    if (!sub) {
        reg_unlock();
        return nullptr;
    }
    sub->name_space = name_space;
    sub->name = s;
    sub->classname = classname;
    sub->client = static_cast<t_object *>(x);
    if (hashtab_store(e->subscribers, key_of(x), sub) != ERR_NONE) {
        object_free(sub);
        reg_unlock();
        return nullptr;
    }
    reg_unlock();

    void *registered = object_attach(name_space, s, x);
    // Null here does not mean that subscribing failed: the subscription is stored, and x will be
    // attached when an object registers under the name.
    if (!registered)
        return nullptr;
    t_symbol *name = nullptr;
    object_findregisteredbyptr(nullptr, &name, registered);
    // Calls x's method directly, so that x alone learns of the attachment. object_notify on the
    // registered object would tell its other clients as well.
    object_obex_notify_fn(x, name, s_sym_subscribe_attach, registered, registered);
    return registered;
}

t_zov_err object_unsubscribe(t_symbol *name_space, t_symbol *s, t_symbol *, void *x)
{
    if (!x)
        return ERR_FAILED;
    reg_lock();
    // Looked up, not made: a stray unsubscribe leaves no empty entry behind.
    auto *e = reinterpret_cast<reg_subscription_entry *>(object_regob_subscription_entry_lookup(name_space, s));
    if (!e || !hashtab_hasentry(e->subscribers, key_of(x))) {
        reg_unlock();
        return ERR_FAILED;
    }
    // The subscription goes first and the attachment second, both under the lock. A registration
    // made later then no longer finds x waiting.
    hashtab_delete(e->subscribers, key_of(x));
    object_detach(name_space, s, x);
    // An entry without subscribers would serve nobody, so the last one to leave takes it along.
    if (hashtab_getsize(e->subscribers) == 0)
        object_regob_subscription_entry_delete(name_space, s);
    reg_unlock();
    return ERR_NONE;
}

// Notifying.

void object_obex_notify_fn(void *client, t_symbol *s, t_symbol *msg, void *sender, void *data)
{
    if (method m = notify_method_of(client))
        fn_cast<notify_fn>(m)(client, s, msg, sender, data);
}

// Most objects told of a change have no extension record: that answer
// takes no frame.
t_zov_err object_notify(void *x, t_symbol *msg, void *data)
{
    t_class *c = obex_class_of_valid(x);
    // No class from the call above leaves two cases: a valid object simply has nobody to tell and
    // gives ERR_NONE, an invalid pointer gives ERR_FAILED.
    if (!c)
        return object_is_valid(x) ? ERR_NONE : ERR_FAILED;
    t_obex_record *rec = obex_record_of_table(obex_table_of_class(static_cast<t_object *>(x), c));
    // Clients, box and the flag for hearing oneself all hang on the extension record. Without one
    // there is nothing to send, which counts as success.
    if (!rec)
        return ERR_NONE;
    return notify_record(static_cast<t_object *>(x), c, rec, msg, data);
}

t_zov_err object_obex_autostimulate_set(void *x, long flag)
{
    t_obex_record *rec = object_obex_record_enforce(x);
    if (!rec)
        return ERR_FAILED;
    // The same flag that attaching an object to itself sets, but reachable without a registration.
    // An object marked this way also hears "free" from object_unregister when it goes.
    if (flag)
        rec->flags |= OBEX_FLAG_AUTOSTIMULATE;
    else
        rec->flags &= ~static_cast<t_ptr_uint>(OBEX_FLAG_AUTOSTIMULATE);
    return ERR_NONE;
}

}
