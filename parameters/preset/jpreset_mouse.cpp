// The preset box's mouse: a click recalls a slot, a shift-click stores into
// it when the button is released, a shift-option-click clears it; hovering
// marks the slot under the mouse for the label.
#include "parameters/preset/jpreset_class.h"
#include "parameters/preset/jpreset_grid.h"

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/jbox.h"
#include "zov/outlet.h"

namespace {

using namespace zov_preset;

// Mouse handlers turn a point into a slot number by building the same grid from the view's
// rectangle, or from the patching rectangle when there is no view or its rectangle can't be read.
// The press decides what the release will do by setting pressed and store_on_release, and the
// release carries it out and resets both. Moving and leaving maintain hovered and modifiers for
// drawing.
grid grid_in(t_jpreset *x, t_object *view)
{
    t_rect r{};
    if (!view || jbox_get_rect_for_view(&x->box.b_ob, view, &r) != ERR_NONE)
        jbox_get_patching_rect(&x->box.b_ob, &r);
    return grid(r.width, r.height, x->bubblesize, x->spacing, x->margin);
}

void jpreset_mousedown(t_jpreset *x, t_object *view, t_pt pt, long modifiers)
{
    // Reset first, so that a press that clears a slot or whose recall fails leaves nothing for the
    // release to act on.
    x->store_on_release = 0;
    x->pressed = 0;
    x->modifiers = modifiers;
    long n = grid_in(x, view).slot_at(pt.x, pt.y);
    // Tested before plain shift, which would also match shift-option.
    if ((modifiers & k_shift) && (modifiers & k_option)) {
        if (n >= 1 && n <= k_slot_limit && !x->bank->busy)
            clear(x, n);
    } else if (modifiers & k_shift) {
        x->pressed = n;
        x->store_on_release = 1;
        redraw(x);
    } else if (recall_reported(x, n, true)) {
        x->pressed = n;
    }
}

void jpreset_mouseup(t_jpreset *x, t_object *, t_pt, long)
{
    x->modifiers = 0;
    if (x->store_on_release && x->pressed != 0) {
        long n = static_cast<long>(x->pressed);
        store(x, n, nullptr);
        // Dropped before the outlet fires, so that whatever the outlet triggers no longer sees
        // slot n as waiting for a store.
        x->store_on_release = 0;
        outlet_int(x->outlets[3], n);
    }
    x->store_on_release = 0;
    if (x->pressed != 0) {
        x->pressed = 0;
        redraw(x);
    }
}

void jpreset_mousemove(t_jpreset *x, t_object *view, t_pt pt, long modifiers)
{
    long n = grid_in(x, view).slot_at(pt.x, pt.y);
    // Movement inside one slot with unchanged modifiers causes no redraw.
    if (n == x->hovered && modifiers == x->modifiers)
        return;
    x->hovered = n;
    x->modifiers = modifiers;
    redraw(x);
}

void jpreset_mouseleave(t_jpreset *x, t_object *, t_pt, long)
{
    x->modifiers = 0;
    if (x->hovered != 0) {
        x->hovered = 0;
        redraw(x);
    }
}

}

namespace zov_preset {

void add_mouse(t_class *c)
{
    class_addmethod(c, fn_cast<method>(jpreset_mousedown), "mousedown", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpreset_mouseup), "mouseup", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpreset_mousemove), "mousemove", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpreset_mouseleave), "mouseleave", ATOM_PRIVATE, 0);
}

}
