// Declared attributes of class attributes, made on the first look at the
// attribute's extension (see the header).
#include "core/object/classes/attr_pending.h"

#include "core/object/classes/object_attr.h"
#include "core/object/instances/obex.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/hashtab.h"
#include "zov/object.h"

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
    uint32_t first; // into the list's atoms
    uint32_t count;
    bool readable; // the made attribute's getter answers the atoms as they stand
};

// One allocation for the list and two for what it holds, for most
// attributes: a class declares a few attributes of each.
struct pending_list {
    std::vector<declaration> declarations;
    std::vector<t_atom> atoms;
    std::atomic<bool> frozen{false};

    pending_list()
    {
        declarations.reserve(8);
        atoms.reserve(8);
    }
};

// Taken to add to a list, to make one and to drop one. Lookups read lists
// without it: a list only grows while its class is set up, on the thread
// setting it up, and one made is kept (never freed), so that a lookup
// racing the making reads a whole list.
std::mutex s_make_lock;
std::atomic<long> s_pending{0};

// Never destroyed: an attribute freed while the process ends may still be
// made first, after this file's statics are gone.
std::vector<pending_list *> &made_lists()
{
    static auto *lists = new std::vector<pending_list *>;
    return *lists;
}

pending_list *list_of(t_object *x)
{
    return static_cast<pending_list *>(attr_pending_word(x));
}

void set_list(t_object *x, pending_list *p)
{
    std::atomic_ref<void *>(reinterpret_cast<t_attr *>(x)->reserved).store(p, std::memory_order_release);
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

// The attribute made from one declaration, as class_attr_addattr_atoms
// makes it.
t_object *make_one(pending_list &p, const declaration &d)
{
    return attribute_new_atoms(d.name->s_name, d.type, d.flags, static_cast<long>(d.count),
                               d.count ? p.atoms.data() + d.first : nullptr);
}

// Caller holds s_make_lock.
void unlink(t_object *x)
{
    set_list(x, nullptr);
    s_pending.fetch_sub(1, std::memory_order_relaxed);
}

} // namespace

bool attr_pending_declare(t_object *x, t_symbol *name, t_symbol *type, long flags, long ac, const t_atom *av)
{
    if (!x || !name || !object_is_valid(x) || !attr_pending_class(object_class_of(x)) || x->o_inlet)
        return false;
    if (ac < 0 || (ac > 0 && !av))
        return false;
    try {
        std::lock_guard<std::mutex> guard(s_make_lock);
        pending_list *p = list_of(x);
        if (!p) {
            p = new pending_list;
            set_list(x, p);
            s_pending.fetch_add(1, std::memory_order_relaxed);
        }
        t_symbol *stored = type && type->s_name && type->s_name[0] ? type : _sym_atom;
        auto first = static_cast<uint32_t>(p->atoms.size());
        p->atoms.insert(p->atoms.end(), av, av + ac);
        p->declarations.push_back(
            {name, stored, flags, first, static_cast<uint32_t>(ac), reads_back(stored, flags, ac, av)});
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

hashtab *attr_pending_make(t_object *x)
{
    if (list_of(x)) {
        std::lock_guard<std::mutex> guard(s_make_lock);
        if (pending_list *p = list_of(x)) {
            hashtab *attrs = hashtab_new(k_made_table_slots);
            if (attrs) {
                // Stored in order, so that a later declaration of a name
                // replaces the earlier one as it did when made at once.
                for (const declaration &d : p->declarations)
                    if (t_object *a = make_one(*p, d);
                        a && hashtab_storeflags(attrs, d.name, a, CONTAINER_FLAG_OBJ) != ERR_NONE)
                        object_free(a);
                // On failure the table is gone and so are the declarations:
                // the attribute answers as one without attributes.
                obex_install_attributes(x, attrs, p->frozen.load(std::memory_order_relaxed));
            }
            unlink(x);
            try {
                made_lists().push_back(p);
            } catch (const std::bad_alloc &) {
                // Kept anyway: a lookup may still be reading it.
            }
        }
    }
    // Read after the list: the table is in place before the list goes.
    auto *first = static_cast<obex_inlet *>(std::atomic_ref<void *>(x->o_inlet).load(std::memory_order_acquire));
    return first ? first->i_obex : nullptr;
}

attr_pending_answer attr_pending_lookup(t_object *x, t_symbol *name, long *ac, const t_atom **av)
{
    if (!x || !attr_pending_holds(x, object_class_of(x)))
        return attr_pending_answer::none;
    const pending_list *p = list_of(x);
    if (!p)
        return attr_pending_answer::none;
    // The last declaration of a name is the one the table keeps.
    for (auto it = p->declarations.rbegin(); it != p->declarations.rend(); ++it)
        if (it->name == name) {
            *ac = it->readable ? static_cast<long>(it->count) : 0;
            *av = it->readable ? p->atoms.data() + it->first : nullptr;
            return attr_pending_answer::found;
        }
    return attr_pending_answer::absent;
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
    pending_list *p = list_of(x);
    if (!p)
        return false;
    p->frozen.store(true, std::memory_order_relaxed);
    // Made meanwhile: the table is there to freeze.
    return list_of(x) == p;
}

void attr_pending_free(t_attr *x)
{
    if (!x || !attr_pending_word(&x->ob))
        return;
    std::lock_guard<std::mutex> guard(s_make_lock);
    if (pending_list *p = list_of(&x->ob)) {
        unlink(&x->ob);
        delete p;
    }
}

long attr_pending_count()
{
    return s_pending.load(std::memory_order_relaxed);
}
