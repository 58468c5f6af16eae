// Class inheritance and super calls.
#pragma once

#include "zov/inherit.h"

// The class whose method is running for x on this thread: its "class_stack"
// value, or null when none was recorded.
t_class *object_class_stack_get(t_object *x);
