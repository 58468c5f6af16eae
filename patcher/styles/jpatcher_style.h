// The patcher's style attributes and colours, and the global style's
// colours in a theme dictionary.
#pragma once

#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/types.h"

extern "C" {

ZOV_API void jpatcher_class_style_init(t_class *c);
ZOV_API void jpatcher_initstyle(t_object *patcher);
ZOV_API void jpatcher_stylecolors_appendtodictionary(t_object *patcher, t_dictionary *d);
ZOV_API void jpatcher_stylecolors_fromdictionary(t_object *patcher, t_dictionary *d);
ZOV_API void style_defaultcolors_appendtodictionary(t_dictionary *d);
ZOV_API void style_defaultcolors_fromdictionary(t_dictionary *d);
ZOV_API void style_defaultcolors_fromdictionary_helper(t_dictionary *d, t_symbol *colorname, const char *label);

}
