// Method objects made when the method table is first read. A class made by
// class_new keeps the methods added since its table was last read in its
// method list only; the table (made empty by the first method, so the
// class's extras list what they always did) gets their method objects, in
// the order the methods were added, from the first read that needs them:
// class_getmethod_object, the table itself through class_extra_lookup, or
// an addition that must see the objects (an override of a superclass's
// method, a replacement of a method already made); one asked for by name is
// made alone and takes its place in the table with the rest. Table answers in the
// meantime come from the waiting part of the list, which holds the same
// entries; sticky method attributes in force when a method was added are
// kept, copied, until its object is made.
#pragma once

#include "core/object/classes/class_word.h"
#include "zov/class.h"
#include "zov/hashtab.h"

#include <cstddef>
#include <cstdint>

// One byte of the record's padding, before the short-path word.
constexpr size_t kMethodPendingAt = offsetof(zovclass, c_noinlet) + 1;
static_assert(kMethodPendingAt < kClassWordAt, "the byte fits in the padding");

enum : uint8_t {
    kMethodPendingAllowed = 1, // made by class_new: its list has the kernel's two first entries
    kMethodPendingHeld = 2,    // some method has no method object yet
};

inline uint8_t *method_pending_slot(const t_class *c)
{
    return reinterpret_cast<uint8_t *>(const_cast<t_class *>(c)) + kMethodPendingAt;
}

// Acquire: a reader that sees no waiting methods sees the whole table.
inline bool method_pending_held(const t_class *c)
{
    return __atomic_load_n(method_pending_slot(c), __ATOMIC_ACQUIRE) & kMethodPendingHeld;
}

inline void method_pending_setbits(t_class *c, uint8_t bits)
{
    __atomic_store_n(method_pending_slot(c), bits, __ATOMIC_RELEASE);
}

struct method_sticky;

// What a class made by class_new keeps about its waiting methods, in the
// block it shares with its record (cleared with it).
struct method_waiting {
    t_ptr_int from;         // the list index of the first waiting entry
    method_sticky *sticky;  // what some waiting methods carry; null when none do
    bool any_sticky;        // some waiting method takes sticky attributes
    bool making;            // its objects are being made, under the making lock
};

// The waiting record of a class made by class_new; null for any other.
method_waiting *method_waiting_of(t_class *c);

// The waiting entry the table would answer for S while methods wait (a
// later addition of a waiting selector replaces its entry in place, so
// there is at most one); null when S is not waiting.
messlist *method_pending_lookup(t_class *c, t_symbol *s);

// The method object of the waiting method S, made now and stored in
// METHODS (the class's table) when the rest are; the same object each time.
// Null when S is not waiting.
t_method_object *method_pending_ahead(t_class *c, t_symbol *s, hashtab *methods);

// Whether the waiting method S has its object already.
bool method_pending_is_ahead(t_class *c, t_symbol *s);

// Makes the waiting method objects into METHODS (the class's table) and
// forgets that they wait; a frozen table stays frozen. Safe from any thread.
void method_pending_make(t_class *c, hashtab *methods);

// The waiting method NAME is to take the attributes of STICKY (the class's
// sticky method attributes; null or empty for none) as they stand now.
// False when memory runs out.
bool method_pending_sticky(t_class *c, t_symbol *name, hashtab *sticky);

// Some class's sticky attributes changed: copies kept are not theirs now.
void method_pending_sticky_changed();

// Frees what a freed class kept for its waiting methods.
void method_pending_forget(t_class *c);
