/* The parameter system's global state (class "param_global", one per
   process): the host theme's current colours, the 72 named host-theme
   colours with their built-in defaults, the object-defaults object and
   whether parameter records apply modulation; and where an object runs
   (inside a device, inside the host program). Valid C and C++. */
#ifndef ZOV_PARAM_GLOBAL_H
#define ZOV_PARAM_GLOBAL_H

#include "zov/jgraphics.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* Registers the class and returns the instance (made when missing). */
ZOV_API t_object *param_global_init(void);
ZOV_API t_object *param_global_new(void);
ZOV_API t_object *param_global_getinstance(void);
/* Does nothing: the instance lives as long as the process. */
ZOV_API void param_global_free(t_object *x);
ZOV_API t_object *param_global_getdefaults(t_object *x);
/* Always null: there is no style override. */
ZOV_API t_object *param_global_getstyleoverride(t_object *x);
/* The name of colour 0..71, else null; the index of a name, else -1. */
ZOV_API t_symbol *param_global_index_to_colorname(t_object *x, long index);
ZOV_API long param_global_colorname_to_index(t_object *x, t_symbol *name);
/* Unbinds "dova_current_colors" (shut-down). */
ZOV_API void param_global_reset_current_colors(void);
/* The built-in default of a named colour (never the theme's), or null. */
ZOV_API const t_jrgba *param_global_get_legacy_rgba(t_object *x, const char *name);
/* Applies a theme: every key of the dictionary holding four numbers becomes
   a current colour and sets the dynamic colour "dova_" + key. */
ZOV_API void param_global_colors_changed(t_object *x, struct dictionary *theme);
/* The same from the content of the remote message being handled; 0. */
ZOV_API t_zov_err param_global_colors_changed_remote(t_object *x);
/* Applies the 72 defaults as a theme; 0. */
ZOV_API t_zov_err param_global_initializecolors(void);

/* The default-colour table. Texts are permanent (symbol texts). */
ZOV_API long dova_default_color_count(void);
ZOV_API const char *dova_default_color_string(long index);
ZOV_API t_symbol *dova_default_color_symbol(long index);
ZOV_API const char *dova_default_dynamic_color_string(long index);
ZOV_API const char *dova_default_generate_dynamic_color_string(const char *name);
ZOV_API const char *dova_default_color_rgbastring(long index);
ZOV_API t_jrgba dova_default_color_rgba(long index);
ZOV_API t_jrgba dova_default_color_rgba_from_symbol(t_symbol *name);
/* A colour by name, alias or "dova_" name: the theme's, else the default;
   0, or -1 for an unknown name (alpha set to 1, the rest left). */
ZOV_API t_zov_err object_parameter_color_get(t_object *x, t_symbol *name, t_jrgba *color);

/* Where an object runs. */
ZOV_API long object_is_in_device(t_object *x);
ZOV_API long object_is_in_Dova(t_object *x);
/* Whether a device object belongs to the host program (by class name). */
ZOV_API long param_plugdevice_is_Dova(t_object *device);

ZOV_EXTERN_C_END

#endif
