// Painting a patch cord into the view's drawing context: the message cord
// and the five typed painters, the marker at a dangling end and the
// selection highlight.
#include "ui/patcherview/cords/patchline_drawing.h"

#include "patcher/record/jpatcher_internal.h"
#include "zov/jgraphics.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchline.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The patcher's settings for the thin line around a cord: whether it is drawn, how far its colour
// departs from the cord's, and its width.
struct cord_style {
    bool outlined;
    double contrast;
    double outlineWidth;
};

cord_style style_of(t_jpatchline *x)
{
    const t_jpatcher *p = jpatcher_cast(x->l_patcher);
    // The patcher's fifth cord parameter is the outline's width (0.5).
    return p ? cord_style{p->p_outlinedcords != 0, p->p_cord_contrast, p->p_cord_line_width}
             : cord_style{true, 0.4, 0.5};
}

t_jrgba contrasting(const t_jrgba &c, double amount)
{
    t_jrgba out;
    jgraphics_jrgba_contrasting(&out, &c, amount);
    return out;
}

// The colour a typed cord is painted in: its own, else its type's default.
t_jrgba typed_colour(t_jpatchline *x, t_jrgba t_jpatcher::*fallback)
{
    // The cord's own colour overrides the type default. Without a patcher there is no default to
    // read, and the cord's general colour is used.
    if (x->l_owncolor)
        return x->l_patchlinecolor;
    const t_jpatcher *p = jpatcher_cast(x->l_patcher);
    t_jrgba c;
    jpatchline_getcolor(x, &c);
    return p ? p->*fallback : c;
}

// The components are given as 0 to 255 and scaled to 0 to 1, so 142 becomes about 0.557; the
// result is opaque.
t_jrgba fixed_colour(t_jpatchline *x, int r, int g, int b)
{
    return x->l_owncolor ? x->l_patchlinecolor : t_jrgba{r / 255.0, g / 255.0, b / 255.0, 1};
}

// Keeps the current path after the stroke, so that a caller can stroke it again with other dashes
// or another colour.
void stroke_with(t_jgraphics *g, const t_jrgba &c)
{
    jgraphics_set_source_jrgba(g, &c);
    jgraphics_stroke_preserve(g);
}

// An empty pattern is passed as null with count 0, which gives a solid line. The copy provides a
// writable array, since the argument is const.
void set_dashes(t_jgraphics *g, const std::vector<double> &d)
{
    std::vector<double> copy = d;
    jgraphics_set_dash(g, copy.empty() ? nullptr : copy.data(), static_cast<int>(copy.size()), 0);
}

// Replaces the current path with the outline and strokes it solid; the dashes left by the body
// would otherwise break it up. The outline stays the caller's to free.
void outline_stroked(t_jgraphics *g, t_jpath *outline, double width, const t_jrgba &c)
{
    if (!outline)
        return;
    jgraphics_new_path(g);
    jgraphics_append_path(g, outline);
    set_dashes(g, {});
    jgraphics_set_line_width(g, width);
    stroke_with(g, c);
}

// Signal and multichannel signal: the body, its dashes in the contrasting
// colour, then the grey outline.
void paint_signal_kind(t_jpatchline *x, t_object *view, const t_jrgba &colour, bool multichannel)
{
    t_jgraphics *g = patcherview_get_jgraphics(view);
    t_jpath *path = jpatchline_getpath(x);
    if (!g || !path)
        return;
    const double B = jpatchline_bodywidth(x);
    const cord_style st = style_of(x);
    jgraphics_new_path(g);
    jgraphics_append_path(g, path);
    // With a body width of 2, a multichannel cord is stroked 3.5 wide and a signal cord 2.
    jgraphics_set_line_width(g, multichannel ? 1.5 + B : B);
    set_dashes(g, {});
    stroke_with(g, colour);
    // A running probe marches the dashes by its phase.
    set_dashes(g, jpatchline_signal_dashes(x->l_probeshown));
    // Strokes the same path again over the solid body, so the cord colour shows through the gaps.
    stroke_with(g, contrasting(colour, 0.75));
    if (st.outlined) {
        const t_jrgba grey{180 / 255.0, 180 / 255.0, 180 / 255.0, 1};
        // The cached outline has the plain body width, so the multichannel one is made for each
        // paint and destroyed here.
        if (multichannel) {
            t_jpath *outline =
                jgraphics_path_createstroked(path, 1.5 * B, JGRAPHICS_LINE_JOIN_MITER, JGRAPHICS_LINE_CAP_BUTT);
            outline_stroked(g, outline, st.outlineWidth, grey);
            jgraphics_path_destroy(outline);
        } else {
            outline_stroked(g, jpatchline_getstrokedpath(x), st.outlineWidth, grey);
        }
    }
    // The selection highlight in jpatchline_paint sets no dashes of its own, so leaving them on
    // would make it dashed.
    set_dashes(g, {});
    jgraphics_new_path(g);
}

// Matrix, texture and geometry: the body in the contrasting colour, dashes
// 4 on 2 off in the cord colour, the outline in the contrasting colour.
void paint_matrix_kind(t_jpatchline *x, t_object *view, const t_jrgba &colour)
{
    t_jgraphics *g = patcherview_get_jgraphics(view);
    t_jpath *path = jpatchline_getpath(x);
    if (!g || !path)
        return;
    const double B = jpatchline_bodywidth(x);
    const cord_style st = style_of(x);
    const t_jrgba contrast = contrasting(colour, 0.75);
    jgraphics_new_path(g);
    jgraphics_append_path(g, path);
    jgraphics_set_line_width(g, B);
    set_dashes(g, {});
    // The solid contrasting body goes down first; the dashes stroked next leave it visible in
    // their gaps.
    stroke_with(g, contrast);
    set_dashes(g, {4, 2});
    stroke_with(g, colour);
    if (st.outlined)
        outline_stroked(g, jpatchline_getstrokedpath(x), st.outlineWidth, contrast);
    set_dashes(g, {});
    jgraphics_new_path(g);
}

void paint_message(t_jpatchline *x, t_jgraphics *g)
{
    t_jrgba colour;
    jpatchline_getcolor(x, &colour);
    const cord_style st = style_of(x);
    jgraphics_new_path(g);
    jgraphics_set_line_width(g, 1);
    set_dashes(g, {});
    if (!st.outlined) {
        jgraphics_append_path(g, jpatchline_getpath(x));
        stroke_with(g, colour);
    } else if (t_jpath *outline = jpatchline_getstrokedpath(x)) {
        jgraphics_append_path(g, outline);
        jgraphics_set_source_jrgba(g, &colour);
        // The fill keeps the path because the edge stroke below needs it.
        jgraphics_fill_preserve(g);
        jgraphics_set_line_width(g, st.outlineWidth);
        stroke_with(g, contrasting(colour, st.contrast));
    }
    jgraphics_new_path(g);
}

// Tells whether the cached path was built under other settings, by comparing the curvature and
// curved flag that jpatchline_updatepath stored. During a change-over or a cord animation it is
// true at each paint, since the shape moves with time.
bool stale(t_jpatchline *x)
{
    const t_jpatcher *p = jpatcher_cast(x->l_patcher);
    const double K = p ? p->p_cord_curve : 0.3;
    return x->l_pathzoom != K || (x->l_pathcurved != 0) != jpatchline_curved() ||
           jpatchline_changeover_running(nullptr) || x->l_animation;
}

}

// Each probe pattern adds up to 128, because the first and last entries share 8 between them.
// Phase 4 gives h = 0.25: a first dash of 2, thirty entries of 4 and a last gap of 6. Each step
// lengthens the first dash by 0.5, which pushes the rest along; phase 20 looks like phase 4.
std::vector<double> jpatchline_signal_dashes(int phase)
{
    if (phase == 0)
        return {4, 4};
    double h = (phase % 16) * 0.0625;
    // Multiples of 16 would give a first dash of zero length, so a tiny 0.08 stands in.
    if (h == 0)
        h = 0.01;
    std::vector<double> d;
    d.reserve(32);
    d.push_back(8 * h);
    for (int i = 0; i < 30; ++i)
        d.push_back(4);
    d.push_back(8 * (1 - h));
    return d;
}

void jpatchline_paint(t_jpatchline *x, t_object *view, long selected, long hover)
{
    t_jgraphics *g = patcherview_get_jgraphics(view);
    if (!x || !g)
        return;
    // Must come before jpatchline_getpath, which returns a cached path as it is and would keep the
    // old shape.
    if (x->l_path && stale(x))
        jpatchline_freepath(x);
    // Used again for the selection highlight after the painter has run, so a painter must not free
    // the cord's cached path.
    t_jpath *path = jpatchline_getpath(x);
    if (!path)
        return;
    jgraphics_save(g);
    if (auto *m = static_cast<t_jpatchline_paintmethod *>(x->l_paintmethod); m && m->paint)
        m->paint(&x->l_ob, view, selected, hover);
    else
        paint_message(x, g);

    // True when exactly one end has a box. The marker goes at the other end: with only l_box1 set,
    // that is the end point.
    if ((x->l_box1 != nullptr) != (x->l_box2 != nullptr)) {
        double px = 0, py = 0;
        const t_zov_err err = x->l_box1 ? jpatchline_getendpoint(&x->l_ob, &px, &py)
                                        : jpatchline_getstartpoint(&x->l_ob, &px, &py);
        if (err == ERR_NONE) {
            jgraphics_new_path(g);
            jgraphics_arc(g, px, py, 3, 0, 2 * kPi);
            jgraphics_set_source_rgba(g, 0.7, 0.7, 0.7, 1);
            jgraphics_fill(g);
        }
    }
    // Drawn last, over the cord; the alpha of 0.35 lets the cord show through. It is left out
    // while the cord is being edited.
    if (selected && !x->l_editactive) {
        jgraphics_new_path(g);
        jgraphics_append_path(g, path);
        jgraphics_set_line_cap(g, JGRAPHICS_LINE_CAP_BUTT);
        jgraphics_set_line_width(g, 5);
        jgraphics_set_source_rgba(g, 0, 0.2, 0.8, 0.35);
        jgraphics_stroke_preserve(g);
        jgraphics_new_path(g);
    }
    jgraphics_restore(g);
}

void jpatchline_paint_signal(t_jpatchline *x, t_object *view, long, long)
{
    paint_signal_kind(x, view, typed_colour(x, &t_jpatcher::p_default_sigplcolor), false);
}

void jpatchline_paint_multichannelsignal(t_jpatchline *x, t_object *view, long, long)
{
    paint_signal_kind(x, view, typed_colour(x, &t_jpatcher::p_default_multichannelplcolor), true);
}

void jpatchline_paint_vdr_matrix(t_jpatchline *x, t_object *view, long, long)
{
    paint_matrix_kind(x, view, typed_colour(x, &t_jpatcher::p_default_matrixplcolor));
}

// Texture and geometry cords have fixed default colours, unlike matrix cords, which take theirs
// from the patcher.
void jpatchline_paint_vdr_gl_texture(t_jpatchline *x, t_object *view, long, long)
{
    paint_matrix_kind(x, view, fixed_colour(x, 142, 198, 243));
}

void jpatchline_paint_vdr_geometry(t_jpatchline *x, t_object *view, long, long)
{
    paint_matrix_kind(x, view, fixed_colour(x, 240, 74, 90));
}
