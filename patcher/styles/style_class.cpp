// The attributes of the style class: written through the style setter,
// they store into the style's values under "default".
#include "patcher/styles/style.h"

#include "core/object/messages/dispatch.h"
#include "patcher/styles/fill.h"
#include "patcher/styles/style_attr.h"
#include "patcher/styles/style_colours.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/symbol.h"

#include <cstring>
#include <initializer_list>

namespace {

// A style reads its own attribute as the value kept for the class name "default". That is separate
// from the values style_define stores under the class names of boxes.
t_zov_err own_get(t_object *x, t_object *attr, long *ac, t_atom **av)
{
    t_symbol *name = static_cast<t_symbol *>(object_method(attr, _sym_getname));
    return static_cast<t_zov_err>(style_getvalueof(x, name, name, gensym("default"), ac, av, nullptr));
}

// An empty write is accepted and changes nothing, so it can't be used to clear a value.
t_zov_err own_set(t_object *x, t_object *attr, long ac, t_atom *av)
{
    if (ac <= 0 || !av)
        return 0;
    style_setvalueof(x, static_cast<t_symbol *>(object_method(attr, _sym_getname)), gensym("default"), ac, av);
    return 0;
}

// A null rgba_style adds neither "paint" nor "style". Any other string adds "paint", and "style"
// too when it isn't empty.
void add(t_class *c, const char *name, t_symbol *type, const char *rgba_style)
{
    class_addattr(c, attribute_new(name, type, 0, fn_cast<method>(own_get), fn_cast<method>(own_set)));
    if (rgba_style) {
        class_attr_addattr_parse(c, gensym(name), "paint", _sym_long, 0, "1");
        if (*rgba_style)
            class_attr_addattr_parse(c, gensym(name), "style", _sym_symbol, 0, rgba_style);
    }
}

}

void style_class_addattributes(t_class *c)
{
    add(c, "fontname", _sym_symbol, nullptr);
    add(c, "fontsize", _sym_float64, nullptr);
    add(c, "fontface", _sym_char, nullptr);
    add(c, "textjustification", _sym_char, nullptr);
    add(c, "centerjust", _sym_char, nullptr);
    for (const style_default_colour &d : k_style_default_colours) {
        const char *n = d.name;
        // These names get no "style" kind, so class_attr_setstyle makes them style attributes
        // without setting up a dynamic colour.
        bool plain = !std::strcmp(n, "clearcolor") || !std::strcmp(n, "locked_bgcolor") ||
                     !std::strcmp(n, "editing_bgcolor") || !std::strcmp(n, "lightcolor") ||
                     !std::strcmp(n, "darkcolor");
        add(c, n, _sym_float64, plain ? "" : "rgba");
    }
    for (const char *n : {"bgfillcolor", "gradientcolor", "bordercolor"})
        add(c, n, _sym_float64, "rgba");
    // Comes after the attribute has been added and before class_attr_setstyle replaces its
    // accessors.
    class_attr_setfill(c, gensym("bgfillcolor"), 0);
    // This has to come last: class_attr_setstyle keeps the accessors given by add and reads the
    // "rgba" kind declared there.
    for (const char *a : {"fontname", "fontsize", "fontface", "textjustification", "centerjust", "bgfillcolor",
                          "gradientcolor", "bordercolor"})
        class_attr_setstyle(c, gensym(a));
    for (const style_default_colour &d : k_style_default_colours)
        class_attr_setstyle(c, gensym(d.name));
}
