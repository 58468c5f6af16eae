// Prefetching the parts of containers that are about to be read, a level of
// pointers at a time. A walk over many cold dictionaries (a document being
// pasted) starts a prefetch walk for an item some steps before it reads the
// item and moves it one level deeper at each step: a level reads only parts
// that the level before brought in, a step earlier, so no step waits on a
// miss.
//
// The parts are read from the public layouts without any lock, for
// containers that nothing changes while their parts wait in the queue
// (the document of a paste changes only in the box being made, whose parts
// are dropped first). Only owned object values are entered, objects are read
// only with a valid header of the expected class, and list elements are
// reached afresh from their list at each step. A prefetch never faults.
#pragma once

#include "zov/dictionary.h"
#include "zov/hashtab.h"
#include "zov/linklist.h"

// What a looked-up value leads to past its own record, for a caller that
// knows what the table holds: given the part that arrived at `level` (the
// value itself at 0), the next one to bring in, or null to stop. It checks
// each part it reads and may ask for other lines itself.
using prefetch_deeper = const void *(*)(const void *at, int level);

// The parts of the items ahead, waiting for their next level.
struct prefetch_queue {
    struct part {
        const void *at;
        const t_symbol *key;     // a table lookup's key
        const t_hashtab *table;  // the table a name is to be looked up in
        long item;           // the caller's number for the item the part serves
        int kind;
        int index;           // a list element's position
    };
    static constexpr int kParts = 128;
    part parts[2][kParts];
    int count;
    int current;
    prefetch_deeper deeper; // taken by lookups' values, or null
};

// Level 0 of an object: its first lines. A dictionary then brings in its
// hash table, order list and lock, the first list element, each further
// element one level after the one before it, an element's entry one level
// after the element, an entry's owned value one after that and the value's
// own parts after it; an atom array its atoms; a string its text and the
// symbol table's parts for it (symbol_prefetch), as it is most likely read
// as a symbol; an object of another class the rest of its record (a few
// lines) and its first inlet and outlet.
void prefetch_queue_object(prefetch_queue *q, long item, const void *object);
// Level 0 of a lookup of key in table: the key's slot. Then the slot's list,
// the first two elements and their entries, and the value stored under key,
// taken on as an object unless the table holds plain values or blocks. It is walked afresh from the table at each step, so the
// table may change meanwhile.
void prefetch_queue_lookup(prefetch_queue *q, long item, const t_hashtab *table, const t_symbol *key);
// Level 0 of a lookup in table of the symbol a string object's text names
// (a parsed document keeps its strings as objects until they are read):
// the string's record. Then its text, the symbol table's parts for the
// text (symbol_prefetch), and the lookup of the symbol as above; the symbol
// is made then if it does not exist, as reading the string would make it.
constexpr int kPrefetchNameLevels = 5;
void prefetch_queue_lookup_string(prefetch_queue *q, long item, const t_hashtab *table, const void *string);
// Drops the parts of items before `first` (their turn has come) and takes
// every other part one level deeper. Parts beyond the queue's room are left
// to be read cold.
void prefetch_queue_step(prefetch_queue *q, long first);

// The value under key, found by walking the order list's layout, for a
// prefetcher looking past a dictionary it has already brought in (no lock,
// no conversion; d is any object): the dictionary it holds (owned and
// valid) or null; its atoms (an owned atom array's, else the value itself)
// and their count, 0 without the key, with whether the objects among them
// are owned (only those may be entered).
const t_dictionary *dictionary_peek_dictionary(const void *d, const t_symbol *key);
long dictionary_peek_atoms(const t_dictionary *d, const t_symbol *key, const t_atom **atoms, bool *owned = nullptr);

// The object value an entry owns, or null: the only values a prefetcher
// enters (a referred or data value need not be a live object, and a memory
// block has no header).
inline const void *dictionary_entry_owned_object(const t_dictionary_entry *e)
{
    if (e->de_value.a_type != ATOM_OBJECT ||
        (e->de_flags & (CONTAINER_FLAG_REF | CONTAINER_FLAG_DATA | CONTAINER_FLAG_MEMORY)))
        return nullptr;
    return e->de_value.a_w.w_obj;
}
