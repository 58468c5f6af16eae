// Declared attributes of class attributes, made on the first look at the
// attribute's extension (see the header).
#include "core/object/classes/attr_pending.h"

#include "core/object/classes/object_attr.h"
#include "core/object/instances/obex.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/hashtab.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

namespace {

constexpr long k_made_table_slots = 7; // the size an attribute's own table starts at

struct declaration {
    t_symbol *name;
    t_symbol *type;
    long flags;
    uint32_t first; // into the atoms held with it
    uint32_t count;
    bool readable; // the made attribute's getter answers the atoms as they stand
};

} // namespace

struct attr_pending_shared {
    std::vector<declaration> declarations;
    std::vector<t_atom> atoms;
};

namespace {

// Three allocations for an attribute declaring its own, which a class does
// a few of. One declaring a shared description alone, as the box attributes
// do, has none: its word points at the description, tagged.
struct pending_list {
    const attr_pending_shared *base = nullptr; // declared first
    attr_pending_shared own;
    std::vector<obex_data_entry> data; // plain values for the extension table, each key once
    std::atomic<bool> frozen{false};
};

// Taken to add to a list, to make one and to drop one. Lookups read lists
// without it: a list only grows while its class is set up, on the thread
// setting it up, and one made is kept (never freed), so that a lookup
// racing the making reads a whole list.
std::mutex s_make_lock;
std::atomic<long> s_pending{0};
std::atomic<bool> s_default_names_seen{false};

// Never destroyed: an attribute freed while the process ends may still be
// made first, after this file's statics are gone.
std::vector<pending_list *> &made_lists()
{
    static auto *lists = new std::vector<pending_list *>;
    return *lists;
}

// The word's low bits on a shared description (allocated, so aligned).
constexpr uintptr_t k_shared_bit = 1;
constexpr uintptr_t k_frozen_bit = 2;
constexpr uintptr_t k_bits = k_shared_bit | k_frozen_bit;

std::atomic_ref<void *> word_ref(t_object *x)
{
    return std::atomic_ref<void *>(reinterpret_cast<t_attr *>(x)->reserved);
}

uintptr_t bits_of(void *w)
{
    return reinterpret_cast<uintptr_t>(w) & k_bits;
}

void *shared_word(const attr_pending_shared *d)
{
    return reinterpret_cast<void *>(reinterpret_cast<uintptr_t>(d) | k_shared_bit);
}

// What a word holds: a list, a shared description alone, or nothing.
struct held {
    pending_list *list = nullptr;
    const attr_pending_shared *base = nullptr;
    bool frozen = false;
};

held held_by(void *w)
{
    if (!(bits_of(w) & k_shared_bit)) {
        auto *p = static_cast<pending_list *>(w);
        return {p, p ? p->base : nullptr, p && p->frozen.load(std::memory_order_relaxed)};
    }
    return {nullptr, reinterpret_cast<const attr_pending_shared *>(reinterpret_cast<uintptr_t>(w) & ~k_bits),
            (bits_of(w) & k_frozen_bit) != 0};
}

void set_word(t_object *x, void *w)
{
    word_ref(x).store(w, std::memory_order_release);
}

// Whether a plain attribute of this type stores these atoms and reads them
// back unchanged; a flag may restrict what its getter answers.
bool reads_back(t_symbol *type, long flags, long ac, const t_atom *av)
{
    if (flags != 0 || ac < 1 || !av)
        return false;
    for (long i = 0; i < ac; ++i) {
        const t_atom &a = av[i];
        bool same = false;
        if (type == _sym_atom)
            same = true;
        else if (type == _sym_symbol)
            same = a.a_type == ATOM_SYMBOL && a.a_w.w_sym;
        else if (type == _sym_long)
            same = a.a_type == ATOM_LONG;
        else if (type == _sym_char)
            same = a.a_type == ATOM_LONG && a.a_w.w_long >= 0 && a.a_w.w_long <= 255;
        else if (type == _sym_float64)
            same = a.a_type == ATOM_FLOAT;
        if (!same)
            return false;
    }
    return true;
}

bool valid_item(t_symbol *name, long ac, const t_atom *av)
{
    return name && ac >= 0 && (ac == 0 || av);
}

t_symbol *stored_type(t_symbol *type)
{
    return type && type->s_name && type->s_name[0] ? type : _sym_atom;
}

void append(attr_pending_shared &into, t_symbol *name, t_symbol *type, long flags, long ac, const t_atom *av)
{
    t_symbol *stored = stored_type(type);
    auto first = static_cast<uint32_t>(into.atoms.size());
    into.atoms.insert(into.atoms.end(), av, av + ac);
    into.declarations.push_back(
        {name, stored, flags, first, static_cast<uint32_t>(ac), reads_back(stored, flags, ac, av)});
}

// The attribute made from one declaration, as class_attr_addattr_atoms
// makes it.
t_object *make_one(const attr_pending_shared &from, const declaration &d)
{
    return attribute_new_atoms(d.name->s_name, d.type, d.flags, static_cast<long>(d.count),
                               d.count ? const_cast<t_atom *>(from.atoms.data()) + d.first : nullptr);
}

// The last declaration of NAME in FROM, or null.
const declaration *last_of(const attr_pending_shared &from, t_symbol *name)
{
    for (auto it = from.declarations.rbegin(); it != from.declarations.rend(); ++it)
        if (it->name == name)
            return &*it;
    return nullptr;
}

bool can_hold(t_object *x)
{
    return x && object_is_valid(x) && attr_pending_class(object_class_of(x)) && !x->o_inlet;
}

// The list of X, made when missing or when X holds a shared description
// alone; caller holds s_make_lock.
pending_list *list_enforce(t_object *x)
{
    void *w = attr_pending_word(x);
    if (w && !(bits_of(w) & k_shared_bit))
        return static_cast<pending_list *>(w);
    auto *p = new pending_list;
    p->base = held_by(w).base;
    // Freezing does not take the lock: a bit it sets meanwhile goes along.
    do
        p->frozen.store(held_by(w).frozen, std::memory_order_relaxed);
    while (!word_ref(x).compare_exchange_weak(w, p, std::memory_order_acq_rel));
    if (!w)
        s_pending.fetch_add(1, std::memory_order_relaxed);
    return p;
}

// Caller holds s_make_lock.
void unlink(t_object *x)
{
    set_word(x, nullptr);
    s_pending.fetch_sub(1, std::memory_order_relaxed);
}

} // namespace

void attr_default_name_note(t_symbol *name)
{
    static t_symbol *const defaultname = gensym("defaultname");
    if (name == defaultname)
        s_default_names_seen.store(true, std::memory_order_release);
}

bool attr_default_names_seen()
{
    return s_default_names_seen.load(std::memory_order_acquire);
}

bool attr_pending_declare(t_object *x, t_symbol *name, t_symbol *type, long flags, long ac, const t_atom *av)
{
    if (!can_hold(x) || !valid_item(name, ac, av))
        return false;
    attr_default_name_note(name);
    try {
        std::lock_guard<std::mutex> guard(s_make_lock);
        pending_list *p = list_enforce(x);
        if (p->own.declarations.capacity() == 0) {
            p->own.declarations.reserve(8);
            p->own.atoms.reserve(8);
        }
        append(p->own, name, type, flags, ac, av);
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

const attr_pending_shared *attr_pending_shared_new(const attr_pending_item *items, long n)
{
    if (n < 0 || (n > 0 && !items))
        return nullptr;
    for (long i = 0; i < n; ++i)
        if (!valid_item(items[i].name, items[i].ac, items[i].av))
            return nullptr;
    for (long i = 0; i < n; ++i)
        attr_default_name_note(items[i].name);
    try {
        auto *d = new attr_pending_shared;
        d->declarations.reserve(static_cast<size_t>(n));
        for (long i = 0; i < n; ++i)
            append(*d, items[i].name, items[i].type, items[i].flags, items[i].ac, items[i].av);
        return d;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

long attr_pending_shared_size(const attr_pending_shared *d)
{
    return d ? static_cast<long>(d->declarations.size()) : 0;
}

attr_pending_item attr_pending_shared_item(const attr_pending_shared *d, long i)
{
    const declaration &e = d->declarations[static_cast<size_t>(i)];
    return {e.name, e.type, e.flags, static_cast<long>(e.count), e.count ? d->atoms.data() + e.first : nullptr};
}

bool attr_pending_declare_shared(t_object *x, const attr_pending_shared *d)
{
    if (!d || !can_hold(x))
        return false;
    try {
        std::lock_guard<std::mutex> guard(s_make_lock);
        if (!attr_pending_word(x)) {
            set_word(x, shared_word(d));
            s_pending.fetch_add(1, std::memory_order_relaxed);
            return true;
        }
        pending_list *p = list_enforce(x);
        if (!p->base && p->own.declarations.empty()) {
            p->base = d;
            return true;
        }
        // After declarations of its own the description is copied, so that
        // the order stands. Room first: on failure nothing is taken.
        p->own.declarations.reserve(p->own.declarations.size() + d->declarations.size());
        p->own.atoms.reserve(p->own.atoms.size() + d->atoms.size());
        auto shift = static_cast<uint32_t>(p->own.atoms.size());
        p->own.atoms.insert(p->own.atoms.end(), d->atoms.begin(), d->atoms.end());
        for (declaration e : d->declarations) {
            e.first += shift;
            p->own.declarations.push_back(e);
        }
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

hashtab *attr_pending_make(t_object *x)
{
    if (attr_pending_word(x)) {
        std::lock_guard<std::mutex> guard(s_make_lock);
        if (void *w = attr_pending_word(x)) {
            held h = held_by(w);
            hashtab *attrs = hashtab_new(k_made_table_slots);
            if (attrs) {
                // Stored in order, so that a later declaration of a name
                // replaces the earlier one as it did when made at once.
                auto make_all = [attrs](const attr_pending_shared &from) {
                    for (const declaration &d : from.declarations)
                        if (t_object *a = make_one(from, d);
                            a && hashtab_storeflags(attrs, d.name, a, CONTAINER_FLAG_OBJ) != ERR_NONE)
                            object_free(a);
                };
                if (h.base)
                    make_all(*h.base);
                if (h.list)
                    make_all(h.list->own);
                // Frozen meanwhile, without the lock: the bit is on the word.
                bool frozen = h.frozen || held_by(attr_pending_word(x)).frozen;
                // On failure the table is gone and so are the declarations:
                // the attribute answers as one without attributes.
                obex_install_attributes(x, attrs, frozen, h.list ? h.list->data.data() : nullptr,
                                        h.list ? static_cast<long>(h.list->data.size()) : 0);
            }
            unlink(x);
            try {
                if (h.list)
                    made_lists().push_back(h.list);
            } catch (const std::bad_alloc &) {
                // Kept anyway: a lookup may still be reading it.
            }
        }
    }
    // Read after the list: the table is in place before the list goes.
    auto *first = static_cast<obex_inlet *>(std::atomic_ref<void *>(x->o_inlet).load(std::memory_order_acquire));
    return first ? first->i_obex : nullptr;
}

bool attr_pending_store_data(t_object *x, t_symbol *key, void *value)
{
    if (!key || !x || !attr_pending_holds(x, object_class_of(x)))
        return false;
    try {
        std::lock_guard<std::mutex> guard(s_make_lock);
        // Made meanwhile: the store goes to the table.
        if (!attr_pending_word(x))
            return false;
        pending_list *p = list_enforce(x);
        for (obex_data_entry &e : p->data)
            if (e.key == key) {
                e.value = value;
                return true;
            }
        p->data.push_back({key, value});
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

attr_pending_answer attr_pending_lookup(t_object *x, t_symbol *name, long *ac, const t_atom **av)
{
    if (!x || !attr_pending_holds(x, object_class_of(x)))
        return attr_pending_answer::none;
    void *w = attr_pending_word(x);
    if (!w)
        return attr_pending_answer::none;
    held h = held_by(w);
    // The last declaration of a name is the one the table keeps.
    const attr_pending_shared *from = h.list ? &h.list->own : nullptr;
    const declaration *d = from ? last_of(*from, name) : nullptr;
    if (!d && h.base)
        d = last_of(*(from = h.base), name);
    if (!d)
        return attr_pending_answer::absent;
    *ac = d->readable ? static_cast<long>(d->count) : 0;
    *av = d->readable ? from->atoms.data() + d->first : nullptr;
    return attr_pending_answer::found;
}

bool attr_attr_present(t_object *attr, t_symbol *name)
{
    long ac = 0;
    const t_atom *av = nullptr;
    // A name not declared is looked for among its class's attributes, which
    // makes nothing.
    switch (attr_pending_lookup(attr, name, &ac, &av)) {
    case attr_pending_answer::found:
        return true;
    case attr_pending_answer::absent:
        return object_attr_get_undeclared(attr, name) != nullptr;
    default:
        return object_attr_get(attr, name) != nullptr;
    }
}

bool attr_pending_freeze(t_object *x)
{
    if (!x || !attr_pending_holds(x, object_class_of(x)))
        return false;
    for (void *w = attr_pending_word(x);;) {
        if (!w)
            return false;
        if (bits_of(w) & k_shared_bit) {
            if (word_ref(x).compare_exchange_weak(
                    w, reinterpret_cast<void *>(reinterpret_cast<uintptr_t>(w) | k_frozen_bit),
                    std::memory_order_acq_rel))
                return true;
            continue;
        }
        auto *p = static_cast<pending_list *>(w);
        p->frozen.store(true, std::memory_order_relaxed);
        // Made meanwhile: the table is there to freeze.
        return attr_pending_word(x) == p;
    }
}

void attr_pending_free(t_attr *x)
{
    if (!x || !attr_pending_word(&x->ob))
        return;
    std::lock_guard<std::mutex> guard(s_make_lock);
    if (void *w = attr_pending_word(&x->ob)) {
        unlink(&x->ob);
        delete held_by(w).list; // a shared description is not its to free
    }
}

long attr_pending_count()
{
    return s_pending.load(std::memory_order_relaxed);
}
