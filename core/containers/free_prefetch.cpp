// Breadth-first prefetching of the objects a free is about to visit.
#include "core/containers/free_prefetch.h"

#include "core/containers/dictionary_prefetch.h"
#include "core/containers/hashtab.h"
#include "core/object/instances/object.h"
#include "core/sched/system/sysmem.h"
#include "zov/atomarray.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/linklist.h"
#include "zov/zstring.h"

#include <algorithm>
#include <bit>
#include <cstdint>

ZOV_LOCAL_TLS constinit thread_local int t_free_prefetch_depth = 0;

namespace {

constexpr uintptr_t kLine = 64;
// Levels walked at most: a box of a patcher document is about fifteen deep.
constexpr int kMaxLevels = 32;
// Atoms of one array looked at, and a record's lines brought in, at most.
constexpr t_atom_long kMaxAtoms = 64;
constexpr size_t kMaxRecord = 4 * kLine;

enum kind : uint8_t {
    K_OBJECT,      // an object of any class
    K_TABLE,       // a hash table: its slot map
    K_MAP,         // the slot map, read: the slots it marks
    K_SLOT,        // slot `index` of a table: its list
    K_LIST,        // a list: its first element
    K_ELEMENT,     // a slot list's or plain list's element: its item, the next
    K_ORDER,       // a dictionary's order list: its first element
    K_ORDER_ELEM,  // an order list's element: its entry, the next element
    K_ENTRY,       // a dictionary entry: its owned value
    K_ATOMS,       // an atom array: the objects it owns
};

struct part {
    const void *at;
    uint32_t index;
    kind k;
};

// Lines of a block from its header (the free checks it) to its last byte.
// The parts walked are at most two lines and a header long; an atom
// array's atoms take prefetch_span.
inline void prefetch_block(const void *p, size_t size)
{
    const char *first = static_cast<const char *>(p) - sizeof(sysmem_header);
    const char *last = static_cast<const char *>(p) + size - 1;
    __builtin_prefetch(first, 1, 3);
    __builtin_prefetch(last, 1, 3);
    if (size + sizeof(sysmem_header) > 2 * kLine)
        __builtin_prefetch(first + kLine, 1, 3);
}

inline void prefetch_span(const void *p, size_t size)
{
    const char *first = static_cast<const char *>(p) - sizeof(sysmem_header);
    const char *last = static_cast<const char *>(p) + size - 1;
    for (const char *at = first; at < last; at += kLine)
        __builtin_prefetch(at, 1, 3);
    __builtin_prefetch(last, 1, 3);
}

struct level {
    static constexpr int kParts = 384;
    part parts[kParts];
    int count = 0;

    // A part whose lines are already in (or asked for).
    void keep(const void *at, kind k, uint32_t index = 0)
    {
        if (at && count < kParts)
            parts[count++] = {at, index, k};
    }

    void add(const void *at, size_t size, kind k, uint32_t index = 0)
    {
        if (!at || count == kParts)
            return;
        prefetch_block(at, size);
        parts[count++] = {at, index, k};
    }
};

bool owned_object_atom(const t_atom &a)
{
    return a.a_type == ATOM_OBJECT && a.a_w.w_obj;
}

void object_step(const void *o, level &next)
{
    if (!object_is_valid(o))
        return;
    const t_class *c = object_class_of(o);
    if (!c)
        return;
    const t_symbol *name = c->c_sym;
    if (name == _sym_dictionary) {
        const auto *d = static_cast<const t_dictionary *>(o);
        next.add(d->d_hashtab, sizeof(t_hashtab), K_TABLE);
        next.add(d->d_linklist, sizeof(t_linklist), K_ORDER);
    } else if (name == _sym_atomarray) {
        const auto *a = static_cast<const t_atomarray *>(o);
        if (a->av && a->ac > 0) {
            prefetch_span(a->av, static_cast<size_t>(std::min(a->ac, kMaxAtoms)) * sizeof(t_atom));
            next.keep(a, K_ATOMS);
        }
    } else if (name == _sym_string) {
        const auto *s = static_cast<const t_string *>(o);
        if (s->s_text)
            prefetch_block(s->s_text, 1);
    } else if (c == zov_hashtab::table_class) {
        next.keep(o, K_TABLE);
    } else if (c == zov_linklist::list_class) {
        next.keep(o, K_LIST);
    } else {
        const char *record = static_cast<const char *>(o);
        for (size_t at = kLine; at < std::min(static_cast<size_t>(c->c_size), kMaxRecord); at += kLine)
            __builtin_prefetch(record + at, 1, 3);
    }
}

void table_step(const t_hashtab *t, level &next)
{
    // Tables of up to 64 slots mark their used slots in a word past the
    // array; a larger one is left to the free.
    if (!t->h_slots || t->h_slotcount <= 0 || t->h_slotcount > zov_hashtab::k_mapped_slots)
        return;
    next.keep(t, K_MAP);
    __builtin_prefetch(t->h_slots + t->h_slotcount, 1, 3);
}

void map_step(const t_hashtab *t, level &next)
{
    uint64_t map = *reinterpret_cast<const uint64_t *>(t->h_slots + t->h_slotcount);
    while (map) {
        int i = std::countr_zero(map);
        map &= map - 1;
        next.keep(t, K_SLOT, static_cast<uint32_t>(i));
        __builtin_prefetch(t->h_slots + i, 1, 3);
    }
}

void step(const part &p, level &next)
{
    switch (p.k) {
    case K_OBJECT:
        object_step(p.at, next);
        break;
    case K_TABLE:
        table_step(static_cast<const t_hashtab *>(p.at), next);
        break;
    case K_MAP:
        map_step(static_cast<const t_hashtab *>(p.at), next);
        break;
    case K_SLOT:
        next.add(static_cast<const t_hashtab *>(p.at)->h_slots[p.index], sizeof(t_linklist), K_LIST);
        break;
    case K_LIST:
        next.add(static_cast<const t_linklist *>(p.at)->l_head, sizeof(t_linklistelem), K_ELEMENT);
        break;
    case K_ORDER:
        next.add(static_cast<const t_linklist *>(p.at)->l_head, sizeof(t_linklistelem), K_ORDER_ELEM);
        break;
    case K_ELEMENT: {
        // A slot list's entries and a plain list's items are only freed:
        // their first lines are all the free reads.
        const auto *e = static_cast<const t_linklistelem *>(p.at);
        if (e->le_item)
            prefetch_block(e->le_item, sizeof(t_hashtab_entry));
        next.add(e->le_next, sizeof(t_linklistelem), K_ELEMENT);
        break;
    }
    case K_ORDER_ELEM: {
        const auto *e = static_cast<const t_linklistelem *>(p.at);
        next.add(e->le_item, sizeof(t_dictionary_entry), K_ENTRY);
        next.add(e->le_next, sizeof(t_linklistelem), K_ORDER_ELEM);
        break;
    }
    case K_ENTRY: {
        const auto *e = static_cast<const t_dictionary_entry *>(p.at);
        // An order list holds the dictionary's entries and nothing else.
        if (object_is_valid(e))
            next.add(dictionary_entry_owned_object(e), sizeof(t_object), K_OBJECT);
        break;
    }
    case K_ATOMS: {
        const auto *a = static_cast<const t_atomarray *>(p.at);
        if (!(a->flags & ATOMARRAY_FLAG_OWNED) || !a->av)
            break;
        for (t_atom_long i = 0, n = std::min(a->ac, kMaxAtoms); i < n; ++i)
            if (owned_object_atom(a->av[i]))
                next.add(a->av[i].a_w.w_obj, sizeof(t_object), K_OBJECT);
        break;
    }
    }
}

}

void free_prefetch_atoms(const t_atom *av, long n)
{
    level levels[2];
    level *from = &levels[0];
    level *to = &levels[1];
    for (long i = 0; i < n; ++i)
        if (owned_object_atom(av[i]))
            from->add(av[i].a_w.w_obj, sizeof(t_object), K_OBJECT);
    for (int depth = 0; depth < kMaxLevels && from->count; ++depth) {
        to->count = 0;
        for (int i = 0; i < from->count; ++i)
            step(from->parts[i], *to);
        std::swap(from, to);
    }
}
