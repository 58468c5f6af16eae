// Fill dictionaries ("type", "color", "color1", "color2", "angle",
// "proportion", "autogradient", "pt1", "pt2") and the fill records painted
// from them.
#pragma once

#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/jgraphics.h"

extern "C" {

// Missing keys read as a plain opaque black fill at 270 degrees, blend 0.5;
// "pt1" with "pt2" decide the angle. Without d only the colours are reset.
ZOV_API void fillspec_fromdictionary(t_dictionary *d, t_fillspec *spec);
// Appends the keys in the order above; the points only when given.
ZOV_API void fillspec_setdictionary(const t_fillspec *spec, t_dictionary *d);
ZOV_API double fillspec_anglefrompoints(double *angle, double x1, double y1, double x2, double y2);
ZOV_API void fillspec_pointsfromangle(t_pt *pt1, t_pt *pt2, double angle);
// The gradient an object gets when it receives a plain colour for a fill
// it does not have yet.
ZOV_API t_dictionary *fill_default_dictionary(void);
// 1 when the box dictionary holds the older default background gradient.
ZOV_API long fill_iszov7default(t_dictionary *d);
// Each entry of the fill but "dynamiccolor" under "<attrname>_<entry>".
ZOV_API void fill_appendtodictionary(t_dictionary *fill, t_symbol *attrname, t_dictionary *d);
// Sets each entry x's current fill has from d's "<attrname>_<entry>";
// with checkold, a subpatcher template's older default gradient is skipped.
ZOV_API void fill_fromdictionary(t_object *x, t_symbol *attrname, t_dictionary *d, long checkold);
// The fill the attribute yields on x now (borrowed), or null.
ZOV_API t_dictionary *object_attr_currentfill(t_object *x, t_symbol *attrname);
// Declares a fill attribute, its "<attrname>_dictionary" and one
// sub-attribute per entry; flag 1 installs the saving hook "jsave".
ZOV_API void class_attr_setfill(t_class *c, t_symbol *attrname, long flags);
// 1 for a "<fill>_dictionary" attribute.
ZOV_API long attribute_isfilldictionary(t_object *attr);
ZOV_API long object_attr_getfill(t_object *x, t_symbol *attrname);
// 0 with the attribute's fill read into spec, -1 without a fill.
ZOV_API long object_attr_getfillspec(t_object *x, t_symbol *attrname, t_fillspec *spec);
ZOV_API void object_attr_getfillcolor_atposition(t_object *x, const char *attrname, t_jrgba *c, double position);
// Writes one entry of x's fill, giving x its own fill.
ZOV_API void object_style_setfillattribute(t_object *x, t_symbol *attrname, t_symbol *entry, long ac, t_atom *av);

}
