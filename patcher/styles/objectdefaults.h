// Object defaults: class attributes with a "defaultname" whose default the
// user changes for every box of the class. A registry ("defs"), and named
// defaults a patcher may own, hold one default attribute per class and
// attribute; changes are announced so that boxes still showing the old
// default follow.
#pragma once

#include "zov/class.h"
#include "zov/types.h"

#include <utility>
#include <vector>

// One changed default, announced as "defaultvaluechanged".
struct t_defaults_update {
    t_object *defaults;
    std::vector<t_atom> oldvalue;
    t_symbol *attrname;
    t_symbol *classname;
    std::vector<t_atom> newvalue;
    t_symbol *defattrname; // "%s_%s" of class and attribute
};

extern "C" {

ZOV_API t_object *defaults_getinstance(void);
// Start-up: makes the registry and switches its attribute table to unlocked use.
ZOV_API void defaults_startup(void);
ZOV_API void defaults_shutdown(void);
ZOV_API t_object *defaults_new(void);
ZOV_API void defaults_register(t_class *c, t_object *classattr);
ZOV_API void defaults_class_addattr(t_object *d, t_symbol *classname, t_object *defattr);
ZOV_API t_object *defaults_class_attr_get(t_object *d, t_symbol *classname, t_symbol *attrname);
// 0 with the default for o's class (named defaults first), or -1. With
// *mustfree set the caller frees *av.
ZOV_API long defaults_attr_getvalueof(t_object *o, t_symbol *attrname, long *ac, t_atom **av, char *mustfree);
ZOV_API long defaults_comparevalue(t_object *o, t_symbol *attrname);
ZOV_API void defaults_setdefaultvalue(t_object *o, const t_defaults_update *u);
ZOV_API void defaults_update_transaction_begin(t_object *d);
ZOV_API void defaults_update_transaction_end(t_object *d);
ZOV_API void defaults_update_transaction_object_apply(t_object *d, t_object *o);
// 1 once a value of the registry (not of named defaults) changed.
ZOV_API long defaults_modified(void);
// The common tab's filter: attributes whose "category" is "Patcher".
ZOV_API long defaults_commontab_filter(t_object *x, t_object *attr);

}

// The categories of the registered defaults, in the order first seen, each
// with the number of its defaults.
std::vector<std::pair<t_symbol *, long>> defaults_categories();

// The "inspector_..." methods of the class "defaults".
void defaults_addinspectormethods(t_class *c);

extern "C" {

}
