// Object extension tables and their records, instance methods, sticky
// tables, the placeholder first inlet and the "dll" chain nodes.
#include "core/object/instances/obex.h"

#include "core/containers/hashtab.h"
#include "core/object/classes/class.h"
#include "core/object/messages/dispatch.h"
#include "core/object/instances/obex_init.h"
#include "core/object/interfaces/post.h"
#include "core/object/instances/registration.h"
#include "core/object/instances/table_read.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <initializer_list>

namespace {

// The slot count is used both for an object's extension table and for its table of instance
// methods, which are expected to hold few keys.
constexpr long kObexSlots = 7;
constexpr long kStickySlots = 59;

// Null until obex_initclasses has made the class. The functions that need a placeholder inlet or a
// chain node test for that and fail instead of allocating.
t_class *s_obex_container_class = nullptr;
t_class *s_dll_class = nullptr;

// Interned once, so that a key can be recognised by comparing addresses, without touching its
// text.
struct obex_symbols {
    t_symbol *attributes = gensym("attributes");
    t_symbol *pound_p = gensym("#P");
    t_symbol *pound_b = gensym("#B");
    t_symbol *pound_s = gensym("#S");
    t_symbol *time = gensym("time");
    t_symbol *dumpout = gensym("dumpout");
    t_symbol *methods = gensym("methods");
    t_symbol *all = gensym("all");
    t_symbol *hashtab = gensym("hashtab");
};

// Made on first use, once, from whichever thread gets there first; every
// extension lookup asks, so the pointer is read before the guarded static.
std::atomic<const obex_symbols *> s_syms{nullptr};

[[gnu::noinline]] const obex_symbols &make_syms()
{
    // The language runs this initialisation once even when several threads arrive together. Each
    // of them may then store the pointer, but it is the same address every time.
    static const obex_symbols s;
    s_syms.store(&s, std::memory_order_release);
    return s;
}

const obex_symbols &syms()
{
    // The acquire pairs with the release in make_syms: a thread that sees the pointer also sees
    // the symbols behind it filled in.
    if (const obex_symbols *s = s_syms.load(std::memory_order_acquire)) [[likely]]
        return *s;
    return make_syms();
}

// Where an object keeps its table: the slot at the class's offset, the
// first inlet's slot, or nowhere.
enum class place_kind { none, offset, inlet };

// With 8-byte pointers, an offset of 24 in a 32-byte object fits, since 24 + 8 <= 32, while 28
// would end at 36 and gives none. Offset 0 means the first inlet, unless the class is small, and a
// negative offset gives none. obex_table_of_class applies the same tests when reading, so the two
// must change together.
place_kind place_of(const t_class *c)
{
    if (c->c_obexoffset > 0)
        return c->c_obexoffset + static_cast<t_ptr_int>(sizeof(void *)) <= c->c_size ? place_kind::offset
                                                                                     : place_kind::none;
    if (c->c_obexoffset == 0 && !c->c_small)
        return place_kind::inlet;
    return place_kind::none;
}

// Does no bounds check: call it only once place_of has answered offset for this class.
hashtab **offset_slot(t_object *x, const t_class *c)
{
    return reinterpret_cast<hashtab **>(reinterpret_cast<char *>(x) + c->c_obexoffset);
}

t_class *class_of_valid(void *x)
{
    return obex_class_of_valid(x);
}

hashtab *table_of(void *x)
{
    return obex_table_of(x);
}

t_obex_record *record_of(hashtab *t)
{
    return obex_record_of_table(t);
}

// Answers a table with its record attached, or null with nothing left allocated. The caller owns
// the table until it is placed on an object.
hashtab *make_table()
{
    hashtab *t = zov_hashtab::table_new(kObexSlots, 0);
    if (!t)
        return nullptr;
    // Cleared memory matters here: the quick words, the server count and the flags all start empty
    // without being set one by one.
    auto *rec = static_cast<t_obex_record *>(sysmem_newptrclear(sizeof(t_obex_record)));
    if (!rec) {
        object_free(t);
        return nullptr;
    }
    rec->notify = OBEX_NOTIFY_UNRESOLVED;
    rec->refcount = 1;
    t->h_obex = rec;
    return t;
}

// The record goes first, so freeing the table's values never sees it.
void free_table(hashtab *t)
{
    if (auto *rec = record_of(t)) {
        t->h_obex = nullptr;
        sysmem_freeptr(rec);
    }
    object_free(t);
}

// A placeholder first inlet for owner, ahead of the inlets it has, not yet
// linked in.
obex_inlet *container_alloc(t_object *owner)
{
    // The old head becomes the new inlet's successor, so the caller only has to store the result
    // in o_inlet to put it at the front of the chain.
    auto *x = static_cast<obex_inlet *>(object_alloc(s_obex_container_class));
    if (!x)
        return nullptr;
    x->i_receiver = nullptr;
    x->i_owner = owner;
    x->i_sym = nullptr;
    x->i_fn = nullptr;
    x->i_next = static_cast<obex_inlet *>(owner->o_inlet);
    x->i_connections = nullptr;
    x->i_position = 0;
    x->i_obex = nullptr;
    return x;
}

// A new table put where an object of class c keeps it, which is empty.
[[gnu::noinline]] hashtab *place_new_table(t_object *x, const t_class *c)
{
    // The caller must have found no table first, since whatever the slot holds is overwritten
    // without being freed.
    place_kind where = place_of(c);
    if (where == place_kind::none)
        return nullptr;
    // Made before the placeholder inlet, so that running out of memory here leaves the object's
    // inlets as they were.
    hashtab *t = make_table();
    if (!t)
        return nullptr;
    if (where == place_kind::offset) {
        *offset_slot(x, c) = t;
        return t;
    }
    // An object without inlets gets a placeholder first inlet to hold it.
    if (!x->o_inlet && !obex_container_new(x)) {
        free_table(t);
        return nullptr;
    }
    // o_inlet cannot be null here: it was there before, or obex_container_new has just set it.
    static_cast<obex_inlet *>(x->o_inlet)->i_obex = t;
    return t;
}

// object_obex_enforce for an object whose class c is known: the table in
// hand is answered inline, once a call is spent on making one.
inline hashtab *enforce_of(t_object *x, const t_class *c)
{
    // This read may itself produce a table: for a class with attributes still pending,
    // obex_table_of_class makes them.
    if (hashtab *t = obex_table_of_class(x, c))
        return t;
    return place_new_table(x, c);
}

// The record's word for a quick key, or null for any other key.
void **quick_word(t_obex_record *rec, t_symbol *key)
{
    // Only these five keys have a word in the record. Others, such as "dumpout" and "methods",
    // give null and live in the hash table alone.
    const obex_symbols &k = syms();
    if (key == k.attributes)
        return reinterpret_cast<void **>(&rec->attributes);
    if (key == k.pound_p)
        return reinterpret_cast<void **>(&rec->patcher);
    if (key == k.pound_b)
        return reinterpret_cast<void **>(&rec->box);
    if (key == k.time)
        return &rec->time;
    if (key == k.pound_s)
        return reinterpret_cast<void **>(&rec->scheduler);
    return nullptr;
}

// A store in the object's table t. The patcher, box and scheduler live in
// the record alone; "attributes" and "time" in both. Every way out is a
// return or a tail call: the record's quick keys are most of the stores.
t_zov_err store_both(hashtab *t, void **word, t_symbol *key, t_object *value, long flags)
{
    // The hash table goes first and the word follows only on success, so a failed store leaves the
    // word with its earlier value.
    t_zov_err err = hashtab_storeflags(t, key, value, flags);
    if (err == ERR_NONE)
        *word = value;
    return err;
}

inline t_zov_err store_in(hashtab *t, t_symbol *key, t_object *value, long flags)
{
    // A table set from outside may have no record. Every key then goes to the hash table, the
    // quick ones included.
    t_obex_record *rec = record_of(t);
    void **word = rec ? quick_word(rec, key) : nullptr;
    if (!word)
        return hashtab_storeflags(t, key, value, flags);
    const obex_symbols &k = syms();
    // For "#P", "#B" and "#S" the word is the whole store: flags has no effect and the hash table
    // is not touched.
    if (key != k.attributes && key != k.time) {
        *word = value;
        return ERR_NONE;
    }
    return store_both(t, word, key, value, flags);
}

// The first store on an object without a table makes it.
[[gnu::noinline]] t_zov_err store_in_new_table(t_object *x, const t_class *c, t_symbol *key, t_object *value,
                                               long flags)
{
    hashtab *t = place_new_table(x, c);
    if (!t)
        return ERR_FAILED;
    return store_in(t, key, value, flags);
}

// The first server the object is attached to, or null.
t_object *first_server(t_obex_record *rec)
{
    // The servers field changes its meaning with the count: at 1 it is the server itself, from 2
    // up it is a linklist of them. Reading it without looking at the count would treat one kind of
    // object as the other.
    if (rec->servercount <= 0 || !rec->servers)
        return nullptr;
    if (rec->servercount == 1)
        return static_cast<t_object *>(rec->servers);
    return static_cast<t_object *>(linklist_getindex(static_cast<linklist *>(rec->servers), 0));
}

void detach_from_servers(t_object *x, t_obex_record *rec)
{
    if (g_zov_debug)
        object_post(nullptr, "warning: object %p was freed but was still attached to %d registered object(s)",
                    static_cast<void *>(x), static_cast<int>(rec->servercount));
    // Each detach is expected to shorten the list, so the first server is asked for afresh every
    // time: a count of 2 goes to 1, then to 0, where first_server answers null.
    while (t_object *server = first_server(rec)) {
        t_symbol *name_space = nullptr, *name = nullptr;
        // The detach goes by name space and name, so a server that can't be found in the registry
        // ends the loop.
        if (object_findregisteredbyptr(&name_space, &name, server) != ERR_NONE)
            break;
        t_ptr_int before = rec->servercount;
        object_detach(name_space, name, x);
        // If the count did not fall, the same server would come back for ever.
        if (rec->servercount >= before)
            break;
    }
}

// The instance methods sit in a hash table of their own, stored in the extension table under
// "methods". With make false the object is left without one and null is answered.
hashtab *methods_table(t_object *x, bool make)
{
    t_object *t = nullptr;
    if (object_obex_lookup(x, syms().methods, &t) == ERR_NONE && t)
        return reinterpret_cast<hashtab *>(t);
    if (!make)
        return nullptr;
    hashtab *methods = hashtab_new(kObexSlots);
    if (!methods)
        return nullptr;
    if (object_obex_storeflags(x, syms().methods, reinterpret_cast<t_object *>(methods), 0) != ERR_NONE) {
        // Nothing else holds the new table when the store fails, so it is freed here.
        object_free(methods);
        return nullptr;
    }
    return methods;
}

void readonly_recursive(hashtab *t);

void *readonly_entry_cb(hashtab_entry *e, hashtab *t)
{
    // Plain values and memory blocks are never read as objects.
    if (!e || ((e->he_flags | t->h_flags) & (CONTAINER_FLAG_DATA | CONTAINER_FLAG_MEMORY)))
        return nullptr;
    void *value = e->he_value;
    if (!object_is_valid(value))
        return nullptr;
    if (object_classname(value) == syms().hashtab)
        readonly_recursive(static_cast<hashtab *>(value));
    else if (attr_pending_freeze(static_cast<t_object *>(value)))
        return nullptr;
    else if (hashtab *inner = table_of(value))
        readonly_recursive(inner);
    return nullptr;
}

// Walked in place: the table is read-only by now, so its lists take no lock.
void readonly_values(hashtab *t)
{
    // The table is passed along as the callback's argument, so that its own flags can be checked
    // for each entry.
    hashtab_funall_frozen(t, fn_cast<method>(readonly_entry_cb), t);
}

void readonly_recursive(hashtab *t)
{
    // The read-only mark also ends the recursion. Tables that refer to each other are each walked
    // once, because the mark is set before the values are visited.
    if (!t || t->h_readonly)
        return;
    hashtab_readonly(t, 1);
    readonly_values(t);
}

}

t_obex_record *object_obex_record(void *x)
{
    return obex_record_of(x);
}

t_obex_record *object_obex_record_enforce(void *x)
{
    // Null when no table could be made, and also when the object has a table without a record.
    return record_of(object_obex_enforce(x));
}

void obex_table_free(hashtab *t)
{
    free_table(t);
}

void obex_initclasses()
{
    // Makes the shared symbols at start-up, ahead of the first extension look-up that would
    // otherwise pay for it.
    syms();
    // Each class is made only while its pointer is null, so a repeated call keeps the existing
    // classes and retries one that could not be made.
    if (!s_obex_container_class) {
        t_class *c = class_new("obex_container", fn_cast<method>(obex_container_new),
                               fn_cast<method>(inlet_free), sizeof(obex_inlet), nullptr,
                               ATOM_PRIVATE, 0);
        if (c) {
            // With an extension offset of 0, a small class has no place for a table, so a
            // placeholder inlet never gets a placeholder of its own.
            c->c_small = 1;
            class_register(gensym("nobox"), c);
        }
        s_obex_container_class = c;
    }
    if (!s_dll_class)
        s_dll_class = class_new("dll", fn_cast<method>(dll_new), fn_cast<method>(dll_free),
                                sizeof(t_dll), nullptr, 0);
}

t_class *obex_container_class()
{
    return s_obex_container_class;
}

t_class *dll_class()
{
    return s_dll_class;
}

t_zov_err obex_install_attributes(t_object *x, hashtab *attrs, bool readonly, const obex_data_entry *data, long n)
{
    t_class *c = class_of_valid(x);
    if (!attrs)
        return ERR_FAILED;
    // A table is made only for an object that keeps it on the first inlet and has no inlet yet. In
    // any other case t stays null and the call fails below.
    hashtab *t = c && place_of(c) == place_kind::inlet && !x->o_inlet && s_obex_container_class ? make_table() : nullptr;
    if (!t || store_in(t, syms().attributes, &attrs->h_ob, CONTAINER_FLAG_OBJ) != ERR_NONE) {
        if (t)
            free_table(t);
        // The attributes are not in the table on this path, so freeing the table would not reach
        // them.
        object_free(attrs);
        return ERR_FAILED;
    }
    // These go through store_in, so a quick key among them lands in the record as it would in an
    // ordinary store.
    for (long i = 0; i < n; ++i)
        store_in(t, data[i].key, static_cast<t_object *>(data[i].value), CONTAINER_FLAG_DATA);
    // Freezing waits for the last store and comes before publication, so other threads first meet
    // this table in its final state.
    if (readonly)
        readonly_recursive(t);
    obex_inlet *first = container_alloc(x);
    if (!first) {
        // The table holds the attributes by now, so they go with it and must not be freed a second
        // time.
        free_table(t);
        return ERR_FAILED;
    }
    first->i_obex = t;
    // The release store comes last: a thread that reads this pointer with acquire sees the inlet
    // and its table complete.
    std::atomic_ref<void *>(x->o_inlet).store(first, std::memory_order_release);
    return ERR_NONE;
}

extern "C" {

hashtab *object_obex_get(void *x)
{
    return table_of(x);
}

// With an offset slot the new pointer simply replaces the old one, which is neither compared nor
// freed. The inlet case goes through object_obex_set_sneaky, which refuses to replace a different
// table.
t_zov_err object_obex_set(void *x, hashtab *obex)
{
    t_class *c = class_of_valid(x);
    if (!c)
        return ERR_FAILED;
    switch (place_of(c)) {
    case place_kind::offset:
        *offset_slot(static_cast<t_object *>(x), c) = obex;
        return ERR_NONE;
    case place_kind::inlet:
        return object_obex_set_sneaky(x, obex, nullptr);
    case place_kind::none:
        break;
    }
    return ERR_FAILED;
}

t_zov_err object_obex_set_sneaky(void *x, hashtab *obex, void *)
{
    t_class *c = class_of_valid(x);
    if (!c || c->c_small)
        return ERR_FAILED;
    auto *o = static_cast<t_object *>(x);
    if (!o->o_inlet) {
        // Clearing the table of an object without inlets is already done, so no placeholder is
        // made for it.
        if (!obex)
            return ERR_NONE;
        if (!obex_container_new(o))
            return ERR_FAILED;
    }
    auto *head = static_cast<obex_inlet *>(o->o_inlet);
    // Null clears the slot and storing the same table again succeeds. Swapping in a different one
    // takes two calls, the first with null.
    if (head->i_obex && obex && head->i_obex != obex) {
        object_post(nullptr, "object_obex_set_sneaky: already existing outlet object %s for %s",
                    object_classname(head->i_obex)->s_name, c->c_sym->s_name);
        return ERR_FAILED;
    }
    head->i_obex = obex;
    return ERR_NONE;
}

// Puts the placeholder in front of the existing inlets and makes it the owner's first. It is also
// the constructor of the "obex_container" class.
t_object *obex_container_new(t_object *owner)
{
    if (!s_obex_container_class || !object_is_valid(owner))
        return nullptr;
    obex_inlet *x = container_alloc(owner);
    if (!x)
        return nullptr;
    owner->o_inlet = x;
    return reinterpret_cast<t_object *>(x);
}

// Answers null for an invalid object, for a class with no place for a table, and when memory runs
// out.
hashtab *object_obex_enforce(void *x)
{
    t_class *c = class_of_valid(x);
    return c ? enforce_of(static_cast<t_object *>(x), c) : nullptr;
}

t_zov_err object_obex_lookup(void *x, t_symbol *key, t_object **value)
{
    if (!value)
        return ERR_FAILED;
    *value = nullptr;
    hashtab *t = table_of(x);
    if (!t)
        return ERR_FAILED;
    if (t_obex_record *rec = record_of(t)) {
        // A quick key answers ERR_NONE even when its word is empty, so asking for "#B" on an
        // object that never had a box gives success and a null value. Callers must test the value
        // as well as the error.
        if (void **word = quick_word(rec, key)) {
            *value = static_cast<t_object *>(*word);
            return ERR_NONE;
        }
    }
    void *found = nullptr;
    bool held = table_read(t, key, &found);
    *value = static_cast<t_object *>(found);
    return held ? ERR_NONE : ERR_FAILED;
}

t_zov_err object_obex_lookuplong(void *x, t_symbol *key, t_atom_long *value)
{
    if (!value)
        return ERR_FAILED;
    t_object *found = nullptr;
    // The value is written whether or not the key was found: a missing key gives an error and 0.
    t_zov_err err = object_obex_lookup(x, key, &found);
    *value = static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(found));
    return err;
}

t_zov_err object_obex_lookupsym(void *x, t_symbol *key, t_symbol **value)
{
    if (!value)
        return ERR_FAILED;
    t_object *found = nullptr;
    t_zov_err err = object_obex_lookup(x, key, &found);
    *value = reinterpret_cast<t_symbol *>(found);
    return err;
}

t_zov_err object_obex_storeflags(void *x, t_symbol *key, t_object *value, long flags)
{
    // A null x skips the report, and the class look-up below decides the result.
    if (x && !object_is_valid(x)) {
        object_error(nullptr, "object_class_internal: bad object %x",
                     static_cast<unsigned>(reinterpret_cast<uintptr_t>(x)));
        return ERR_FAILED;
    }
    t_class *c = object_class_of(x);
    if (!c)
        return ERR_FAILED;
    hashtab *t = obex_table_of_class(static_cast<t_object *>(x), c);
    if (!t) [[unlikely]]
        return store_in_new_table(static_cast<t_object *>(x), c, key, value, flags);
    return store_in(t, key, value, flags);
}

t_zov_err object_obex_store(void *x, t_symbol *key, t_object *value)
{
    return object_obex_storeflags(x, key, value, 0);
}

t_zov_err object_obex_storelong(void *x, t_symbol *key, t_atom_long value)
{
    // The number travels in the pointer itself, and object_obex_lookuplong casts it back. The data
    // flag marks it as a plain value, so that the read-only walk does not take it for an object.
    return object_obex_storeflags(x, key, reinterpret_cast<t_object *>(static_cast<t_ptr_int>(value)),
                                  CONTAINER_FLAG_DATA);
}

t_zov_err object_obex_storesym(void *x, t_symbol *key, t_symbol *value)
{
    return object_obex_storeflags(x, key, reinterpret_cast<t_object *>(value), CONTAINER_FLAG_DATA);
}

// The quick copy goes with the key: a chucked value belongs to the caller.
t_zov_err object_obex_chuck(void *x, t_symbol *key)
{
    hashtab *t = table_of(x);
    if (!t)
        return ERR_FAILED;
    const obex_symbols &k = syms();
    t_obex_record *rec = record_of(t);
    // For the patcher, box and scheduler, clearing the word is the whole removal, and it succeeds
    // even if the word was empty. "attributes" and "time" must leave the hash table too.
    if (void **word = rec ? quick_word(rec, key) : nullptr) {
        *word = nullptr;
        if (key != k.attributes && key != k.time)
            return ERR_NONE;
    }
    return hashtab_chuckkey(t, key);
}

t_zov_err object_obex_dumpout(void *x, t_symbol *s, long argc, t_atom *argv)
{
    t_object *outlet = nullptr;
    t_zov_err err = object_obex_lookup(x, syms().dumpout, &outlet);
    if (err != ERR_NONE)
        return err;
    // A negative count or a missing argument array turns into a message without arguments.
    if (argc < 0 || !argv)
        argc = 0;
    // A message sent to an outlet object leaves through it.
    if (outlet && s)
        typedmess(outlet, s, static_cast<short>(argc), argv);
    return ERR_NONE;
}

t_zov_err object_obex_needsschedpurge_set(void *x, long flag)
{
    // Makes the table if there is none, even when the flag is only being cleared.
    t_obex_record *rec = object_obex_record_enforce(x);
    if (!rec)
        return ERR_FAILED;
    if (flag)
        rec->flags |= OBEX_FLAG_PURGECLOCKS;
    else
        rec->flags &= ~static_cast<t_ptr_uint>(OBEX_FLAG_PURGECLOCKS);
    return ERR_NONE;
}

void object_obex_free_internal(t_object *x)
{
    hashtab *t = table_of(x);
    if (!t)
        return;
    const obex_symbols &k = syms();
    t_obex_record *rec = record_of(t);
    // Servers are left first, while the record that counts them is still in place.
    if (rec && rec->servercount > 0)
        detach_from_servers(x, rec);
    // Taken out so that the table's free leaves them alone. Most tables
    // never had these keys stored (the patcher and box live in the record):
    // each is searched inline, and only one found is taken out, from the
    // slot the search gave.
    for (t_symbol *key : {k.dumpout, k.pound_p, k.pound_b}) {
        t_atom_long slot;
        if (hashtab_find_slot(t, key, &slot))
            hashtab_chuck_at(t, slot, key);
    }
    // Cleared before the table goes, so that values freed with it find no
    // table on their owner.
    t_class *c = object_class_of(x);
    // The class is known to be good here, since table_of found a table through it.
    if (place_of(c) == place_kind::offset)
        *offset_slot(x, c) = nullptr;
    else if (x->o_inlet)
        static_cast<obex_inlet *>(x->o_inlet)->i_obex = nullptr;
    free_table(t);
}

void obex_recursive_readonly_cb(t_object *x)
{
    // Does nothing until obex_init has finished, so tables seen during start-up stay writable.
    if (!_obex_init_complete || !object_is_valid(x))
        return;
    // A hash table is frozen itself, with what it holds. For any other object it is the extension
    // table that is frozen, unless its attributes are still pending.
    if (object_classname(x) == syms().hashtab)
        readonly_recursive(reinterpret_cast<hashtab *>(x));
    else if (!attr_pending_freeze(x))
        readonly_recursive(table_of(x));
}

t_zov_err object_addmethod(t_object *x, method m, const char *name, ...)
{
    t_class *c = class_of_valid(x);
    if (!c)
        return ERR_BAD_POINTER;
    if (!name)
        return ERR_FAILED;
    // The mark is on the class, so one object with its own method sets it for every instance, and
    // neither object_deletemethod nor object_chuckmethod takes it away.
    c->c_flags |= CLASS_FLAG_INSTANCE_METHODS;
    messlist entry{};
    va_list args;
    va_start(args, name);
    // The variable arguments are the method's argument types, read into a message entry on the
    // stack from which the method object is then made.
    messlist_init(&entry, name, m, args);
    va_end(args);
    t_method_object *mo = method_object_new_messlist(&entry);
    if (!mo)
        return ERR_FAILED;
    t_object *sticky = nullptr;
    // Attributes kept by object_sticky for methods are applied to the new method before it can be
    // found in the table.
    if (object_obex_lookup(x, _sym_sticky_method, &sticky) == ERR_NONE && sticky)
        object_attrhash_apply(&mo->ob, reinterpret_cast<hashtab *>(sticky));
    hashtab *methods = methods_table(x, true);
    if (!methods) {
        object_free(mo);
        return ERR_FAILED;
    }
    return hashtab_storeflags(methods, entry.m_sym, mo, 0);
}

t_zov_err object_deletemethod(t_object *x, t_symbol *s)
{
    if (!x || !s)
        return ERR_BAD_POINTER;
    hashtab *methods = methods_table(x, false);
    if (!methods)
        return ERR_FAILED;
    // The result is dropped: a name that isn't there still gives ERR_NONE, and only a missing
    // methods table gives ERR_FAILED.
    hashtab_delete(methods, s);
    return ERR_NONE;
}

t_zov_err object_chuckmethod(t_object *x, t_symbol *s)
{
    if (!x || !s)
        return ERR_BAD_POINTER;
    hashtab *methods = methods_table(x, false);
    if (!methods)
        return ERR_FAILED;
    // Unlike object_deletemethod, this takes the method out without freeing it, so it belongs to
    // the caller afterwards.
    hashtab_chuckkey(methods, s);
    return ERR_NONE;
}

// Each kind has one table in the extension table, made at its first attribute, and maps attribute
// names to attribute objects.
t_zov_err object_sticky(t_object *x, t_symbol *kind, t_symbol *name, t_object *attr)
{
    if (!x || !kind || !name || !attr)
        return ERR_BAD_POINTER;
    t_object *found = nullptr;
    hashtab *table = nullptr;
    if (object_obex_lookup(x, kind, &found) == ERR_NONE && found) {
        table = reinterpret_cast<hashtab *>(found);
    } else {
        table = hashtab_new(kStickySlots);
        if (!table)
            return ERR_FAILED;
        // Marked before the table is stored on the object, while nothing else can reach it.
        hashtab_readonly(table, 1);
        if (object_obex_storeflags(x, kind, reinterpret_cast<t_object *>(table), 0) != ERR_NONE) {
            object_free(table);
            return ERR_FAILED;
        }
    }
    return hashtab_storeflags(table, name, attr, 0);
}

t_zov_err object_sticky_clear(t_object *x, t_symbol *kind, t_symbol *name)
{
    hashtab *t = table_of(x);
    t_object *found = nullptr;
    // Searches the hash table directly, past the record's words, so kind is matched only against
    // what was stored there.
    if (!t || !kind || hashtab_lookup(t, kind, reinterpret_cast<void **>(&found)) != ERR_NONE || !found)
        return ERR_FAILED;
    // A null name or "all" drops the whole table of this kind, and the next object_sticky makes a
    // new one. Any other name removes that one attribute.
    if (!name || name == syms().all)
        return hashtab_delete(t, kind);
    return hashtab_delete(reinterpret_cast<hashtab *>(found), name);
}

t_dll *dll_new(t_dll *prev)
{
    if (!s_dll_class)
        return nullptr;
    auto *x = static_cast<t_dll *>(object_alloc(s_dll_class));
    if (!x)
        return nullptr;
    x->d_prev = nullptr;
    x->d_next = nullptr;
    x->d_x1 = nullptr;
    x->d_x2 = nullptr;
    x->d_flags = 0;
    // Goes in right after prev: with A followed by B, a node made with A gives A, x, B. Without a
    // valid prev it starts a chain of its own.
    if (object_is_valid(prev)) {
        x->d_prev = prev;
        x->d_next = prev->d_next;
        if (x->d_next)
            x->d_next->d_prev = x;
        prev->d_next = x;
    }
    return x;
}

void dll_free(t_dll *x)
{
    // Joins the two neighbours to each other, so A, x, B becomes A, B. At either end of the chain
    // the missing side is skipped.
    if (x->d_prev)
        x->d_prev->d_next = x->d_next;
    if (x->d_next)
        x->d_next->d_prev = x->d_prev;
    x->d_prev = nullptr;
    x->d_next = nullptr;
}

void *dll_notify(t_object *x, t_symbol *s, void *a, void *b, void *c)
{
    t_object *target = nullptr;
    // The message name doubles as the extension key: the object stored under s receives the
    // message s with the three arguments. With no such object, the look-up's error code comes back
    // as the pointer value.
    t_zov_err err = object_obex_lookup(x, s, &target);
    if (err != ERR_NONE || !target)
        return reinterpret_cast<void *>(static_cast<t_ptr_int>(err));
    return object_method_imp(target, s, a, b, c, nullptr, nullptr, nullptr, nullptr, nullptr);
}

}
