// How patchers nest: the parent rule every walk uses, placing a patcher in
// a box, the hub holder, projects and the device and host tests. Main
// thread only.
#pragma once

#include "zov/class.h"
#include "zov/jpatcher_api.h"
#include "zov/types.h"

extern "C" {

// The enclosing box's patcher, else the owner's "parentpatcher" answer,
// else the load parent while it still exists.
ZOV_API t_object *jpatcher_getparentpatcher(t_object *patcher);
ZOV_API t_object *jpatcher_gettoppatcher(t_object *patcher);
// The nearest patcher with a file name, starting with this one; else the top.
ZOV_API t_object *jpatcher_gettopfilepatcher(t_object *patcher);
ZOV_API long jpatcher_containedwithin(t_object *patcher, t_symbol *classname, long directonly);
ZOV_API long jpatcher_enabletracing(t_object *patcher, long on);
ZOV_API long jpatcher_is_tarn_patcher(t_object *patcher);
ZOV_API long jpatcher_is_pexo_patcher(t_object *patcher);
ZOV_API long jpatcher_is_inside_pexo_patcher(t_object *patcher);
// Whether the patcher runs inside the host program: its hub holder's device
// is of class "dovaowner" or "zfd_device".
ZOV_API long jpatcher_is_in_dova(t_object *patcher);
ZOV_API t_zov_err jpatcher_zovfordova_attribute_setter(t_object *patcher, t_object *attr, long ac, t_atom *av);
ZOV_API t_zov_err jpatcher_zovfordova_attribute_getter(t_object *patcher, t_object *attr, long *ac, t_atom **av);

}

// The device attributes record a device patcher keeps under "##zfdattrs##".
struct t_jpatcher_zfdattrs {
    t_atom_long latency;
    char is_mpe;
    char external_mpe_tuning_enabled;
    t_symbol *minimum_dova_version;
    t_symbol *minimum_zov_version;
    t_atom_long platform_compatibility;
};

void jpatcher_hierarchymethods_init(t_class *c);
