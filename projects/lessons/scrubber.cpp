// The lesson window's scrub bar: a white dot on a line of the box's width,
// whose value (0..1) the pointer sets; its clients hear the pointer.
#include "projects/lessons/lessonwindow.h"

#include "core/object/messages/dispatch.h"
#include "platform/uiboxes/uiboxes.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/jgraphics.h"
#include "zov/jpatcher_api.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <algorithm>

namespace {

// The value is a fraction of the travel, not a pixel position, so it stays right when the box
// changes width.
struct t_scrubber {
    t_jbox box;
    double value;
};

// Null until scrubber_initclass has finished; it also marks the class as registered.
t_class *s_class = nullptr;

void *scrubber_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_scrubber *>(zov_uiboxes::box_alloc(s_class, 0, argc, argv));
    if (!x)
        return nullptr;
    x->value = 0;
    zov_uiboxes::box_finish(x, argc, argv);
    return x;
}

void scrubber_free(t_scrubber *x)
{
    jbox_free(&x->box);
}

// Shared by the three pointer messages; only the name passed to the clients differs.
void scrubber_track(t_scrubber *x, t_object *view, t_pt p, const char *msg)
{
    t_rect r{};
    jbox_get_rect_for_view(&x->box.b_ob, view, &r);
    // The dot is 7 wide and its centre travels from 3.5 to width - 3.5. In a box of 200 the span
    // is 193, so a pointer at 100 gives 96.5 / 193 = 0.5. A box of 7 or less has no travel and
    // gives 0, which avoids dividing by zero.
    const double span = r.width - 7;
    x->value = span > 0 ? std::clamp((p.x - 3.5) / span, 0.0, 1.0) : 0;
    // The value is stored before the notice, because a client such as lessonwindow_scrub asks for
    // it with "getvalue".
    object_notify(x, gensym(msg), nullptr);
    jbox_redraw(&x->box);
}

void scrubber_mousedown(t_scrubber *x, t_object *view, t_pt p, long)
{
    scrubber_track(x, view, p, "mousedown");
}

void scrubber_mousedrag(t_scrubber *x, t_object *view, t_pt p, long)
{
    scrubber_track(x, view, p, "mousedrag");
}

void scrubber_mouseup(t_scrubber *x, t_object *view, t_pt p, long)
{
    scrubber_track(x, view, p, "mouseup");
}

void scrubber_paint(t_scrubber *x, t_object *view)
{
    t_jgraphics *g = patcherview_get_jgraphics(view);
    if (!g)
        return;
    t_rect r{};
    jbox_get_rect_for_view(&x->box.b_ob, view, &r);
    jgraphics_set_source_rgba(g, 1, 1, 1, 1);
    // The inverse of scrubber_track: in a box of 200, value 0 draws the dot from 0 to 7 and value
    // 1 from 193 to 200.
    jgraphics_ellipse(g, (r.width - 7) * x->value, r.height / 2 - 3.5, 7, 7);
    jgraphics_fill(g);
}

void scrubber_getvalue(t_scrubber *x, double *out)
{
    if (out)
        *out = x->value;
}

// Unlike the pointer, this sends no notice, so code can move the dot without triggering a scrub.
// Values outside 0..1 are clamped.
void scrubber_set(t_scrubber *x, t_symbol *, long argc, t_atom *argv)
{
    if (argc < 1)
        return;
    x->value = std::clamp(static_cast<double>(atom_getfloat(argv)), 0.0, 1.0);
    jbox_redraw(&x->box);
}

} // namespace

extern "C" void scrubber_initclass(void)
{
    // A second call does nothing, so the class is registered once.
    if (s_class)
        return;
    t_class *c = class_new("scrubber", fn_cast<method>(scrubber_new), fn_cast<method>(scrubber_free),
                           sizeof(t_scrubber), nullptr, ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    class_addmethod(c, fn_cast<method>(scrubber_paint), "paint", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(scrubber_mousedown), "mousedown", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(scrubber_mousedrag), "mousedrag", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(scrubber_mouseup), "mouseup", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(scrubber_getvalue), "getvalue", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(scrubber_set), "set", ATOM_VARARGS, 0);
    class_attr_addattr_parse(c, gensym("patching_rect"), "default", _sym_float64, 0, "0 0 200 10");
    class_register(_sym_box, c);
    s_class = c;
}
