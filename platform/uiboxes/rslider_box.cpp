// "rslider": a range of two handles (low, high) over "min" .. "min" + "size";
// a press moves the nearer handle, a drag follows it, each change notifies
// "modified". "set" moves both without output.
#include "platform/uiboxes/uiboxes.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <algorithm>
#include <cmath>

namespace {

// After each store, low is not above high and both lie within the range. Changing "min" or "size"
// does not run store, so the handles keep their old values until the next one.
struct t_rslider {
    t_jbox box;
    void *out;
    double low, high;
    double min, size;
    // Nonzero blocks presses and drags; "set" and "list" still move the handles.
    char ignoreclick;
    t_symbol *hint;
    // Chosen on the press and kept through the drag, so the drag stays with one handle even when
    // it meets the other.
    int dragging; // 0 low, 1 high
    t_jrgba bgcolor, fgcolor, bordercolor, color;
};

t_class *s_class = nullptr;

void *rslider_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_rslider *>(zov_uiboxes::box_alloc(s_class, JBOX_DRAWFIRSTIN, argc, argv));
    if (!x)
        return nullptr;
    x->out = outlet_new(x, nullptr);
    // Defaults come before box_finish, so that its handling of the creation arguments has the last
    // word.
    x->size = 128;
    x->fgcolor = {0.5, 0.5, 0.5, 1};
    x->bordercolor = {0.3, 0.3, 0.3, 1};
    x->color = {0.8, 0.8, 0.8, 1};
    zov_uiboxes::box_finish(x, argc, argv);
    return x;
}

void rslider_free(t_rslider *x)
{
    jbox_free(&x->box);
}

// std::clamp needs its lower bound not to exceed the upper one, so "size" has to be zero or more.
double clamp_to_range(t_rslider *x, double v)
{
    return std::clamp(v, x->min, x->min + x->size);
}

// Sorts first and clamps second, so the arguments may come in either order. With min 0 and size
// 128, store(200, 40) leaves low 40 and high 128.
void store(t_rslider *x, double a, double b)
{
    x->low = clamp_to_range(x, std::min(a, b));
    x->high = clamp_to_range(x, std::max(a, b));
    jbox_redraw(&x->box);
}

// Sends both ends as one list, so a receiver never sees half of a change. The cast drops
// fractions: 12.7 goes out as 12, while the field keeps 12.7.
void output(t_rslider *x)
{
    t_atom av[2];
    atom_setlong(av, static_cast<t_atom_long>(x->low));
    atom_setlong(av + 1, static_cast<t_atom_long>(x->high));
    outlet_list(x->out, nullptr, 2, av);
}

// Fewer than two atoms change nothing; atoms after the second are ignored.
void rslider_set(t_rslider *x, t_symbol *, long ac, t_atom *av)
{
    if (ac >= 2)
        store(x, atom_getfloat(av), atom_getfloat(av + 1));
}

// Output follows even when the list was too short to change anything, so an empty list resends the
// current pair.
void rslider_list(t_rslider *x, t_symbol *s, long ac, t_atom *av)
{
    rslider_set(x, s, ac, av);
    output(x);
}

// Gives the same whole numbers as output, so what is read back agrees with what was sent.
t_zov_err rslider_getvalueof(t_rslider *x, long *ac, t_atom **av)
{
    char alloc = 0;
    if (!ac || !av || atom_alloc_array(2, ac, av, &alloc))
        return ERR_NO_MEMORY;
    atom_setlong(*av, static_cast<t_atom_long>(x->low));
    atom_setlong(*av + 1, static_cast<t_atom_long>(x->high));
    *ac = 2;
    return ERR_NONE;
}

// Turns a horizontal position into a value a whole number of steps above min. With width 200, min
// 0 and size 128, px 51 gives 0.255 * 128 = 32.64, rounded to 33. Positions outside the box give
// the nearest end, and a box without width gives min.
double value_at(t_rslider *x, t_object *view, double px)
{
    double w = 0, h = 0;
    zov_uiboxes::box_size(&x->box, view, &w, &h);
    return w > 0 ? x->min + std::round(std::clamp(px / w, 0.0, 1.0) * x->size) : x->min;
}

void move(t_rslider *x, t_object *view, t_pt p)
{
    // The moving handle stops at the other one: with low 20 and high 60, dragging low to 80 gives
    // 60 and 60. Without this limit store would sort 80 and 60 and so move the high handle
    // instead.
    const double v = value_at(x, view, p.x);
    if (x->dragging == 0)
        store(x, std::min(v, x->high), x->high);
    else
        store(x, x->low, std::max(v, x->low));
    output(x);
    object_notify(x, gensym("modified"), nullptr);
}

// The tests for outside positions matter when the handles coincide. At 60 and 60 both distances
// are equal and a tie picks low, so a press at 80 could not open the range upward without them.
// Between 20 and 60, a press at 40 is a tie and moves low.
void rslider_mousedown(t_rslider *x, t_object *view, t_pt p, long)
{
    if (x->ignoreclick)
        return;
    const double v = value_at(x, view, p.x);
    // Outside the range the handle on that side moves; inside, the nearer one.
    if (v > x->high)
        x->dragging = 1;
    else if (v < x->low)
        x->dragging = 0;
    else
        x->dragging = std::fabs(v - x->low) <= std::fabs(v - x->high) ? 0 : 1;
    move(x, view, p);
}

void rslider_mousedrag(t_rslider *x, t_object *view, t_pt p, long)
{
    if (!x->ignoreclick)
        move(x, view, p);
}

void rslider_paint(t_rslider *x, t_object *view)
{
    auto *g = static_cast<t_jgraphics *>(object_method(view, _sym_jgraphics));
    if (!g)
        return;
    double w = 0, h = 0;
    zov_uiboxes::box_size(&x->box, view, &w, &h);
    jgraphics_set_source_jrgba(g, &x->bgcolor);
    jgraphics_rectangle(g, 0, 0, w, h);
    jgraphics_fill(g);
    // A range of zero is drawn as if it were 1, to avoid dividing by zero.
    const double span = x->size > 0 ? x->size : 1;
    // Handle values become pixels: with width 200, min 0 and size 128, the pair 32 and 64 gives a
    // = 50 and b = 100.
    const double a = (x->low - x->min) / span * w, b = (x->high - x->min) / span * w;
    jgraphics_set_source_jrgba(g, &x->fgcolor);
    // At least one pixel wide, so the bar stays visible when both handles have the same value.
    jgraphics_rectangle(g, a, 0, std::max(1.0, b - a), h);
    jgraphics_fill(g);
    jgraphics_set_source_jrgba(g, &x->bordercolor);
    jgraphics_set_line_width(g, 1);
    // The half pixel inset keeps the one pixel line inside the box. It is drawn last, so the bar
    // does not cover it.
    jgraphics_rectangle(g, 0.5, 0.5, w - 1, h - 1);
    jgraphics_stroke(g);
}

}

namespace zov_uiboxes {

void rslider_initclass()
{
    if (s_class)
        return;
    t_class *c = class_new("rslider", fn_cast<method>(rslider_new), fn_cast<method>(rslider_free), sizeof(t_rslider),
                           nullptr, ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    class_addmethod(c, fn_cast<method>(rslider_paint), "paint", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(rslider_set), "set", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(rslider_list), "list", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(rslider_getvalueof), "getvalueof", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(rslider_mousedown), "mousedown", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(rslider_mousedrag), "mousedrag", ATOM_PRIVATE, 0);
    // Written straight into the fields by offset; the handles are neither clamped nor sent when
    // these change.
    for (const auto &[name, offset] : {std::pair<const char *, size_t>{"min", offsetof(t_rslider, min)},
                                       {"size", offsetof(t_rslider, size)}})
        class_addattr(c, attr_offset_new(name, _sym_float64, 0, nullptr, nullptr, static_cast<long>(offset)));
    class_addattr(c, attr_offset_new("ignoreclick", _sym_char, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_rslider, ignoreclick))));
    class_addattr(c, attr_offset_new("hint", _sym_symbol, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_rslider, hint))));
    for (const auto &[name, offset] : {std::pair<const char *, size_t>{"bgcolor", offsetof(t_rslider, bgcolor)},
                                       {"fgcolor", offsetof(t_rslider, fgcolor)},
                                       {"bordercolor", offsetof(t_rslider, bordercolor)},
                                       {"color", offsetof(t_rslider, color)}})
        class_addattr(c, attr_offset_array_new(name, _sym_float64, 4, 0, nullptr, nullptr, 0, static_cast<long>(offset)));
    class_register(_sym_box, c);
    // Set once the class is complete and registered; from here on the guard at the top returns
    // early.
    s_class = c;
}

}
