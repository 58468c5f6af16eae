// Objects: allocation, creation, freeing, reference counts, cloning and
// identity.
#pragma once

#include "zov/class.h"
#include "zov/object.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

// object_valid and object_class inline, for the kernel's own hot paths:
// the class record sits in the selector field of the entry before the one
// the header points to.
inline bool object_is_valid(const void *x)
{
#if defined(__SANITIZE_ADDRESS__)
    // Asking whether a freed object is still one is the point of the check
    // (a deferred call whose receiver went first): a block freed and
    // poisoned answers no without being read.
    if (x && __asan_address_is_poisoned(&static_cast<const t_object *>(x)->o_magic))
        return false;
#endif
    return x && static_cast<const t_object *>(x)->o_magic == OB_MAGIC;
}

inline t_class *object_class_of(const void *x)
{
    const auto *o = static_cast<const t_object *>(x);
    if (!o || !o->o_messlist)
        return nullptr;
    return reinterpret_cast<t_class *>(o->o_messlist[-1].m_sym);
}

// object_new_typed_flags for a class already found.
void *object_new_typed_class(t_class *c, long ac, t_atom *av, long flags);

// The number of freeobject calls under way (within_freeobject reads it).
long object_freeobject_entercount();

// The calling thread's class under construction: set around a superclass
// constructor so that its object_alloc makes an instance of the subclass.
t_class *object_inheritance_class_get();
void object_inheritance_class_set(t_class *c);
