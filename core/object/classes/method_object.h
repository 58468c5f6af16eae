// Method objects: one method entry as an object, kept in method tables.
#pragma once

#include "zov/class.h"

extern "C" {

// The class, made by method_object_initclass; null before.
t_class *method_object_class(void);

}
