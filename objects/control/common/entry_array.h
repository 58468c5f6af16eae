// trigger and unpack keep their outlets in an owned array of entries right
// after the header, so one free function serves both.
#pragma once

#include "zov/types.h"

struct entry_array_object {
    t_object ob;
    t_atom_long count;
    void *entries; // sysmem block
};

void entry_array_free(entry_array_object *x);
