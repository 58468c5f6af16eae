// Repainting after style changes.
#pragma once

#include "zov/types.h"

extern "C" {

// Repaints one box.
ZOV_API void jpatcher_redraw_cb(t_object *box);
// Repaints the box when name is its named style or one of that style's
// parents.
ZOV_API void jpatcher_redraw_style_cb(t_object *box, t_symbol *name);
// A style attribute of the box's patcher changed: font attributes reach
// the box's "fontchanged", then it repaints.
ZOV_API void jpatcher_attrchanged_cb(t_object *box, t_symbol *name);
ZOV_API void jpatcher_style_attrchanged(t_object *patcher, t_symbol *name);
ZOV_API void jpatcher_redraw_all(t_object *patcher);

}
