// The colour attributes of the drawn host objects: each an array of four
// doubles kept in the object (a framework object has no fixed offset inside
// its engine record, so accessors read and write them), under "Color",
// with a theme colour as default. T answers color(i) with a t_jrgba &.
#pragma once

#include "min.h"

#include "zov/param_global.h"
#include "zov/parameter.h"

#include <string>
#include <utility>

struct host_color_spec {
    const char *name;
    const char *label;
    const char *theme; // null: opaque white, not following the theme
};

/// The theme colour's present value (opaque white for none).
inline t_jrgba host_theme_rgba(const char *theme)
{
    if (!theme)
        return t_jrgba{1, 1, 1, 1};
    const t_jrgba *c = param_global_get_legacy_rgba(param_global_getinstance(), theme);
    return c ? *c : t_jrgba{0, 0, 0, 1};
}

template <class T, int I> t_zov_err host_color_get(t_object *x, t_object *, long *ac, t_atom **av)
{
    if (!*ac || !*av) {
        *ac = 4;
        *av = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * 4));
    }
    if (!*av)
        return 0;
    const t_jrgba &c = orv::min::detail::instance_of<T>(x)->color(I);
    atom_setfloat(*av, c.red);
    atom_setfloat(*av + 1, c.green);
    atom_setfloat(*av + 2, c.blue);
    atom_setfloat(*av + 3, c.alpha);
    return 0;
}

template <class T, int I> t_zov_err host_color_set(t_object *x, t_object *, long ac, t_atom *av)
{
    if (ac < 4 || !av)
        return 0;
    orv::min::detail::instance_of<T>(x)->color(I) =
        t_jrgba{atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
    return 0;
}

/// Adds one colour attribute with its accessors.
inline void host_add_color(t_class *c, const host_color_spec &s, method get, method set)
{
    class_addattr(c, attr_offset_array_new(s.name, gensym("float64"), 4, 0, get, set, 0, 0));
    t_symbol *name = gensym(s.name);
    class_attr_addattr_parse(c, name, "style", gensym("symbol"), 0, "rgba");
    class_attr_addattr_parse(c, name, "label", gensym("symbol"), 0, (std::string("\"") + s.label + "\"").c_str());
    class_attr_addattr_parse(c, name, "save", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, name, "paint", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, name, "category", gensym("symbol"), 0, "Color");
    const t_jrgba d = host_theme_rgba(s.theme);
    const std::string text = s.theme ? std::to_string(d.red) + " " + std::to_string(d.green) + " " +
                                           std::to_string(d.blue) + " " + std::to_string(d.alpha)
                                     : std::string("1. 1. 1. 1.");
    class_attr_addattr_parse(c, name, "defaultname", gensym("float64"), 0, text.c_str());
    if (s.theme)
        class_parameter_register_default_color(c, name, gensym(s.theme));
}

/// Adds the colours specs[0 .. sizeof...(I)) in order.
template <class T, int... I>
void host_add_colors(t_class *c, const host_color_spec *specs, std::integer_sequence<int, I...>)
{
    (host_add_color(c, specs[I], orv::min::as_method(host_color_get<T, I>), orv::min::as_method(host_color_set<T, I>)), ...);
}
