// Completing a cord being drawn: its free end attached to a box, then the
// wiggle that eases the end into its port.
#include "ui/patchcords/patchline_edit.h"

#include "app/prefs/preferences.h"
#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/eventcontext.h"
#include "zov/jpatchline.h"

namespace {

// A dropped end this far from its port (squared) first travels to it.
constexpr double k_travel = 100;

long completeconnection_method(t_jpatchline *x, t_object *box, long port)
{
    const t_eventcontext *ec = eventcontext_get();
    // Only a user interface event gets the wiggle time from the preferences. Any other caller gets
    // 0, which completes the cord without animation.
    const long wiggle =
        ec && ec->ec_class == EVENTCONTEXT_CLASS_UI ? static_cast<long>(preferences_getlong("wiggletime")) : 0;
    return jpatchline_completeconnection_animated(x, box, port, wiggle);
}

}

extern "C" long jpatchline_completeconnection_animated(t_jpatchline *x, t_object *box, long port, long wiggletime)
{
    long end = 0;
    t_pt drag{};
    // Attaching reports which end was joined and where it was dropped. The drop point has to be
    // kept from here, because afterwards the cord reports the port's position.
    if (jpatchline_attachend(x, box, port, &end, &drag) != 0)
        return -1;
    const long result = jpatchline_plugin(x);
    // Without a wiggle, an animation still running on the cord is stopped, so it cannot go on
    // moving an end that is now attached.
    if (wiggletime <= 0) {
        jpatchline_animation_cancel(x);
        return result;
    }
    t_jpatchline_animation *a = jpatchline_animation_start(x, static_cast<double>(wiggletime));
    // The connection is already made, so a missing animation does not change the result.
    if (!a)
        return result;
    a->x = drag.x;
    a->y = drag.y;
    t_pt now{};
    // End 2 moves the cord's end and end 1 its start; now is where that end sits once attached.
    if (end == 2) {
        a->animateend = 1;
        jpatchline_getendpoint(&x->l_ob, &now.x, &now.y);
    } else if (end == 1) {
        a->animatestart = 1;
        jpatchline_getstartpoint(&x->l_ob, &now.x, &now.y);
    } else {
        a->split = 0;
        return result;
    }
    const double dx = now.x - drag.x, dy = now.y - drag.y;
    // Compares squares, so the limit is 10 units: an offset of 8 and 6 gives exactly 100 and no
    // travel, while 9 and 6 gives 117 and spends the first quarter travelling.
    a->split = dx * dx + dy * dy > k_travel ? 0.25 : 0;
    return result;
}

void jpatchline_edit_register(t_class *c)
{
    class_replacemethod(c, fn_cast<method>(completeconnection_method), "completeconnection", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpatchline_hittest), "hittest", ATOM_VARARGS_RESULT, 0);
    class_addmethod(c, fn_cast<method>(jpatchline_movesegment), "movesegment", ATOM_VARARGS_RESULT, 0);
    class_addmethod(c, fn_cast<method>(jpatchline_route), "route", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpatchline_movementcost), "movementcost", ATOM_PRIVATE, 0);
}
