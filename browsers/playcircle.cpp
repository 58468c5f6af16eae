/*
 * Runs the preview circle's box: a clock moves progress forward, a qelem passes it to the
 * component that draws, and a pure layout function turns box size and progress into the figure.
 * The "int" message starts and pauses the clock, and progress lives in the box, so a pause keeps
 * it. The tick touches only progress and leaves the component to the refresh. The class must be
 * registered by playcircle_initclass before a box can be made.
 */
#include "browsers/playcircle.h"
#include "browsers/playcircle_component.h"

#include "core/object/messages/dispatch.h"
#include "platform/uiboxes/uiboxes.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/clock.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/qelem.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr long k_box_flags = 67;
constexpr double k_step = 1.0 / 150; // 150 ticks of 100 ms: 15 seconds
constexpr double k_tick_ms = 100;

t_class *s_playcircle_class = nullptr;

void playcircle_tick(t_playcircle *x)
{
    // One step is 1/150 of the circle, 2.4 degrees of arc. The clock is armed again only while
    // progress is below 1, so a finished sweep stops by itself.
    x->progress += k_step;
    qelem_set(x->refresher);
    if (x->progress < 1)
        clock_fdelay(x->ticker, k_tick_ms);
}

void playcircle_refresh(t_playcircle *x)
{
    PlayCircleComponent *c = x->component;
    if (c && c->progress != x->progress) {
        c->progress = x->progress;
        c->repaint();
    }
    // Progress stays at its end value here, so the full ellipse remains; the reset to 0 waits for
    // the next nonzero "int".
    if (x->progress >= 1) {
        if (c)
            c->setPlaying(false);
        clock_unset(x->ticker);
    }
}

void *playcircle_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_playcircle *>(zov_uiboxes::box_alloc(s_playcircle_class, k_box_flags, argc, argv));
    if (!x)
        return nullptr;
    // Both exist before box_finish is handed the box, and playcircle_free releases them.
    x->ticker = clock_new(x, fn_cast<method>(playcircle_tick));
    x->refresher = qelem_new(x, fn_cast<method>(playcircle_refresh));
    zov_uiboxes::box_finish(x, argc, argv);
    return x;
}

void playcircle_free(t_playcircle *x)
{
    if (x->view)
        object_detach_byptr(x, x->view);
    x->view = nullptr;
    jbox_free(&x->box);
    if (x->ticker)
        object_free(x->ticker);
    if (x->refresher)
        qelem_free(x->refresher);
}

void playcircle_int(t_playcircle *x, long n)
{
    if (n) {
        if (x->component)
            x->component->setPlaying(true);
        // Only a finished sweep starts over; after a pause at 0.4 the clock goes on from 0.4.
        if (x->progress >= 1)
            x->progress = 0;
        clock_fdelay(x->ticker, k_tick_ms);
    } else {
        if (x->component)
            x->component->setPlaying(false);
        clock_unset(x->ticker);
    }
}

void playcircle_vis(t_playcircle *x, t_object *view)
{
    if (!view || view == x->view)
        return;
    if (x->view)
        object_detach_byptr(x, x->view);
    // Attaching makes the box hear the view's notifications, which playcircle_notify needs to see
    // its "free". The previous view is detached first, so one view at a time is followed.
    object_attach_byptr_register(x, view, _sym_nobox);
    x->view = view;
}

void playcircle_invis(t_playcircle *x, t_object *view)
{
    if (!view || view != x->view)
        return;
    object_detach_byptr(x, view);
    x->view = nullptr;
}

void playcircle_newpatcherview(t_playcircle *x, t_object *view)
{
    if (!view)
        return;
    auto *c = new PlayCircleComponent(&x->box.b_ob);
    c->setVisible(true);
    // The view takes the component.
    object_method(view, _sym_setcontainedcomponent, x, static_cast<juce::Component *>(c));
    x->component = c;
    c->initializePreview();
}

void playcircle_freepatcherview(t_playcircle *, t_object *)
{
}

void playcircle_notify(t_playcircle *x, t_symbol *s, t_symbol *msg, void *sender, void *data)
{
    // The view going away leaves no component behind.
    if (sender == x->view && msg == _sym_free) {
        x->view = nullptr;
        x->component = nullptr;
    }
    jbox_notify(&x->box, s, msg, sender, data);
}

}

namespace zov_browsers {

playcircle_figure playcircle_layout(int w, int h, double progress)
{
    // The stroke is 3 wide and centred on its path, so a margin of 1.5 on each side keeps it
    // inside the box. For 22 × 22 the centre is 11, 11, the radii are 9.5, and the icon sits at
    // 7.66, 7 with size 6.68 × 8.
    const double W = w - 3.0, H = h - 3.0;
    playcircle_figure f{};
    f.cx = W / 2 + 1.5;
    f.cy = H / 2 + 1.5;
    f.rx = W / 2;
    f.ry = H / 2;
    constexpr double two_pi = 6.283185307179586;
    // Both ends give the full ellipse: 0 as well as 1 or more. In between, 0.25 gives a quarter
    // turn.
    f.sweep = progress > 0 && progress < 1 ? two_pi * progress : two_pi;
    const double mx = 0.28 * w, my = 0.25 * h;
    f.x = mx + 1.5;
    f.y = my + 1.5;
    // Narrow boxes would give a negative size: at w = 6, W is 3 and the two margins take 3.36, so
    // the width becomes 0.
    f.width = std::max(0.0, W - 2 * mx);
    f.height = std::max(0.0, H - 2 * my);
    return f;
}

}

extern "C" void playcircle_initclass(void)
{
    if (s_playcircle_class)
        return;
    t_class *c = class_new("playcircle", fn_cast<method>(playcircle_new), fn_cast<method>(playcircle_free),
                           sizeof(t_playcircle), nullptr, ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    class_addmethod(c, fn_cast<method>(playcircle_notify), "notify", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(playcircle_vis), "patcherview_vis", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(playcircle_invis), "patcherview_invis", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(playcircle_newpatcherview), "newpatcherview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(playcircle_freepatcherview), "freepatcherview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(playcircle_int), "int", ATOM_LONG, 0);
    class_attr_addattr_parse(c, gensym("patching_rect"), "default", _sym_float64, 0, "0. 0. 22. 22.");
    class_register(_sym_box, c);
    s_playcircle_class = c;
}
