// Method objects made when the method table is first read. A class made by
// class_new keeps the methods added before anything looks at its table in
// its method list only; the table (made empty by the first method, so the
// class's extras list what they always did) gets its method objects, in the
// order the methods were added, from the first read that needs them:
// class_getmethod_object, the table itself through class_extra_lookup, or
// an addition that must see the objects (sticky attributes, an override of
// a superclass's method, a class already registered). Table answers in the
// meantime come from the list, which holds the same entries: from its third
// entry on it is exactly what the table would hold.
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

// The entry the table would answer for S while methods wait: the one in the
// list past "classname" (a later addition of a selector replaces its entry
// in place, so there is at most one).
messlist *method_pending_lookup(t_class *c, t_symbol *s);

// Makes the waiting method objects into METHODS (the class's table) and
// forgets that they wait; a frozen table stays frozen. Safe from any thread.
void method_pending_make(t_class *c, hashtab *methods);
