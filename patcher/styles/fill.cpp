// Fill dictionaries and the fill records painted from them.
#include "patcher/styles/fill.h"

#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/sysmem.h"
#include "zov/symbol.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Joins attribute and entry name with an underscore: "bgfillcolor" and "angle" give
// "bgfillcolor_angle". fill_appendtodictionary writes these flat keys and fill_fromdictionary
// looks them up, so the form must stay the same for both; fill_iszov7default spells them out by
// hand.
t_symbol *prefixed(t_symbol *attrname, t_symbol *entry)
{
    return gensym((std::string(attrname->s_name) + "_" + entry->s_name).c_str());
}

constexpr t_jrgba k_default_elementcolor = {96 / 255.0, 98 / 255.0, 102 / 255.0, 1};
constexpr t_jrgba k_default_bgcolor = {74 / 255.0, 79 / 255.0, 77 / 255.0, 1};
// The two default colours above, rounded to six places: 96 / 255 becomes 0.376471. A change to one
// pair does not carry over to the other.
constexpr double k_old_color1[4] = {0.376471, 0.384314, 0.4, 1};
constexpr double k_old_color2[4] = {0.290196, 0.309804, 0.301961, 1};

// A missing key gives opaque black. A short list keeps the preset rest, so a single 0.5 gives 0.5,
// 0, 0, 1, and atoms past the fourth are ignored.
t_jrgba colour_entry(t_dictionary *d, const char *key)
{
    double v[4] = {0, 0, 0, 1};
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, gensym(key), &ac, &av) == 0)
        for (long i = 0; i < ac && i < 4; ++i)
            v[i] = atom_getfloat(av + i);
    return {v[0], v[1], v[2], v[3]};
}

double float_entry(t_dictionary *d, const char *key, double fallback)
{
    double v = fallback;
    return dictionary_getfloat(d, gensym(key), &v) == 0 ? v : fallback;
}

// On false, x and y are untouched. A key with too few atoms still counts as found, with 0 for the
// missing coordinate.
bool point_entry(t_dictionary *d, const char *key, double *x, double *y)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, gensym(key), &ac, &av) != 0)
        return false;
    *x = ac > 0 ? atom_getfloat(av) : 0;
    *y = ac > 1 ? atom_getfloat(av + 1) : 0;
    return true;
}

void append_colour(t_dictionary *d, const char *key, const t_jrgba &c)
{
    t_atom av[4];
    atom_setfloat(av, c.red);
    atom_setfloat(av + 1, c.green);
    atom_setfloat(av + 2, c.blue);
    atom_setfloat(av + 3, c.alpha);
    dictionary_appendatoms(d, gensym(key), 4, av);
}

void append_point(t_dictionary *d, const char *key, double x, double y)
{
    t_atom av[2];
    atom_setfloat(av, x);
    atom_setfloat(av + 1, y);
    dictionary_appendatoms(d, gensym(key), 2, av);
}

// Needs exactly four atoms. Floats may differ by 0.001, which absorbs the rounding of the wanted
// values; integers must match exactly, so an alpha stored as integer 1 equals 1.0. Any other atom
// type fails.
bool colour_atoms_equal(t_dictionary *d, const char *key, const double (&want)[4])
{
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, gensym(key), &ac, &av) != 0 || ac != 4)
        return false;
    for (long i = 0; i < 4; ++i) {
        if (atom_gettype(av + i) == ATOM_FLOAT ? std::fabs(atom_getfloat(av + i) - want[i]) > 0.001
                                               : atom_gettype(av + i) != ATOM_LONG || atom_getlong(av + i) != want[i])
            return false;
    }
    return true;
}

}

extern "C" {

// Without a dictionary, only the colours and points_given are set; the other fields keep what the
// caller had in them.
void fillspec_fromdictionary(t_dictionary *d, t_fillspec *spec)
{
    if (!spec)
        return;
    if (!d) {
        spec->points_given = 0;
        spec->color = spec->color1 = spec->color2 = {0, 0, 0, 1};
        return;
    }
    t_symbol *type = nullptr;
    // Any type other than "color" counts as a gradient, while a missing type means a plain colour.
    spec->gradient = dictionary_getsym(d, gensym("type"), &type) == 0 && type && type != gensym("color");
    spec->color = colour_entry(d, "color");
    spec->color1 = colour_entry(d, "color1");
    spec->color2 = colour_entry(d, "color2");
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // Both points go into locals first, so a lone "pt1" never reaches the record. When both exist
    // they win, and the angle is worked out from them instead of being read from "angle".
    if (point_entry(d, "pt1", &x1, &y1) && point_entry(d, "pt2", &x2, &y2)) {
        spec->pt1_x = x1;
        spec->pt1_y = y1;
        spec->pt2_x = x2;
        spec->pt2_y = y2;
        fillspec_anglefrompoints(&spec->angle, x1, y1, x2, y2);
        spec->points_given = 1;
    } else {
        // "pt1" alone is not a direction: the angle decides.
        spec->points_given = 0;
        spec->angle = float_entry(d, "angle", 270);
        t_pt p1{}, p2{};
        fillspec_pointsfromangle(&p1, &p2, spec->angle);
        spec->pt1_x = p1.x;
        spec->pt1_y = p1.y;
        spec->pt2_x = p2.x;
        spec->pt2_y = p2.y;
    }
    spec->autogradient = float_entry(d, "autogradient", 0);
    spec->proportion = float_entry(d, "proportion", 0.5);
}

// Points are written only if they were given. Points derived from the angle stay out, because on
// reading back they would take precedence over "angle".
void fillspec_setdictionary(const t_fillspec *spec, t_dictionary *d)
{
    if (!spec || !d)
        return;
    dictionary_appendsym(d, gensym("type"), gensym(spec->gradient ? "gradient" : "color"));
    append_colour(d, "color", spec->color);
    append_colour(d, "color1", spec->color1);
    append_colour(d, "color2", spec->color2);
    dictionary_appendfloat(d, gensym("angle"), spec->angle);
    dictionary_appendfloat(d, gensym("proportion"), spec->proportion);
    dictionary_appendfloat(d, gensym("autogradient"), spec->autogradient);
    if (spec->points_given) {
        append_point(d, "pt1", spec->pt1_x, spec->pt1_y);
        append_point(d, "pt2", spec->pt2_x, spec->pt2_y);
    }
}

double fillspec_anglefrompoints(double *angle, double x1, double y1, double x2, double y2)
{
    // The minus sign turns the angle against the y axis, and adding 360 before the remainder keeps
    // the result from 0 up to but not including 360. From (0.5, 0.05) to (0.5, 0.95), atan2 gives
    // 90 degrees, so the result is 270. Coinciding points give 0.
    double a = std::fmod(std::atan2(y2 - y1, x2 - x1) * -180 / M_PI + 360, 360);
    if (angle)
        *angle = a;
    return a;
}

// Puts the points on opposite sides of the centre (0.5, 0.5), each 0.45 away. Angle 270 gives
// (0.5, 0.05) and (0.5, 0.95). fillspec_anglefrompoints recovers the angle, but arbitrary points
// do not survive the trip the other way, since their distance and position are lost.
void fillspec_pointsfromangle(t_pt *pt1, t_pt *pt2, double angle)
{
    double t = -angle * M_PI / 180;
    if (pt1)
        *pt1 = {0.5 - 0.45 * std::cos(t), 0.5 - 0.45 * std::sin(t)};
    if (pt2)
        *pt2 = {0.5 + 0.45 * std::cos(t), 0.5 + 0.45 * std::sin(t)};
}

// Returns a new dictionary that nothing here keeps hold of. It carries no points, so
// fillspec_fromdictionary takes the direction from the angle.
t_dictionary *fill_default_dictionary(void)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("type"), gensym("gradient"));
    append_colour(d, "color1", k_default_elementcolor);
    append_colour(d, "color2", k_default_bgcolor);
    append_colour(d, "color", k_default_bgcolor);
    dictionary_appendfloat(d, gensym("angle"), 270);
    dictionary_appendfloat(d, gensym("proportion"), 0.39);
    return d;
}

// Expects the flat "bgfillcolor_" keys, not a fill dictionary. Every key must be present and
// match; only the colours and the proportion have a tolerance.
long fill_iszov7default(t_dictionary *d)
{
    if (!d)
        return 0;
    t_symbol *type = nullptr;
    double angle = 0, proportion = 0;
    return dictionary_getsym(d, gensym("bgfillcolor_type"), &type) == 0 && type == gensym("gradient") &&
           colour_atoms_equal(d, "bgfillcolor_color1", k_old_color1) &&
           colour_atoms_equal(d, "bgfillcolor_color2", k_old_color2) &&
           dictionary_getfloat(d, gensym("bgfillcolor_angle"), &angle) == 0 && angle == 270 &&
           dictionary_getfloat(d, gensym("bgfillcolor_proportion"), &proportion) == 0 &&
           std::fabs(proportion - 0.39) <= 0.01;
}

void fill_appendtodictionary(t_dictionary *fill, t_symbol *attrname, t_dictionary *d)
{
    long n = 0;
    t_symbol **keys = nullptr;
    if (!fill || !attrname || !d || dictionary_getkeys_ordered(fill, &n, &keys) != 0)
        return;
    for (long i = 0; i < n; ++i) {
        long ac = 0;
        t_atom *av = nullptr;
        if (keys[i] == gensym("dynamiccolor") || dictionary_getatoms(fill, keys[i], &ac, &av) != 0 || ac <= 0)
            continue;
        // A single value is stored as a plain atom, not as a list of one.
        if (ac == 1)
            dictionary_appendatom(d, prefixed(attrname, keys[i]), av);
        else
            dictionary_appendatoms(d, prefixed(attrname, keys[i]), ac, av);
    }
    dictionary_freekeys(fill, n, keys);
}

// Gives the dictionary the attribute itself refers to, not a copy, so callers must not free it.
// The attribute must be one whose object value is a dictionary, as the cast relies on that. Null
// when the value is not exactly one object.
t_dictionary *object_attr_currentfill(t_object *x, t_symbol *attrname)
{
    long ac = 0;
    t_atom *av = nullptr;
    t_dictionary *fill = nullptr;
    if (object_attr_getvalueof(x, attrname, &ac, &av) == 0 && ac == 1 && atom_gettype(av) == ATOM_OBJECT)
        fill = static_cast<t_dictionary *>(atom_getobj(av));
    // Only the atom array is released, also when its value was not a fill; the dictionary it
    // pointed to stays.
    if (av)
        sysmem_freeptr(av);
    return fill;
}

// The keys of the current fill decide what is looked up in d: entries the fill lacks are ignored,
// and entries missing from d keep their value. Without a current fill nothing happens.
void fill_fromdictionary(t_object *x, t_symbol *attrname, t_dictionary *d, long checkold)
{
    if (!x || !attrname || !d)
        return;
    t_symbol *templ = nullptr;
    // With checkold, a "bgfillcolor" that equals the old default is not applied when d names a
    // subpatcher template, so the object keeps its present fill.
    if (checkold && attrname == gensym("bgfillcolor") &&
        dictionary_getsym(d, gensym("subpatcher_template"), &templ) == 0 && templ && templ->s_name[0] &&
        fill_iszov7default(d))
        return;
    t_dictionary *current = object_attr_currentfill(x, attrname);
    long n = 0;
    t_symbol **keys = nullptr;
    if (!current || dictionary_getkeys_ordered(current, &n, &keys) != 0)
        return;
    // The entries are taken first: each write may replace the fill read.
    std::vector<t_symbol *> entries(keys, keys + n);
    // Released before the writes, while current is still the fill the keys came from.
    dictionary_freekeys(current, n, keys);
    for (t_symbol *entry : entries) {
        long vac = 0;
        t_atom *vav = nullptr;
        if (dictionary_getatoms(d, prefixed(attrname, entry), &vac, &vav) == 0 && vac > 0)
            object_style_setfillattribute(x, attrname, entry, vac, vav);
    }
}

}
