// Simple preferences: a free-form dictionary kept in its own file for
// values that modules store without defining a preference.
#pragma once

#include "zov/types.h"

struct dictionary;

extern "C" {

ZOV_API void simpleprefs_init(void);
// The dictionary (null before simpleprefs_init). Modules store into it.
ZOV_API struct dictionary *simpleprefs_dictionary(void);
// Writes the file now (the watcher's task).
void simpleprefs_watcher_qfn(void *watcher);

ZOV_API t_symbol *preferences_getdefaultfontname(void);
ZOV_API t_atom_long preferences_getdefaultfontsize(void);
ZOV_API t_symbol *preferences_getsystemfontname(void);
ZOV_API t_symbol *preferences_getsystemfontname_style(long bold, long italic);
ZOV_API long preferences_getdefaultjpatcherintegercoordinates(void);
ZOV_API t_zov_err preferences_attr_gettemplate_enum(t_object *x, t_object *attr, long *ac, t_atom **av);
ZOV_API void preferences_pexo_attr_modified(void);

}
