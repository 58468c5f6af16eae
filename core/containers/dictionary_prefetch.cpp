// Level-at-a-time prefetching of dictionaries, atom arrays and hash-table
// lookups: each step reads the parts the step before prefetched and
// prefetches what they point to.
#include "core/containers/dictionary_prefetch.h"

#include "core/containers/hashtab.h"
#include "core/object/instances/object.h"
#include "core/symbols/atoms/symbol.h"
#include "zov/atomarray.h"
#include "zov/common_symbols.h"
#include "zov/symbol.h"
#include "zov/zstring.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

constexpr uintptr_t kLine = 64;
// Atoms beyond these are left to the hardware's own stream detection.
constexpr t_atom_long kMaxAtoms = 16;

enum part_kind {
    PART_OBJECT,      // an object of any class
    PART_ORDER,       // a dictionary's order list
    PART_ELEMENT,     // element `index` of an order list (the part is the list)
    PART_ENTRY,       // a dictionary entry
    PART_LOOKUP,      // a lookup at level `index` (the part is the table)
    PART_NAME,        // a string's name at level `index`, to be looked up in `table`
    PART_DEEPER,      // a part that a looked-up value led to, at level `index`
};

// Every line of [p, p + size); write intent for parts the reader changes
// (locks, a list's walk count). The parts span two or three lines at most.
template <bool Write = false>
inline void prefetch_span(const void *p, size_t size)
{
    const char *first = static_cast<const char *>(p);
    const char *last = first + size - 1;
    __builtin_prefetch(first, Write ? 1 : 0, 3);
    if (size > kLine)
        __builtin_prefetch(first + kLine, Write ? 1 : 0, 3);
    __builtin_prefetch(last, Write ? 1 : 0, 3);
}

// The class name of a valid object, else null.
t_symbol *class_name(const void *object)
{
    if (!object_is_valid(object))
        return nullptr;
    const t_class *c = object_class_of(object);
    return c ? c->c_sym : nullptr;
}

// The classes of the parts kept from one step to the next: a part freed
// meanwhile fails the test (its header is cleared), and one reused for
// another object is read only as that class allows.
struct part_classes {
    t_symbol *linklist = gensym("linklist");
    t_symbol *dictionary_entry = gensym("dictionary_entry");
};

const part_classes *s_classes;

// Made by the first part queued, before any step reads it.
const part_classes &classes()
{
    return *s_classes;
}

void classes_init()
{
    static const part_classes c;
    s_classes = &c;
}

bool is_a(const void *object, t_symbol *name)
{
    return class_name(object) == name;
}

const t_dictionary_entry *peek_entry(const t_dictionary *d, const t_symbol *key)
{
    const linklist *order = d ? d->d_linklist : nullptr;
    for (const linklistelem *e = order ? order->l_head : nullptr; e; e = e->le_next) {
        const auto *entry = static_cast<const t_dictionary_entry *>(e->le_item);
        if (entry && entry->de_key == key)
            return entry;
    }
    return nullptr;
}

// Element index of a list, reached afresh from its head.
const linklistelem *element_at(const void *list, int index)
{
    if (!is_a(list, classes().linklist))
        return nullptr;
    const linklistelem *e = static_cast<const linklist *>(list)->l_head;
    for (; e && index > 0; --index)
        e = e->le_next;
    return e;
}

using part = prefetch_queue::part;

// The parts found at one level, kept while there is room.
struct next_parts {
    part *parts;
    int count;
    long item;
    prefetch_deeper deeper;

    // Prefetches [at, at + size) and keeps `kept` (at itself unless given).
    template <bool Write = false>
    void add(const void *at, size_t size, int kind, const void *kept = nullptr, int index = 0,
             const t_symbol *key = nullptr, const t_hashtab *table = nullptr)
    {
        if (!at || count == prefetch_queue::kParts)
            return;
        prefetch_span<Write>(at, size);
        parts[count++] = {kept ? kept : at, key, table, item, kind, index};
    }
};

// A string's name at level `level`: 0 its record, 1 its text, 2 to 4 the
// symbol table's parts (symbol_prefetch 0 to 2); then, for a name to be
// looked up in a table, its symbol and the lookup's level 0.
void name_step(const t_string *s, int level, const t_hashtab *table, next_parts &next)
{
    if (!s->s_text || s->s_len < 0)
        return;
    auto len = static_cast<size_t>(s->s_len);
    if (level == 0) {
        next.add(s->s_text, len + 1, PART_NAME, s, 1, nullptr, table);
        return;
    }
    if (level < kPrefetchNameLevels - 1) {
        if (symbol_prefetch(s->s_text, len, level - 1) || table)
            next.add(s, sizeof(t_string), PART_NAME, s, level + 1, nullptr, table);
        return;
    }
    if (!table)
        return;
    const t_symbol *key = gensym_len(s->s_text, len);
    if (!key || !table->h_slots || table->h_slotcount <= 0)
        return;
    __builtin_prefetch(table->h_slots + hashtab_slot_of(table, key));
    next.add(table, sizeof(t_hashtab), PART_LOOKUP, table, 0, key);
}

// Objects of other classes bring in the rest of their record (a few lines)
// and their first inlet and outlet.
constexpr size_t kMaxRecord = 5 * kLine;

void object_step(const void *object, next_parts &next)
{
    if (!object_is_valid(object))
        return;
    const t_class *c = object_class_of(object);
    if (!c)
        return;
    if (c->c_sym == _sym_dictionary) {
        const auto *d = static_cast<const t_dictionary *>(object);
        if (d->d_hashtab)
            prefetch_span(d->d_hashtab, sizeof(t_hashtab));
        if (d->d_locking && d->d_lock)
            prefetch_span<true>(d->d_lock, kLine);
        // A walk of the list counts itself in it.
        next.add<true>(d->d_linklist, sizeof(linklist), PART_ORDER);
    } else if (c->c_sym == _sym_atomarray) {
        const auto *a = static_cast<const t_atomarray *>(object);
        if (a->av && a->ac > 0) {
            const t_atom *av = a->av;
            for (t_atom_long i = 0, n = std::min(a->ac, kMaxAtoms); i < n; i += kLine / sizeof(t_atom))
                __builtin_prefetch(av + i);
            __builtin_prefetch(av + std::min(a->ac, kMaxAtoms) - 1);
        }
    } else if (c->c_sym == _sym_string) {
        // Read as a symbol, most likely: its text and the symbol table's
        // parts for it.
        name_step(static_cast<const t_string *>(object), 0, nullptr, next);
    } else {
        const auto *o = static_cast<const t_object *>(object);
        const char *record = static_cast<const char *>(object);
        for (size_t at = kLine; at < std::min(static_cast<size_t>(c->c_size), kMaxRecord); at += kLine)
            __builtin_prefetch(record + at);
        if (!c->c_small) {
            if (o->o_inlet)
                __builtin_prefetch(o->o_inlet);
            if (o->o_outlet)
                __builtin_prefetch(o->o_outlet);
        }
    }
}

void element_step(const part &p, next_parts &next)
{
    const linklistelem *e = element_at(p.at, p.index);
    if (!e)
        return;
    next.add(e->le_item, sizeof(t_dictionary_entry), PART_ENTRY);
    next.add(e->le_next, sizeof(linklistelem), PART_ELEMENT, p.at, p.index + 1);
}

// A table's value is an object unless the table or the entry says it is a
// plain value or a memory block.
bool holds_objects(const t_hashtab *table, const t_hashtab_entry *e)
{
    constexpr t_atom_long kNotObjects = CONTAINER_FLAG_DATA | CONTAINER_FLAG_MEMORY;
    return e->he_value && !(table->h_flags & kNotObjects) && !(e->he_flags & kNotObjects);
}

// A lookup is walked afresh from its table at each step, as the table may
// grow (a new slot array, new slot lists) between two steps. Levels: 1 the
// slot's list, 2 its first element, 3 that element's entry and the next
// element, 4 the first entry's value when its key matches, else the second
// element's entry, 5 that entry's value; an object value then goes on as
// any object. Longer slot lists are left cold.
void lookup_step(const part &p, next_parts &next)
{
    const auto *table = static_cast<const t_hashtab *>(p.at);
    if (!table->h_slots || table->h_slotcount <= 0)
        return;
    const linklist *list = table->h_slots[hashtab_slot_of(table, p.key)];
    int level = p.index + 1;
    if (!list || level == 1) {
        next.add(list, sizeof(linklist), PART_LOOKUP, table, level, p.key);
        return;
    }
    const linklistelem *e = list->l_head;
    if (level == 2) {
        next.add(e, sizeof(linklistelem), PART_LOOKUP, table, level, p.key);
        return;
    }
    // Element j came at level 2 + j, its entry at 3 + j, the value at 4 + j.
    for (int j = 0; e && j < 2; ++j, e = e->le_next) {
        if (level == 3 + j) {
            next.add(e->le_item, sizeof(t_hashtab_entry), PART_LOOKUP, table, level, p.key);
            if (e->le_next)
                prefetch_span(e->le_next, sizeof(linklistelem));
            return;
        }
        const auto *entry = static_cast<const t_hashtab_entry *>(e->le_item);
        if (entry && entry->he_key == p.key) {
            if (level == 4 + j && holds_objects(table, entry)) {
                next.add(entry->he_value, sizeof(t_object), PART_OBJECT);
                if (next.deeper)
                    next.add(entry->he_value, sizeof(t_object), PART_DEEPER);
            }
            return;
        }
    }
}

void part_step(const part &p, next_parts &next)
{
    switch (p.kind) {
    case PART_OBJECT:
        object_step(p.at, next);
        break;
    case PART_ORDER:
        if (const linklistelem *e = element_at(p.at, 0))
            next.add(e, sizeof *e, PART_ELEMENT, p.at, 0);
        break;
    case PART_ELEMENT:
        element_step(p, next);
        break;
    case PART_ENTRY:
        if (is_a(p.at, classes().dictionary_entry))
            next.add(dictionary_entry_owned_object(static_cast<const t_dictionary_entry *>(p.at)),
                     sizeof(t_dictionary), PART_OBJECT);
        break;
    case PART_LOOKUP:
        lookup_step(p, next);
        break;
    case PART_DEEPER:
        if (const void *more = next.deeper ? next.deeper(p.at, p.index) : nullptr)
            next.add(more, kLine, PART_DEEPER, more, p.index + 1);
        break;
    case PART_NAME:
        // Checked afresh at each level.
        if (is_a(p.at, _sym_string))
            name_step(static_cast<const t_string *>(p.at), p.index, p.table, next);
        break;
    }
}

void queue_part(prefetch_queue *q, const part &p)
{
    if (!s_classes)
        classes_init();
    if (q->count < prefetch_queue::kParts)
        q->parts[q->current][q->count++] = p;
}

}

void prefetch_queue_object(prefetch_queue *q, long item, const void *object)
{
    if (!object)
        return;
    prefetch_span(object, sizeof(t_dictionary));
    queue_part(q, {object, nullptr, nullptr, item, PART_OBJECT, 0});
}

void prefetch_queue_lookup(prefetch_queue *q, long item, const t_hashtab *table, const t_symbol *key)
{
    if (!table || !table->h_slots || table->h_slotcount <= 0)
        return;
    __builtin_prefetch(table->h_slots + hashtab_slot_of(table, key));
    queue_part(q, {table, key, nullptr, item, PART_LOOKUP, 0});
}

void prefetch_queue_lookup_string(prefetch_queue *q, long item, const t_hashtab *table, const void *string)
{
    if (!table || !string)
        return;
    prefetch_span(string, sizeof(t_string));
    queue_part(q, {string, nullptr, table, item, PART_NAME, 0});
}

void prefetch_queue_step(prefetch_queue *q, long first)
{
    const part *from = q->parts[q->current];
    next_parts next{q->parts[1 - q->current], 0, 0, q->deeper};
    for (int i = 0; i < q->count; ++i) {
        if (from[i].item < first)
            continue;
        next.item = from[i].item;
        part_step(from[i], next);
    }
    q->current = 1 - q->current;
    q->count = next.count;
}

const t_dictionary *dictionary_peek_dictionary(const void *d, const t_symbol *key)
{
    if (class_name(d) != _sym_dictionary)
        return nullptr;
    const t_dictionary_entry *e = peek_entry(static_cast<const t_dictionary *>(d), key);
    const void *o = e ? dictionary_entry_owned_object(e) : nullptr;
    return o && class_name(o) == _sym_dictionary ? static_cast<const t_dictionary *>(o) : nullptr;
}

long dictionary_peek_atoms(const t_dictionary *d, const t_symbol *key, const t_atom **atoms, bool *owned)
{
    const t_dictionary_entry *e = peek_entry(d, key);
    if (!e)
        return 0;
    const void *o = dictionary_entry_owned_object(e);
    if (o && class_name(o) == _sym_atomarray) {
        const auto *a = static_cast<const t_atomarray *>(o);
        if (owned)
            *owned = (a->flags & ATOMARRAY_FLAG_OWNED) != 0;
        *atoms = a->av;
        return a->av ? static_cast<long>(a->ac) : 0;
    }
    if (owned)
        *owned = o != nullptr;
    *atoms = &e->de_value;
    return 1;
}
