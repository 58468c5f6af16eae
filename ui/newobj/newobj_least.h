// What the object box uses of the package database before the database
// has it: counting a typed name.
#pragma once

#include "zov/types.h"

extern "C" {

// Raises the use count of a typed object name; 0. The least form counts
// nothing.
ZOV_API long zovdb_object_typed(void *unused, t_symbol *name);

}
