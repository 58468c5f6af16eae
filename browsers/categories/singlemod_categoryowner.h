// The single-module categories: one per installed package with clippings
// or snippets, named after the package, with a toolbar button.
#pragma once

#include "zov/types.h"

extern "C" {

void singlemod_categoryowner_initclass(void);
// The owner of a package's command (the package name).
t_object *singlemod_categoryowner_new(t_symbol *command, t_symbol *classnamespace);
// Enters a category, a patcher-view command and a toolbar button for every
// package with a "clippings" or "snippets" folder.
void singlemod_categoryowner_startup(void);
// The package's command and its button in the "left_patcher" toolbar.
void singlemod_categoryowner_maketoolbaritem(t_symbol *package, t_symbol *iconfile);

}
