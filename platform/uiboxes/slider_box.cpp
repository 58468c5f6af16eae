/*
 * Keeps one number that messages and the mouse can change, and draws it as a round knob on a bar.
 * Mouse positions become values in track, which goes through the same int and float handlers as
 * incoming messages, so clamping, redraw and output happen in one place. The "floatoutput" flag
 * decides, at each step, which of two stored values is used and how the range ends. Mouse changes
 * also notify listeners, with separate notices around the press and release; messages from a patch
 * cord only produce output.
 */
#include "platform/uiboxes/uiboxes.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/outlet.h"
#include "zov/symbol.h"

#include <algorithm>
#include <cmath>

namespace {

// A horizontal slider of "size" steps (0 .. size - 1), or with
// "floatoutput" a continuous value from 0 to "size".
struct t_slider {
    t_jbox box;
    void *out;
    // Used while "floatoutput" is off. Switching the flag does not convert between this and
    // fvalue; each keeps what it last held.
    t_atom_long value;
    double fvalue;
    char floatoutput;
    t_atom_long size;
    // Percent of the box height; slider_paint limits it to 1 .. 100 when drawing, and the field
    // keeps what was given.
    t_atom_long thickness;
    t_atom_long knobshape;
    t_jrgba bgcolor, knobcolor;
};

t_class *s_class = nullptr;

// The last step is size - 1, so size 128 allows 0 .. 127. A size of zero or less leaves 0 as the
// one value, and keeps the bounds in order for std::clamp.
t_atom_long clamp_value(t_slider *x, t_atom_long v)
{
    return std::clamp<t_atom_long>(v, 0, std::max<t_atom_long>(0, x->size - 1));
}

void *slider_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_slider *>(zov_uiboxes::box_alloc(s_class, JBOX_DRAWFIRSTIN, argc, argv));
    if (!x)
        return nullptr;
    x->out = outlet_new(x, nullptr);
    // These stand before box_finish so that it works on a record with usable values.
    x->size = 128;
    x->thickness = 100;
    x->bgcolor = {0.2, 0.2, 0.2, 1};
    x->knobcolor = {0.6, 0.6, 0.6, 1};
    zov_uiboxes::box_finish(x, argc, argv);
    return x;
}

void slider_free(t_slider *x)
{
    jbox_free(&x->box);
}

// Stores and redraws without output, which lets another box update the slider without being
// answered. With size 128, a value of 200 becomes 128.0 in float mode but 127 in integer mode, and
// in integer mode 5.9 becomes 5.
void slider_set(t_slider *x, double v)
{
    if (x->floatoutput)
        x->fvalue = std::clamp(v, 0.0, static_cast<double>(std::max<t_atom_long>(0, x->size)));
    else
        x->value = clamp_value(x, static_cast<t_atom_long>(v));
    jbox_redraw(&x->box);
}

void slider_output(t_slider *x)
{
    if (x->floatoutput)
        outlet_float(x->out, x->fvalue);
    else
        outlet_int(x->out, x->value);
}

void slider_int(t_slider *x, long v)
{
    slider_set(x, static_cast<double>(v));
    slider_output(x);
}

// In integer mode the fraction is cut off, not rounded: 63.9 is stored and sent as 63.
void slider_float(t_slider *x, double v)
{
    slider_set(x, x->floatoutput ? v : static_cast<double>(static_cast<long>(v)));
    slider_output(x);
}

// The type of the atom follows the mode, so a reader has to be ready for a float or an integer.
t_zov_err slider_getvalueof(t_slider *x, long *ac, t_atom **av)
{
    char alloc = 0;
    if (!ac || !av || atom_alloc(ac, av, &alloc))
        return ERR_NO_MEMORY;
    if (x->floatoutput)
        atom_setfloat(*av, x->fvalue);
    else
        atom_setlong(*av, x->value);
    *ac = 1;
    return ERR_NONE;
}

void track(t_slider *x, t_object *view, t_pt p)
{
    double w = 0, h = 0;
    zov_uiboxes::box_size(&x->box, view, &w, &h);
    // Nothing is stored, sent or notified when there is no width to divide by or no step to
    // choose.
    if (w <= 0 || x->size < 1)
        return;
    const double f = std::clamp(p.x / w, 0.0, 1.0);
    // Float mode scales by size, integer mode by size - 1, so the right edge hits the last step.
    // At the middle with size 128, float gives 64.0 and integer gives 63.5, rounded to 64.
    if (x->floatoutput)
        slider_float(x, f * static_cast<double>(x->size));
    else
        slider_int(x, static_cast<long>(std::lround(f * static_cast<double>(x->size - 1))));
    // Sent after the value is stored and output, and on every tracked drag event, even if the
    // value stayed the same.
    object_notify(x, gensym("modified"), nullptr);
}

// The notice goes out before the value changes, so a listener can still read the old value at the
// start of a gesture.
void slider_mousedown(t_slider *x, t_object *view, t_pt p, long)
{
    object_notify(x, gensym("slider_mousedown"), nullptr);
    track(x, view, p);
}

void slider_mousedrag(t_slider *x, t_object *view, t_pt p, long)
{
    track(x, view, p);
}

// Closes the gesture; the last value was already stored by the press or drag before it.
void slider_mouseup(t_slider *x, t_object *, t_pt, long)
{
    object_notify(x, gensym("slider_mouseup"), nullptr);
}

void slider_paint(t_slider *x, t_object *view)
{
    auto *g = static_cast<t_jgraphics *>(object_method(view, _sym_jgraphics));
    if (!g)
        return;
    double w = 0, h = 0;
    zov_uiboxes::box_size(&x->box, view, &w, &h);
    jgraphics_set_source_jrgba(g, &x->bgcolor);
    jgraphics_rectangle(g, 0, 0, w, h);
    jgraphics_fill(g);
    // The bar takes half of this height and is centred: with h = 20 and thickness 100, it is 10
    // high and starts at y = 5.
    const double thick = h * static_cast<double>(std::clamp<t_atom_long>(x->thickness, 1, 100)) / 100;
    const t_jrgba track_colour{0.5, 0.5, 0.5, 1};
    jgraphics_set_source_jrgba(g, &track_colour);
    jgraphics_rectangle(g, 0, (h - thick / 2) / 2, w, thick / 2);
    jgraphics_fill(g);
    // The inverse of track, using the same two scales. The size checks avoid dividing by zero and
    // put the knob at the left.
    const double f = x->floatoutput ? (x->size > 0 ? x->fvalue / static_cast<double>(x->size) : 0)
                     : x->size > 1  ? static_cast<double>(x->value) / static_cast<double>(x->size - 1)
                                    : 0;
    jgraphics_set_source_jrgba(g, &x->knobcolor);
    // The knob is as wide as the box is high, so it travels w - h to stay inside: with 200 by 20,
    // the middle puts its left edge at 90.
    jgraphics_ellipse(g, f * (w - h), 0, h, h);
    jgraphics_fill(g);
}

}

namespace zov_uiboxes {

void slider_initclass()
{
    if (s_class)
        return;
    t_class *c = class_new("slider", fn_cast<method>(slider_new), fn_cast<method>(slider_free), sizeof(t_slider),
                           nullptr, ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    class_addmethod(c, fn_cast<method>(slider_paint), "paint", ATOM_PRIVATE, 0);
    // Registered with a float argument because slider_set serves both modes and does its own
    // conversion.
    class_addmethod(c, fn_cast<method>(slider_set), "set", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(slider_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(slider_float), "float", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(slider_getvalueof), "getvalueof", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(slider_mousedown), "mousedown", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(slider_mousedrag), "mousedrag", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(slider_mouseup), "mouseup", ATOM_PRIVATE, 0);
    // Attribute writes go straight to the fields, so a smaller "size" does not clamp the stored
    // value until the next set.
    class_addattr(c, attr_offset_new("size", _sym_long, 0, nullptr, nullptr, static_cast<long>(offsetof(t_slider, size))));
    class_addattr(c, attr_offset_new("thickness", _sym_long, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_slider, thickness))));
    class_addattr(c, attr_offset_new("floatoutput", _sym_char, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_slider, floatoutput))));
    class_addattr(c, attr_offset_new("knobshape", _sym_long, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_slider, knobshape))));
    class_addattr(c, attr_offset_array_new("bgcolor", _sym_float64, 4, 0, nullptr, nullptr, 0,
                                           static_cast<long>(offsetof(t_slider, bgcolor))));
    class_addattr(c, attr_offset_array_new("knobcolor", _sym_float64, 4, 0, nullptr, nullptr, 0,
                                           static_cast<long>(offsetof(t_slider, knobcolor))));
    class_register(_sym_box, c);
    s_class = c;
}

}
