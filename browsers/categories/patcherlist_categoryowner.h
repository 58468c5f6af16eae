// The patcher list category: the boxes of the browser's target patcher as
// a sorted, filtered text list that follows the patcher as it changes.
#pragma once

#include "zov/types.h"

extern "C" {

void patcherlist_categoryowner_initclass(void);
t_object *patcherlist_categoryowner_new(t_symbol *command, t_symbol *classnamespace);

}

// A choice of the sort menu (which 0) or the kind menu (which 1), items
// counting from 1: the rows are built again and the labels rewritten.
void patcherlist_categoryowner_choose(t_object *owner, long which, long item);
