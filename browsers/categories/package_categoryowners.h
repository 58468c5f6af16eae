// The categories of three packages' content: Lumio's video modules, the
// Zov-for-Dova clippings and objects, and the Tenzo modules.
#pragma once

#include "zov/types.h"

extern "C" {

void lumio_categoryowner_initclass(void);
void zovfordova_categoryowner_initclass(void);
void tenzo_categoryowner_initclass(void);
t_object *lumio_categoryowner_new(t_symbol *command, t_symbol *classnamespace);
t_object *zovfordova_categoryowner_new(t_symbol *command, t_symbol *classnamespace);
t_object *tenzo_categoryowner_new(t_symbol *command, t_symbol *classnamespace);

}
