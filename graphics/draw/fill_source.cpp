// Stored fills as sources and JUCE fills, and the attribute fills
// that box paint methods call.
#include "graphics/draw/boxstyle_editor.h"
#include "graphics/draw/draw_records.h"
#include "graphics/draw/jgraphics_juce.h"

#include "patcher/styles/fill.h"
#include "patcher/styles/style_define.h"
#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cmath>

namespace {

// Turns a stored fill, solid or a two-colour gradient, into either a source on a graphics context
// or a juce::FillType. The attribute calls read a t_fillspec from the object, may recolour it, and
// hand it to jgraphics_setfill_fromfillspec, which returns null for a solid colour and a pattern
// for a gradient. That pattern belongs to the caller, who destroys it after filling. Gradient
// points are fractions of the area; the source route measures them from 0, 0, while the FillType
// route adds the x and y it is given.
constexpr double pi = juce::MathConstants<double>::pi;

// The blend point moves with an extra stop of the colour at 0.5.
void move_blend(juce::ColourGradient &gradient, double proportion)
{
    // With end stops at 0 and 1, the colour at 0.5 is the even mix; repeating it at the proportion
    // shifts the midpoint. From black to white with 0.25, mid grey sits a quarter of the way
    // along.
    if (proportion != 0.5)
        gradient.addColour(proportion, gradient.getColourAtPosition(0.5));
}

// Needs at least three numbers; with fewer, c is untouched and the caller skips its step. Without
// a fourth the colour is opaque.
bool read_rgba(t_dictionary *d, const char *key, t_jrgba *c)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, gensym(key), &ac, &av) != ERR_NONE || ac < 3)
        return false;
    *c = {atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), ac > 3 ? atom_getfloat(av + 3) : 1.0};
    return true;
}

// A missing key leaves *v alone, so callers can preset a default and ignore the result.
bool read_float(t_dictionary *d, const char *key, double *v)
{
    return dictionary_hasentry(d, gensym(key)) && dictionary_getfloat(d, gensym(key), v) == ERR_NONE;
}

template <typename F>
void each_colour(t_fillspec &spec, F op)
{
    if (spec.gradient) {
        op(spec.color1);
        op(spec.color2);
    } else
        op(spec.color);
}

// The order is fixed here, whatever the order of the keys: each step works on the colours the one
// before left. withalpha comes last, so it replaces whatever alpha the earlier steps produced.
void transform_colours(t_fillspec &spec, t_dictionary *d)
{
    double amount;
    t_jrgba other;
    if (read_float(d, "darker", &amount))
        each_colour(spec, [&](t_jrgba &c) { jgraphics_jrgba_darker(&c, &c, amount); });
    if (read_float(d, "brighter", &amount))
        each_colour(spec, [&](t_jrgba &c) { jgraphics_jrgba_brighter(&c, &c, amount); });
    if (read_float(d, "contrasting", &amount))
        each_colour(spec, [&](t_jrgba &c) { jgraphics_jrgba_contrasting(&c, &c, amount); });
    if (read_rgba(d, "contrastwith", &other))
        each_colour(spec, [&](t_jrgba &c) { jgraphics_jrgba_contrastwith(&c, &c, &other); });
    if (read_rgba(d, "interpolated", &other)) {
        double proportion = 0.5;
        read_float(d, "proportion", &proportion);
        each_colour(spec, [&](t_jrgba &c) { jgraphics_jrgba_interpolate(&c, &c, &other, proportion); });
    }
    if (read_rgba(d, "overlay", &other))
        each_colour(spec, [&](t_jrgba &c) { jgraphics_jrgba_overlay(&c, &c, &other); });
    if (read_float(d, "withalpha", &amount))
        each_colour(spec, [&](t_jrgba &c) { c.alpha = amount; });
}

}

void jgraphics_gradient_with_points(void *, const t_jrgba *color1, const t_jrgba *color2, const t_rect *rect,
                                    t_jpattern **pattern, double x1, double y1, double x2, double y2,
                                    double proportion)
{
    // Only the width and height of rect count, so the context must already be translated to the
    // area's corner. The point 0.25, 0.5 in a 200 by 100 area becomes 50, 50.
    t_jpattern *p =
        jgraphics_pattern_create_linear(x1 * rect->width, y1 * rect->height, x2 * rect->width, y2 * rect->height);
    jgraphics_pattern_add_color_stop_rgba(p, 0, color1->red, color1->green, color1->blue, color1->alpha);
    jgraphics_pattern_add_color_stop_rgba(p, 1, color2->red, color2->green, color2->blue, color2->alpha);
    if (proportion != 0.5)
        move_blend(static_cast<jpattern_gradient *>(p)->gradient, std::clamp(proportion, 0.0, 1.0));
    *pattern = p;
}

t_jpattern *jgraphics_setfill_fromfillspec(t_jgraphics *g, const t_fillspec *spec, const t_rect *rect)
{
    if (!spec->gradient) {
        if (g)
            jgraphics_set_source_jrgba(g, &spec->color);
        return nullptr;
    }
    t_jrgba second = spec->color2;
    // A non-zero autogradient replaces the second colour by the first, scaled but with its alpha
    // kept: 0.5 turns 0.8, 0.4, 0.2 into 0.4, 0.2, 0.1.
    if (spec->autogradient != 0) {
        second = spec->color1;
        second.red *= spec->autogradient;
        second.green *= spec->autogradient;
        second.blue *= spec->autogradient;
    }
    double x1 = spec->pt1_x, y1 = spec->pt1_y, x2 = spec->pt2_x, y2 = spec->pt2_y;
    if (!spec->points_given) {
        // The two points lie opposite each other on a circle of radius 0.5 around the centre. The
        // minus sign makes angles turn anticlockwise while y points down: angle 0 runs from 0, 0.5
        // to 1, 0.5, and angle 90 gives b = -pi/2 and runs from 0.5, 1 up to 0.5, 0.
        double b = std::fmod(spec->angle, 360.0) / -360.0 * 2 * pi;
        x1 = 0.5 + 0.5 * std::cos(b - pi);
        y1 = 0.5 + 0.5 * std::sin(b - pi);
        x2 = 0.5 + 0.5 * std::cos(b);
        y2 = 0.5 + 0.5 * std::sin(b);
    }
    t_jpattern *p = nullptr;
    jgraphics_gradient_with_points(nullptr, &spec->color1, &second, rect, &p, x1, y1, x2, y2, spec->proportion);
    if (g)
        jgraphics_set_source(g, p);
    return p;
}

void jgraphics_filltype_from_fillspec(const t_fillspec *spec, double x, double y, double width, double height,
                                      juce::FillType &fill)
{
    if (!spec->gradient) {
        t_jrgba c = spec->color;
        jgraphics_clip_rgba(&c);
        fill = juce::FillType(zov_draw::colour_from_jrgba(c));
        return;
    }
    juce::ColourGradient gradient(
        zov_draw::colour_from_jrgba(spec->color1), static_cast<float>(x + spec->pt1_x * width),
        static_cast<float>(y + spec->pt1_y * height), zov_draw::colour_from_jrgba(spec->color2),
        static_cast<float>(x + spec->pt2_x * width), static_cast<float>(y + spec->pt2_y * height), false);
    move_blend(gradient, spec->proportion);
    fill = juce::FillType(gradient);
}

void jgraphics_filltype_from_dictionary(t_dictionary *d, double x, double y, double width, double height,
                                        juce::FillType &fill)
{
    t_fillspec spec{};
    fillspec_fromdictionary(d, &spec);
    // A width or height stored in the dictionary wins over the caller's; without one the argument
    // stands.
    read_float(d, "width", &width);
    read_float(d, "height", &height);
    jgraphics_filltype_from_fillspec(&spec, x, y, width, height, fill);
}

extern "C" {

t_jpattern *jgraphics_attr_setfill(t_object *x, t_jgraphics *g, t_symbol *attrname, t_rect *area)
{
    t_fillspec spec{};
    object_attr_getfillspec(x, attrname, &spec);
    return jgraphics_setfill_fromfillspec(g, &spec, area);
}

t_jpattern *jgraphics_attr_setfill_transformed(t_object *x, t_jgraphics *g, t_symbol *attrname, t_rect *area,
                                               t_dictionary *transforms)
{
    t_fillspec spec{};
    object_attr_getfillspec(x, attrname, &spec);
    if (transforms)
        transform_colours(spec, transforms);
    return jgraphics_setfill_fromfillspec(g, &spec, area);
}

void boxstyle_register_editor(t_class *)
{
    style_restorelibrary();
}

void jgraphics_attr_fillrect(t_object *x, t_jgraphics *g, t_symbol *attrname, t_rect *area)
{
    // The gradient is built from 0, 0, so the origin moves to the area's corner first. The move
    // back at the end must always be reached, or later drawing would be shifted.
    jgraphics_translate(g, area->x, area->y);
    t_rect local{0, 0, area->width, area->height};
    t_jpattern *p = jgraphics_attr_setfill(x, g, attrname, &local);
    if (p) {
        jgraphics_rectangle(g, 0, 0, local.width, local.height);
        jgraphics_fill(g);
        // The pattern is the current source until the fill is done, so it is released only
        // afterwards.
        jgraphics_pattern_destroy(p);
    } else
        jgraphics_rectangle_fill_fast(g, 0, 0, local.width, local.height);
    jgraphics_translate(g, -area->x, -area->y);
}

}
