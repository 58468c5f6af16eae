// The value attribute class "attr_param" ("nobox"): the one attribute
// `valueof` of an object in parameter mode. Its own attributes are the
// parameter settings, each reading and writing the owner's record; their
// attributes (label, order, save, default ...) drive the inspector, the
// mirrors and the saved form.
#pragma once

#include "zov/attr.h"
#include "zov/types.h"

struct t_attr_param {
    t_attr a;
    t_object *owner; // the object whose parameter this is; not owned
};

// How a setting shows and saves (its attributes of attributes).
enum e_param_setting_flags {
    PARAM_SETTING_SAVED = 0x001,
    PARAM_SETTING_HIDDEN = 0x002,
    PARAM_SETTING_GREYED = 0x004,
    PARAM_SETTING_BASIC = 0x008,
    PARAM_SETTING_INSPECTOR = 0x010,  // shown in the inspector although not saved
    PARAM_SETTING_BLOB = 0x020,       // shown also for a blob parameter
    PARAM_SETTING_FILE = 0x040,       // shown also for a file parameter
    PARAM_SETTING_HOST_ONLY = 0x080,  // shown only inside a device the host runs
    PARAM_SETTING_NOT_INSPECTED = 0x100,
    PARAM_SETTING_BARE = 0x200        // no inspector attributes at all
};

extern "C" {

ZOV_API long attr_param_init(void);
ZOV_API t_object *attr_param_new(t_object *owner, t_symbol *name, t_symbol *type, long flags, method get,
                                 method set);
ZOV_API void attr_param_free(t_object *attr);
ZOV_API t_object *attr_param_clone(t_object *attr);
// Each setting of the catalogue in registration order, with its type and
// flags.
void attr_param_setting_names(void (*fn)(const char *name, const char *type, long flags, void *context),
                              void *context);
// The "attr_param" class (made by attr_param_init), or null.
t_class *attr_param_class(void);

}
