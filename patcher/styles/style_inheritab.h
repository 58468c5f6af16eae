// The inheritance table of an object with style attributes: which of them
// are set locally, and the object's own fills.
#pragma once

#include "patcher/styles/style_hooks.h"
#include "zov/dictionary.h"
#include "zov/types.h"

// Bit 0 of an attribute's flags: the value was set on the object itself.
constexpr long k_inheritab_local = 1;

extern "C" {

ZOV_API long object_hasstyle(t_object *x);
ZOV_API long inheritab_getflags(t_object *x, t_symbol *attrname);
ZOV_API void inheritab_setflag(t_object *x, t_symbol *attrname, long bits, long set, long notify);
// 1 when the attribute is not set locally.
ZOV_API long object_attr_getinherited(t_object *x, t_symbol *attrname);
// False without a table; true when nothing but "style" and "parentstyle"
// is set locally.
ZOV_API long object_attr_allinherited(t_object *x);

// The object's own fill under the attribute (borrowed), or null.
ZOV_API t_dictionary *inheritab_getfill(t_object *x, t_symbol *attrname);
// Replaces it; the table owns d from now on. -1 without a table.
ZOV_API t_zov_err inheritab_setfill(t_object *x, t_symbol *attrname, t_dictionary *d);

}
