/*
 * Remembers what a class declares about its attributes and which method answers a name, so that
 * repeated questions skip the full lookup. class_attr_table looks in a per-thread copy of the last
 * answer, then in a map under a lock, and has read_class build a table when neither is current.
 * zgetfn_remembered keeps its own small table per thread and needs no lock. Both compare a
 * generation number to notice changes. Attribute tables are shared and read-only, so one already
 * handed out outlives its replacement in the map.
 */
#include "patcher/boxes/attr_flag_cache.h"

#include "core/object/classes/attr_declare.h"
#include "core/object/classes/class.h"
#include "core/object/messages/dispatch.h"
#include "core/object/instances/local_tls.h"
#include "core/object/instances/object.h"
#include "core/object/instances/thread_room.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"

#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {

// An entry is current only if both the table pointer and the generation still match, so a class
// whose attribute table was swapped is read again.
struct cached {
    hashtab *table;
    t_atom_long generation; // class_attr_generation when read
    std::shared_ptr<const class_attrs> attrs;
};

// Guards the map and its entries, also while a table is being built.
std::mutex s_lock;

// Call only with s_lock held; the returned reference is to the shared map itself.
std::unordered_map<t_class *, cached> &cache()
{
    static std::unordered_map<t_class *, cached> m;
    return m;
}

// Only the first atom counts. A missing value, a failed read and a zero all answer false.
bool class_flag(t_class *c, t_symbol *attr, t_symbol *key)
{
    long ac = 0;
    t_atom *av = nullptr;
    bool set = class_attr_attr_getvalueof(c, attr, key, &ac, &av) == ERR_NONE && ac > 0 && av && atom_getlong(av);
    if (av)
        sysmem_freeptr(av);
    return set;
}

// Copies the atoms so that the getter's array can be freed here. An empty result covers both an
// absent value and a failed read.
std::vector<t_atom> class_value(t_class *c, t_symbol *attr, t_symbol *key)
{
    long ac = 0;
    t_atom *av = nullptr;
    std::vector<t_atom> value;
    if (class_attr_attr_getvalueof(c, attr, key, &ac, &av) == ERR_NONE && ac > 0 && av)
        value.assign(av, av + ac);
    if (av)
        sysmem_freeptr(av);
    return value;
}

t_symbol *class_stylealias(t_class *c, t_symbol *attr)
{
    static t_symbol *const stylealias = gensym("stylealias"), *const empty = gensym("");
    std::vector<t_atom> v = class_value(c, attr, stylealias);
    t_symbol *alias = v.empty() ? nullptr : atom_getsym(v.data());
    return alias == empty ? nullptr : alias;
}

// The first value of the attribute's own attribute when it is a symbol,
// else "nothing".
t_symbol *class_symbol(t_class *c, t_symbol *attr, t_symbol *key)
{
    std::vector<t_atom> v = class_value(c, attr, key);
    return !v.empty() && atom_gettype(v.data()) == ATOM_SYMBOL ? atom_getsym(v.data()) : _sym_nothing;
}

std::shared_ptr<const class_attrs> read_class(t_class *c)
{
    static t_symbol *const save = gensym("save"), *const frozen = gensym("frozen"),
                           *const autofrozen = gensym("autofrozen"), *const attr_attr_save = gensym("attr_attr_save"),
                           *const defaultname = gensym("defaultname"), *const legacydefault = gensym("legacydefault"),
                           *const legacyexception = gensym("legacyexception"),
                           *const dynamiccolor_default = gensym("dynamiccolor_default");
    long n = 0;
    t_symbol **names = nullptr;
    auto attrs = std::make_shared<class_attrs>();
    std::vector<class_attr_entry> *entries = &attrs->entries;
    // If the keys cannot be read the result is an empty table, not null, and it is cached like
    // another.
    if (hashtab_getkeys(c->c_attributes, &n, &names) == ERR_NONE && names) {
        // Some fields record a value and others mere presence: the default name and dynamic colour
        // tests ask only whether the attribute exists. A legacy default counts only when it has a
        // value and no exception flag is set.
        for (long i = 0; i < n; ++i)
            entries->push_back({names[i], class_flag(c, names[i], save), class_flag(c, names[i], frozen),
                                class_flag(c, names[i], autofrozen), class_flag(c, names[i], attr_attr_save),
                                class_attr_get(c, names[i]), class_stylealias(c, names[i]),
                                class_attr_attr_get(c, names[i], defaultname) != nullptr,
                                class_value(c, names[i], _sym_default),
                                !class_value(c, names[i], legacydefault).empty() &&
                                    !class_flag(c, names[i], legacyexception),
                                class_attr_attr_get(c, names[i], dynamiccolor_default) != nullptr,
                                class_symbol(c, names[i], dynamiccolor_default)});
        sysmem_freeptr(names);
    }
    // Gives an order by name that does not depend on the hash table. It has to come before the
    // next loop, which stores addresses of entries that sorting would leave pointing at other
    // attributes.
    std::sort(entries->begin(), entries->end(), [](const class_attr_entry &a, const class_attr_entry &b) {
        return std::strcmp(a.name->s_name, b.name->s_name) < 0;
    });
    // From here on the entry vector must neither grow nor be reordered, as the name map and both
    // lists point into it.
    for (const class_attr_entry &e : *entries) {
        attrs->named.emplace(e.name, &e);
        if (e.save || e.frozen)
            attrs->saved.push_back(&e);
        if (e.attr_attr_save)
            attrs->attr_saved.push_back(&e);
    }
    return attrs;
}

}

std::shared_ptr<const class_attrs> class_attr_table(t_class *c)
{
    if (!c || !c->c_attributes)
        return nullptr;
    // Read before the table is built: if the class changes meanwhile, the entry carries the older
    // number and the next call builds it again.
    t_atom_long generation = class_attr_generation();
    // A save asks the same class for each of its boxes, and for each
    // colour of each box: the last class asked on this thread answers
    // without the lock.
    thread_local t_class *last_class = nullptr;
    // Holds a share of its table, which therefore stays alive until this thread asks for another
    // class or ends.
    thread_local cached last{};
    if (last_class == c && last.attrs && last.table == c->c_attributes && last.generation == generation)
        return last.attrs;
    // Held through read_class, so two threads never build the same table at once. The mutex is not
    // recursive: nothing called while it is held may come back here.
    std::lock_guard<std::mutex> guard(s_lock);
    cached &slot = cache()[c];
    if (!slot.attrs || slot.table != c->c_attributes || slot.generation != generation)
        slot = {c->c_attributes, generation, read_class(c)};
    last_class = c;
    last = slot;
    return slot.attrs;
}

method zgetfn_remembered(t_object *x, t_symbol *s)
{
    // The header read inline: every box and cord a load makes asks a dozen.
    t_class *c = object_is_valid(x) ? object_class_of(x) : nullptr;
    // Methods of an object's own answer before its class's.
    if (!c || (c->c_flags & CLASS_FLAG_INSTANCE_METHODS))
        return zgetfn(x, s);
    struct seen {
        t_class *c;
        t_symbol *s;
        t_atom_long generation;
        method fn;
    };
    // One slot per class and name: a free or a save asks a few names of
    // every box and cord, and a search through the slots would cost as
    // much as the lookup.
    struct seen_table {
        seen slots[64];
    };
    ZOV_LOCAL_TLS constinit thread_local seen_table *t_seen = nullptr;
    seen_table *slots = t_seen;
    // If no table can be made for this thread, the plain lookup still answers, only without being
    // remembered.
    if (!slots) [[unlikely]] {
        slots = thread_room_make(t_seen);
        if (!slots)
            return zgetfn(x, s);
    }
    // Mixes both addresses and keeps the top 6 bits of the product, giving 0 to 63 for the 64
    // slots. The shift and the array size must change together.
    uint64_t key = (reinterpret_cast<uintptr_t>(c) + reinterpret_cast<uintptr_t>(s) * 31) * 0x9E3779B97F4A7C15ull;
    seen &e = slots->slots[key >> 58];
    t_atom_long generation = class_methods_generation();
    // Tests the key and not the method, so a remembered null, meaning no such method, is a hit as
    // well.
    if (e.c == c && e.s == s && e.generation == generation)
        return e.fn;
    method fn = zgetfn(x, s);
    // Two pairs that share a slot simply overwrite each other; the loser is looked up again next
    // time.
    e = {c, s, generation, fn};
    return fn;
}

// The result points into attrs, so the caller has to keep its shared pointer while using it. An
// unknown name gives null.
const class_attr_entry *class_attr_find(const class_attrs &attrs, t_symbol *name)
{
    auto at = attrs.named.find(name);
    return at != attrs.named.end() ? at->second : nullptr;
}

// A method that takes more than x and arg finds null in the seven arguments that follow.
void *call_as_message(method m, void *x, void *arg)
{
    using call8_fn = void *(*)(void *, void *, void *, void *, void *, void *, void *, void *, void *);
    return fn_cast<call8_fn>(m)(x, arg, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// True if the object answers "attr_getnames" itself or through its class.
bool attr_names_hooked(t_object *x)
{
    static t_symbol *const getnames = gensym("attr_getnames");
    return zgetfn_remembered(x, getnames) != nullptr;
}

bool attr_is_local(t_object *x, t_symbol *name)
{
    return attr_is_local(attr_instance_table(x), name);
}

// A null table means the object has no attributes of its own, and an entry holding null does not
// count either.
bool attr_is_local(hashtab *own, t_symbol *name)
{
    void *found = nullptr;
    return own && hashtab_lookup(own, name, &found) == ERR_NONE && found;
}
