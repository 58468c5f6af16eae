// What the object box asks of the application when a text is entered: the
// user's typing history and the collections of typed texts. The kernel
// alone keeps neither.
#pragma once

#include "zov/types.h"

struct newobj_services {
    // Moves the entry to the front of the category's history.
    void (*userhistory_add)(t_symbol *category, t_symbol *text, t_symbol *kind, t_symbol *othertext);
    // Adds a typed text to a collection of the category in the name space.
    void (*objectcollection_addtext)(t_symbol *name_space, t_symbol *category, t_symbol *collection,
                                     const char *text);
};

// Null restores the kernel's answers; a null slot does nothing.
ZOV_API void newobj_services_set(const newobj_services *services);
ZOV_API const newobj_services &newobj_services_get();
