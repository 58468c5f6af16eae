/*
 * Draws a box filled from its bgcolor attribute and, in edit mode, lets the mouse drag the two
 * ends of the gradient and the blend point between them. The ends are kept as fractions of the
 * box, from 0 to 1 inside it, and one lying outside is shown where the line crosses the border.
 * Edits go into the fill held by the box and from there through a dictionary into bgcolor; a
 * change of bgcolor is read back into the fill. Drawing also records the length of the handle line
 * in pixels, which the next mouse press needs to find the blend point.
 */
#include "graphics/colortools/filldemo.h"

#include "core/object/messages/dispatch.h"
#include "patcher/styles/fill.h"
#include "patcher/styles/style_attr.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>

namespace {

t_class *s_class = nullptr;

// If the limits cross, hi wins.
double clamp(double v, double lo, double hi)
{
    return std::min(hi, std::max(lo, v));
}

// The border itself counts as inside, so a point on an edge is shown where it is.
bool inside_unit(double x, double y)
{
    return x >= 0 && x <= 1 && y >= 0 && y <= 1;
}

// The flags are stored apart from the points and must be refreshed when the points change, because
// compute_shown1 and compute_shown2 go by the flags alone.
void compute_outside(t_filldemo *x)
{
    x->outside1 = !inside_unit(x->fill.pt1_x, x->fill.pt1_y);
    x->outside2 = !inside_unit(x->fill.pt2_x, x->fill.pt2_y);
}

// Where the segment a-b crosses the unit square's border: top, left, right,
// bottom in that order, as the drawing interface's segment test does.
void border_crossing(const double a[2], const double b[2], double out[2])
{
    const juce::Line<float> segment(static_cast<float>(a[0]), static_cast<float>(a[1]), static_cast<float>(b[0]),
                                    static_cast<float>(b[1]));
    // The first side hit decides. From (0.5, 0.5) to (1.5, 0.5), top and left are missed and the
    // right side gives (1, 0.5).
    const juce::Line<float> sides[] = {{0, 0, 1, 0}, {0, 0, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}};
    juce::Point<float> p;
    for (const auto &side : sides) {
        bool crossed = segment.intersects(side, p);
        // Written before the test, so if no side is crossed, out holds whatever the last side left
        // in p.
        out[0] = p.x;
        out[1] = p.y;
        if (crossed)
            return;
    }
}

// An end inside the box is shown as it is. One outside is moved to where the line from the other
// end leaves the box.
void compute_shown1(t_filldemo *x)
{
    const double p1[2] = {x->fill.pt1_x, x->fill.pt1_y};
    double p2[2] = {x->fill.pt2_x, x->fill.pt2_y};
    if (!x->outside1) {
        x->shown1[0] = p1[0];
        x->shown1[1] = p1[1];
        return;
    }
    // With both ends outside, the line starts from the last shown position of the other end,
    // pulled slightly inward: (1, 0.5) becomes (0.99, 0.5). It then starts inside the square and
    // has a border to cross. The result thus depends on the shown2 left by an earlier call.
    if (x->outside2) {
        p2[0] = clamp(x->shown2[0], 0.01, 0.99);
        p2[1] = clamp(x->shown2[1], 0.01, 0.99);
    }
    border_crossing(p2, p1, x->shown1);
}

// Mirrors compute_shown1. Callers run that one first, so when both ends are outside this uses a
// fresh shown1.
void compute_shown2(t_filldemo *x)
{
    double p1[2] = {x->fill.pt1_x, x->fill.pt1_y};
    const double p2[2] = {x->fill.pt2_x, x->fill.pt2_y};
    if (!x->outside2) {
        x->shown2[0] = p2[0];
        x->shown2[1] = p2[1];
        return;
    }
    if (x->outside1) {
        p1[0] = clamp(x->shown1[0], 0.01, 0.99);
        p1[1] = clamp(x->shown1[1], 0.01, 0.99);
    }
    border_crossing(p1, p2, x->shown2);
}

// The blend point's fraction of the handle line; short lines (and a box
// not painted yet) put it in the middle.
double blend_fraction(const t_filldemo *x)
{
    if (x->linelength <= 16)
        return 0.5;
    // Keeps the blend point 8 pixels from either end: at length 100 the range is 0.08 to 0.92, and
    // a proportion of 0.02 is shown at 0.08. Lengths above 16 keep the lower limit below the upper
    // one and rule out a division by zero.
    return clamp(x->fill.proportion, 8 / x->linelength, 1 - 8 / x->linelength);
}

bool hit(double mx, double my, double cx, double cy)
{
    // The target is a square reaching 4 pixels each way, the radius of the end handles as drawn.
    return std::fabs(mx - cx) <= 4 && std::fabs(my - cy) <= 4;
}

void write_fill(t_filldemo *x)
{
    t_dictionary *d = dictionary_new();
    if (!d)
        return;
    fillspec_setdictionary(&x->fill, d);
    t_atom a;
    atom_setobj(&a, d);
    // The dictionary must live until this returns. Setting the attribute can bring filldemo_notify
    // and read_fill into play, so the fill may be reloaded during the call.
    object_attr_setvalueof(x, gensym("bgcolor"), 1, &a);
    object_free(d);
}

void read_fill(t_filldemo *x)
{
    t_fillspec spec{};
    // If the attribute gives no fill, the present one is kept; the outside flags are refreshed
    // either way.
    if (object_attr_getfillspec(&x->box.b_ob, gensym("bgcolor"), &spec) == 0)
        x->fill = spec;
    compute_outside(x);
}

void view_size(t_filldemo *x, t_object *view, double *w, double *h)
{
    t_rect r{0, 0, 0, 0};
    jbox_get_rect_for_view(&x->box.b_ob, view, &r);
    *w = r.width;
    *h = r.height;
}

// The angle is worked out from the current points, so it stays right after a drag, which does not
// update the stored angle.
t_zov_err angle_get(t_filldemo *x, t_object *, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc_array(1, ac, av, &alloc))
        return -1;
    double angle = 0;
    fillspec_anglefrompoints(&angle, x->fill.pt1_x, x->fill.pt1_y, x->fill.pt2_x, x->fill.pt2_y);
    atom_setfloat(*av, angle);
    *ac = 1;
    return 0;
}

// Replaces both points with those for the angle and marks them as inside. Only the fill held by
// the box changes here; bgcolor gets it with the next write_fill. A wrong number of values is
// ignored without an error.
t_zov_err angle_set(t_filldemo *x, t_object *, long ac, t_atom *av)
{
    if (ac != 1 || !av)
        return 0;
    t_pt p1{}, p2{};
    fillspec_pointsfromangle(&p1, &p2, atom_getfloat(av));
    x->fill.pt1_x = p1.x;
    x->fill.pt1_y = p1.y;
    x->fill.pt2_x = p2.x;
    x->fill.pt2_y = p2.y;
    x->fill.angle = atom_getfloat(av);
    x->outside1 = x->outside2 = 0;
    return 0;
}

t_zov_err points_set(t_filldemo *x, t_object *, long ac, t_atom *av)
{
    if (ac != 4 || !av)
        return 0;
    // Values outside 0 to 1 are accepted: 0.5 0.5 1.5 0.5 marks only the second end as outside,
    // and its handle appears on the right border.
    x->fill.pt1_x = atom_getfloat(av);
    x->fill.pt1_y = atom_getfloat(av + 1);
    x->fill.pt2_x = atom_getfloat(av + 2);
    x->fill.pt2_y = atom_getfloat(av + 3);
    x->fill.points_given = 1; // given points, not an angle, decide the gradient
    compute_outside(x);
    write_fill(x);
    jbox_redraw(&x->box);
    return 0;
}

void *filldemo_new(t_symbol *, long argc, t_atom *argv)
{
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d)
        return nullptr;
    auto *x = static_cast<t_filldemo *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    if (jbox_new(&x->box, 67, argc, argv) != ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->box.b_firstin = &x->box.b_ob;
    x->editmode = 0;
    // No handle is held. 0 and 1 stand for the first and second end, 2 for the blend point.
    x->draghandle = -1;
    x->fill.proportion = 0.5;
    x->fill.gradient = 0;
    x->fill.points_given = 1;
    // Stays zero until the first draw in edit mode, and until then the blend point cannot be
    // grabbed.
    x->linelength = 0;
    attr_dictionary_process(x, d);
    jbox_ready(&x->box);
    // Comes after the attributes have been processed, so the fill starts out from the bgcolor they
    // leave.
    read_fill(x);
    return x;
}

void filldemo_free(t_filldemo *x)
{
    jbox_free(&x->box);
}

void *filldemo_notify(t_filldemo *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    // Only a change of this box's own bgcolor counts; the sender test keeps out notices from other
    // objects.
    if (msg == _sym_attr_modified && sender == x && data &&
        static_cast<t_symbol *>(object_method(data, _sym_getname)) == gensym("bgcolor"))
        read_fill(x);
    return nullptr;
}

// The view's drawing context for the current paint.
void filldemo_paint(t_filldemo *x, t_object *view)
{
    auto *g = static_cast<t_jgraphics *>(object_method(view, _sym_jgraphics));
    if (!g)
        return;
    double w = 0, h = 0;
    view_size(x, view, &w, &h);
    filldemo_draw(x, g, w, h);
}

void mouse_at(t_filldemo *x, t_object *view, const t_pt &m)
{
    if (x->draghandle < 0)
        return;
    double w = 0, h = 0;
    view_size(x, view, &w, &h);
    // The size is a divisor below, so an empty view ends the drag step here.
    if (w <= 0 || h <= 0)
        return;
    if (x->draghandle == 0 || x->draghandle == 1) {
        // Tested in pixels, with the same rule as inside_unit: a mouse exactly on the edge is
        // still inside.
        const bool out = m.x < 0 || m.y < 0 || m.x > w || m.y > h;
        if (x->draghandle == 0) {
            // The true position is stored even beyond the box: 250 in a view 200 wide gives 1.25.
            // Only the shown point is held to the border.
            x->fill.pt1_x = m.x / w;
            x->fill.pt1_y = m.y / h;
            x->outside1 = out;
        } else {
            x->fill.pt2_x = m.x / w;
            x->fill.pt2_y = m.y / h;
            x->outside2 = out;
        }
        x->fill.points_given = 1;
    } else {
        compute_shown1(x);
        compute_shown2(x);
        const double dx = (x->shown2[0] - x->shown1[0]) * w, dy = (x->shown2[1] - x->shown1[1]) * h;
        const double len2 = dx * dx + dy * dy;
        // Projects the mouse onto the shown line. For a line from (0, 100) to (200, 100) and the
        // mouse at (50, 130), 50 * 200 / 40000 gives 0.25, and the distance from the line has no
        // effect. A line of no length gives 0.
        x->fill.proportion =
            len2 > 0 ? clamp(((m.x - x->shown1[0] * w) * dx + (m.y - x->shown1[1] * h) * dy) / len2, 0.01, 0.99) : 0;
    }
    // Written before the notice goes out, so a listener that reads bgcolor finds the new fill.
    write_fill(x);
    object_notify(x, gensym("fill_dictionary_changed"), nullptr);
    jbox_redraw(&x->box);
}

void filldemo_mousedown(t_filldemo *x, t_object *view, t_pt m, long)
{
    if (!x->editmode)
        return;
    double w = 0, h = 0;
    view_size(x, view, &w, &h);
    // Computed afresh because the points may have changed since the last draw. The ends are tried
    // before the blend point, and the first end wins where handles overlap.
    compute_shown1(x);
    long handle = -1;
    if (hit(m.x, m.y, x->shown1[0] * w, x->shown1[1] * h)) {
        handle = 0;
    } else {
        compute_shown2(x);
        if (hit(m.x, m.y, x->shown2[0] * w, x->shown2[1] * h)) {
            handle = 1;
        } else if (x->linelength > 0) {
            const double f = clamp(x->fill.proportion, 8 / x->linelength, 1 - 8 / x->linelength);
            const double bx = (x->shown1[0] + f * (x->shown2[0] - x->shown1[0])) * w;
            const double by = (x->shown1[1] + f * (x->shown2[1] - x->shown1[1])) * h;
            if (hit(m.x, m.y, bx, by))
                handle = 2;
        }
    }
    // A miss stores -1, which makes mouse_at ignore the drag that follows. The "drag_start" notice
    // is sent all the same, as is "drag_end" on release.
    x->draghandle = handle;
    object_notify(x, gensym("drag_start"), nullptr);
}

void filldemo_mousedrag(t_filldemo *x, t_object *view, t_pt m, long)
{
    if (x->editmode)
        mouse_at(x, view, m);
}

void filldemo_mouseup(t_filldemo *x, t_object *view, t_pt m, long)
{
    if (!x->editmode)
        return;
    // Applies the release position as a last drag step before the end is announced.
    mouse_at(x, view, m);
    object_notify(x, gensym("drag_end"), nullptr);
}

}

extern "C" {

void filldemo_draw(t_filldemo *x, t_jgraphics *g, double w, double h)
{
    t_rect area{0, 0, w, h};
    // Painted from the attribute, not from the fill held by the box, which is why edits have to
    // pass through write_fill to be seen.
    jgraphics_attr_fillrect(&x->box.b_ob, g, gensym("bgcolor"), &area);
    if (!x->editmode)
        return;
    compute_shown1(x);
    compute_shown2(x);
    const double q1x = x->shown1[0] * w, q1y = x->shown1[1] * h;
    const double q2x = x->shown2[0] * w, q2y = x->shown2[1] * h;
    jgraphics_set_source_rgba(g, 0.8, 0.8, 0.8, 1);
    jgraphics_set_line_width(g, 2);
    jgraphics_move_to(g, q1x, q1y);
    jgraphics_line_to(g, q2x, q2y);
    jgraphics_stroke(g);
    // Measured in pixels between the shown ends, and set before blend_fraction, which reads it.
    x->linelength = std::hypot(q2x - q1x, q2y - q1y);

    const double f = blend_fraction(x);
    jgraphics_ellipse(g, q1x + f * (q2x - q1x) - 3, q1y + f * (q2y - q1y) - 3, 6, 6);
    jgraphics_fill(g);

    const struct {
        double cx, cy;
        bool outside;
    } handles[] = {{q1x, q1y, x->outside1 != 0}, {q2x, q2y, x->outside2 != 0}};
    // Drawn after the line so that the discs cover its ends.
    for (const auto &hd : handles) {
        jgraphics_ellipse(g, hd.cx - 4, hd.cy - 4, 8, 8);
        jgraphics_set_source_rgba(g, 1, 1, 1, 1);
        // The path is kept so that the same circle can be outlined below, dark grey for an end
        // inside the box and light grey for one outside.
        jgraphics_fill_preserve(g);
        const double grey = hd.outside ? 0.85 : 0.25;
        jgraphics_set_source_rgba(g, grey, grey, grey, 1);
        jgraphics_set_line_width(g, 2);
        jgraphics_stroke(g);
    }
}

void filldemo_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("filldemo", fn_cast<method>(filldemo_new), fn_cast<method>(filldemo_free),
                           sizeof(t_filldemo), nullptr, ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    class_addmethod(c, fn_cast<method>(filldemo_paint), "paint", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(filldemo_mousedown), "mousedown", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(filldemo_mousedrag), "mousedrag", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(filldemo_mouseup), "mouseup", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(filldemo_notify), "notify", ATOM_PRIVATE, 0);

    class_addattr(c, attr_offset_array_new("bgcolor", _sym_float64, 4, 0, nullptr,
                                           fn_cast<method>(jgraphics_attr_setrgba), 0,
                                           static_cast<long>(offsetof(t_filldemo, fill.color))));
    class_attr_addattr_parse(c, gensym("bgcolor"), "paint", _sym_long, 0, "1");
    class_attr_setstyle(c, gensym("bgcolor"));
    class_attr_stylemap(c, gensym("bgcolor"), gensym("bgfillcolor"));
    class_attr_setfill(c, gensym("bgcolor"), 0);
    class_attr_addattr_format(c, gensym("bgcolor"), "label", _sym_symbol, 0, "s", gensym(str_tr("Fill")));
    class_attr_addattr_parse(c, _sym_patching_rect, "default", _sym_float64, 0, "0. 0. 200. 200.");
    class_addattr(c, attr_offset_new("editmode", _sym_char, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_filldemo, editmode))));
    class_addattr(c, attr_offset_new("angle", _sym_float64, 0, fn_cast<method>(angle_get),
                                     fn_cast<method>(angle_set), static_cast<long>(offsetof(t_filldemo, fill.angle))));
    // The four values are laid over the fields from pt1_x on, so pt1_x, pt1_y, pt2_x and pt2_y
    // must stay adjacent and in this order in the fill structure.
    class_addattr(c, attr_offset_array_new("points", _sym_float64, 4, 0, nullptr, fn_cast<method>(points_set), 0,
                                           static_cast<long>(offsetof(t_filldemo, fill.pt1_x))));
    // Stored without a setter of this class, so it is limited only where it is used, as in
    // blend_fraction.
    class_addattr(c, attr_offset_new("proportion", _sym_float64, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_filldemo, fill.proportion))));
    class_register(_sym_box, c);
    s_class = c;
}

}
