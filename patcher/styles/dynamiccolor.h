// Dynamic colours: colour attributes that follow a theme colour. Each
// object keeps a table of entries (on, colour name, regular colour, fill
// state) in its extension store under "dynamiccolor", made on first need.
#pragma once

#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/jgraphics.h"
#include "zov/types.h"

// Class flags.
constexpr t_ptr_uint k_dynamiccolor_class = 0x1000000;
constexpr t_ptr_uint k_dynamiccolor_fromlist = 0x2000000;
constexpr t_ptr_uint k_dynamiccolor_hostonly = 0x4000000;

extern "C" {

// 0, or -1 without the attribute or for an alias.
ZOV_API long class_attr_dynamiccolor_init(t_class *c, t_symbol *attrname, long flags);
// 1 when x's class attribute carries "dynamiccolor_default".
ZOV_API long object_attr_dynamiccolor_supported(t_object *x, t_symbol *attrname);
ZOV_API long object_attr_dynamiccolor_geton(t_object *x, t_symbol *attrname);
ZOV_API long object_attr_dynamiccolor_seton(t_object *x, t_symbol *attrname, long on);
ZOV_API t_symbol *object_attr_dynamiccolor_getname(t_object *x, t_symbol *attrname);
ZOV_API long object_attr_dynamiccolor_setname(t_object *x, t_symbol *attrname, t_symbol *name);
ZOV_API t_symbol *object_attr_dynamiccolor_gethumanname(t_object *x, t_symbol *attrname);
// 0, -1 without entry, -4 when the atoms could not be allocated.
ZOV_API long object_attr_dynamiccolor_getregular(t_object *x, t_symbol *attrname, long *ac, t_atom **av);
ZOV_API long object_attr_dynamiccolor_setregular(t_object *x, t_symbol *attrname, long ac, t_atom *av);
ZOV_API t_jrgba *object_attr_dynamiccolor_getregularrgba(t_jrgba *c, t_object *x, t_symbol *attrname);
ZOV_API long object_attr_dynamiccolor_setregularrgba(t_object *x, t_symbol *attrname, const t_jrgba *c);
// Brings the attribute's value in line with its entry. Always 0.
ZOV_API long object_attr_dynamiccolor_apply(t_object *x, t_symbol *attrname);
// Offered by colour setters first: 1 when the value, one symbol for a
// dynamic colour without its attribute-attributes yet, was taken.
ZOV_API long object_attr_dynamiccolor_setsym_setup(t_object *x, t_symbol *attrname, long ac, t_atom *av);
// True when the attribute follows its non-empty default theme colour.
ZOV_API long object_attr_dynamiccolor_equalsdefault(t_object *x, t_symbol *attrname);
ZOV_API long object_attr_dynamiccolor_getdefaultatoms(t_object *x, t_symbol *attrname, long *ac, t_atom **av);
ZOV_API long object_attr_dynamiccolor_getatomsforinspector(t_object *x, t_symbol *attrname, long *ac,
                                                           t_atom **av);
ZOV_API long object_attr_dynamiccolor_getext(t_object *x, t_symbol *attrname, long *ac, t_atom **av);
ZOV_API long object_attr_dynamiccolor_setext(t_object *x, t_symbol *attrname, long ac, t_atom *av);
ZOV_API void object_attr_dynamiccolor_setter_override(t_object *x, t_symbol *attrname, long ac, t_atom *av);
ZOV_API void dynamiccolor_attr_alloc(t_object *x, t_symbol *attrname);
ZOV_API t_symbol *dynamiccolor_colorname_to_humanname(t_symbol *colorname);
ZOV_API t_symbol *dynamiccolor_humanname_to_colorname(t_symbol *humanname);
ZOV_API t_jrgba *dynamiccolor_rgba_from_colorname(t_jrgba *c, t_symbol *colorname);
// The default theme colour: null without one; has_default and flags (2 for
// a host-only colour) when given; inhost 1 yes, 0 no, -1 find out.
ZOV_API t_symbol *object_attr_dynamiccolor_getdefault_ext_plus(t_object *x, t_symbol *attrname, long *has_default,
                                                               long *flags, long inhost);
ZOV_API void object_dynamiccolor_postprocess(t_object *x, t_dictionary *d);
ZOV_API void dynamiccolor_process_saved_attr_attributes(t_object *x, t_dictionary *saved);

}
