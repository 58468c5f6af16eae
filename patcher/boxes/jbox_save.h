// Saving a box and restoring the attribute state its dictionary carries.
#pragma once

#include "zov/dictionary.h"
#include "zov/jbox.h"

extern "C" {

ZOV_API void jbox_appendattributes(t_jbox *b, t_dictionary *d);
ZOV_API void jbox_getinstanceattributes(t_jbox *b, t_dictionary *d);
ZOV_API void jbox_cache_saved_attr_attributes(t_jbox *b, t_dictionary *d);
ZOV_API void jbox_process_saved_attr_attributes(t_jbox *b);
ZOV_API void jbox_processlegacydefaults(t_object *x, t_dictionary *d, long force);
// The contained-view attributes of a box that can show a contained view.
ZOV_API void jbox_append_boxview_attributes(t_jbox *b, t_dictionary *d);

}

// The names of "frozen_box_attributes" kept until the box is ready, and
// their freezing then.
void jbox_collect_frozen_attributes(t_jbox *b, t_dictionary *d);
void jbox_apply_frozen_attributes(t_jbox *b);
