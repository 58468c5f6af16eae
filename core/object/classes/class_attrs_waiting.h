// A registered class's attribute table frozen and its prototype built when
// the class is first used, not at registration: most classes a run
// registers are never made nor asked about. First use is the first object
// made of the class, the first class-level read or change of its attributes
// (class_attr_get, the attribute lists, class_addattr, attributes of
// attributes), the first lookup of its "prototype", and a change of the
// kernel's interface table (which builds prototypes). A class with an
// attribute named by "defaultname" is finished at registration: it enters
// the object defaults as it registers.
#pragma once

#include "core/object/classes/class_word.h"
#include "core/object/classes/method_pending.h"
#include "zov/class.h"

#include <cstddef>
#include <cstdint>

// One byte of the record's padding, after the waiting-methods byte.
constexpr size_t kAttrsWaitingAt = kMethodPendingAt + 1;
static_assert(kAttrsWaitingAt < kClassWordAt, "the byte fits in the padding");

enum : uint8_t {
    kAttrsWaiting = 1,   // registered, table not frozen nor prototype built
    kAttrsFinishing = 2, // being finished: its own reads meanwhile take it as it is
    kAttrsRegistering = 4, // registration's own steps read and change it as it is
};

inline uint8_t *class_attrs_slot(const t_class *c)
{
    return reinterpret_cast<uint8_t *>(const_cast<t_class *>(c)) + kAttrsWaitingAt;
}

// Acquire: whoever sees the byte clear sees the finished class.
inline bool class_attrs_waiting(const t_class *c)
{
    return c && __atomic_load_n(class_attrs_slot(c), __ATOMIC_ACQUIRE);
}

void class_attrs_finish(t_class *c);

// Before anything reads or changes C's attributes or prototype.
inline void class_attrs_ready(t_class *c)
{
    if (class_attrs_waiting(c)) [[unlikely]]
        class_attrs_finish(c);
}

// Registration's attribute step: freezes C's attribute table and builds
// its prototype now, or marks it to be done at first use. What registration
// does after it takes the class as it stands (none of it reads a default
// or is read by a prototype), until class_attrs_registered, which comes
// before the class can be found.
void class_attrs_register(t_class *c);
void class_attrs_registered(t_class *c);

// Finishes every class still waiting (before the interface table changes).
void class_attrs_finish_all();

// C is freed, or is a copy that shares finished tables: it waits no more.
void class_attrs_forget(t_class *c);

// How many classes wait (tests and benchmarks).
long class_attrs_waiting_count();
