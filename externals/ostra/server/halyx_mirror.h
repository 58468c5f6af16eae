// Mirroring objects into the shared state tree: object nodes under their
// patcher, their parameter nodes, the order lists kept in step, and removal.
#pragma once

#include "halyx_accessors.h"
#include "halyx_tables.h"

// The class name a node of `x` is reported under ("flonum" for a number box of format 6).
t_symbol *halyx_node_classname(t_object *x);
// The node uid of `x`, -1 when it has none.
int64_t HLXIDForObject(t_object *x);
bool halyx_object_is_added(t_object *x);
// The added objects of supported classes behind `x` in its patcher's box order.
std::vector<t_object *> halyx_mirrored_after(halyx_tables *t, t_object *patcher, t_object *x);

// Marks the class supported and loads its profile; false when it already was.
bool halyx_add_supported_class(halyx_tables *t, t_symbol *cls);
void halyx_watch_attribute(halyx_tables *t, t_symbol *cls, t_symbol *attr);

// Creates the node of `x` under `parent` (null: the root). 0 on success.
int HLXCreateNodeForObject(halyx_tables *t, t_object *x, t_object *parent);
void HLXCreateNodeForParameter(halyx_tables *t, t_object *x, t_symbol *attr, int flags);
void HLXAddParametersForObject(halyx_tables *t, t_object *x);
void HLXRemoveObject(halyx_tables *t, t_object *x);
