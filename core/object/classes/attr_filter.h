// Attribute filters: the clip and procedure filter classes, and the
// functions that install them on an attribute.
#pragma once

#include "zov/attr.h"

extern "C" {

ZOV_API extern t_class *_attr_filter_clip_class;
ZOV_API extern t_class *_attr_filter_proc_class;

// Makes and registers "attr_filter_clip" and "attr_filter_proc" in "nobox";
// attr_init calls it once the attribute classes exist.
ZOV_API void attr_filter_initclasses(void);

// The "filter" methods: change the atoms in place for the attribute of the
// owner. The clip filter gives 0 (-2 for a null filter); the procedure filter
// gives its procedure's result, or -2 when any of them is missing.
ZOV_API t_zov_err attr_filter_clip_filter(t_object *x, t_symbol *s, long ac, t_atom *av, void *owner,
                                          t_attr *attr);
ZOV_API t_zov_err attr_filter_proc_filter(t_object *x, t_symbol *s, long ac, t_atom *av, void *owner,
                                          t_attr *attr);
ZOV_API t_zov_err attr_filter_proc_setproc(t_object *x, method proc);
ZOV_API method attr_filter_proc_getproc(t_object *x);

}
