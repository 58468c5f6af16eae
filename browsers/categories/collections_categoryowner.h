// The collections category: one tab per user or package collection, the
// members of the chosen one (its file list or its stored search) as rows.
#pragma once

#include "zov/types.h"

extern "C" {

void collections_categoryowner_initclass(void);
t_object *collections_categoryowner_new(t_symbol *command, t_symbol *classnamespace);

}
