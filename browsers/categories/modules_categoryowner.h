// The modules category: clippings and snippets of the installed packages
// in a tree of "All", "Recent" and one item per package with its folders.
#pragma once

#include "zov/types.h"

extern "C" {

void modules_categoryowner_initclass(void);
t_object *modules_categoryowner_new(t_symbol *command, t_symbol *classnamespace);

}
