// Objects: allocation, creation, freeing, reference counts, cloning and
// identity.
#pragma once

#include "zov/object.h"

// The number of freeobject calls under way (within_freeobject reads it).
long object_freeobject_entercount();

// The calling thread's class under construction: set around a superclass
// constructor so that its object_alloc makes an instance of the subclass.
t_class *object_inheritance_class_get();
void object_inheritance_class_set(t_class *c);
