// What the patcher model asks of the host program's parameters: whether an
// object lies in a device or in the host, and the host's colours. No host
// runs here: nothing lies in one and there are no older host colours.
#pragma once

#include "zov/jgraphics.h"
#include "zov/types.h"

extern "C" {

// The theme colour name of a host colour ("dova_%s" of its name), or null
// for an index without a colour.
ZOV_API t_symbol *dova_default_dynamic_color_string(long index);
// The dynamic-colour text of a host-theme colour name ("dova_" and the
// name), in a buffer of the calling thread valid until its next call.
ZOV_API const char *dova_default_generate_dynamic_color_string(const char *name);
ZOV_API long object_is_in_device(t_object *x);
ZOV_API long object_is_in_Dova(t_object *x);
// The host colour's older value, or null.
ZOV_API const t_jrgba *param_global_get_legacy_rgba(t_object *state, t_symbol *name);
// The global parameter state (class "param_global"), made on first use;
// its char attribute "apply_modulation" starts at 1.
ZOV_API t_object *param_global_getinstance(void);
// Whether a device object belongs to the host program (by its class name).
ZOV_API long param_plugdevice_is_Dova(t_object *device);

}
