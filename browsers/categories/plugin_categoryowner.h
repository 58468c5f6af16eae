// The plug-in category (plug-ins and host devices by type description) and
// the query categories of the code-generator patchers (one file kind,
// tabs for the collections and packages that hold them).
#pragma once

#include "zov/dictionary.h"
#include "zov/types.h"

extern "C" {

void plugin_categoryowner_initclass(void);
t_object *plugin_categoryowner_new(t_symbol *command, t_symbol *classnamespace);
void tarndsp_categoryowner_initclass(void);
void tarnvdr_categoryowner_initclass(void);
// The owner of "browsetarndsp" or "browsetarnvdr"; none for another.
t_object *query_categoryowner_new(t_symbol *command, t_symbol *classnamespace);
// A filter-tab dictionary of "All", "Recent" and the names in order.
void categoryowner_filtertab_symbolarray(void *ignored, long count, t_symbol **names, t_dictionary **tabs);

}
