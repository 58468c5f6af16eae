// The manager's user-interface side: port changes announced to every
// object of every patcher, and the setup window opened and redrawn through
// the toolkit library when the program has it.
#include "audio/midi/sysmidi_state.h"

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/nametab.h"
#include "zov/object.h"
#include "zov/sched.h"
#include "zov/symbol.h"

#pragma weak midisetup_show
#pragma weak midisetup_invalidate
// Port news reaches patcher objects as messages: an object that has a method of the given name is
// called with the port record and its direction. The setup window sits behind two weak functions,
// which are null when nothing defines them and so are tested before the call. sysmidi_ui_initclass
// adds these methods to a class it looks up by name, so sysmidi_initclass has to run first.
extern "C" void *midisetup_show(void);
extern "C" void midisetup_invalidate(void);

namespace {

struct announcement {
    t_symbol *msg;
    t_midiportinfo *port;
    long input;
};

long announce_in(t_object *patcher, void *arg)
{
    const auto *a = static_cast<const announcement *>(arg);
    for (t_object *box = jpatcher_get_firstobject(patcher); box; box = jbox_get_nextobject(box)) {
        t_object *o = jbox_get_object(box);
        // Boxes without an object, and objects with no method for this message, are passed over,
        // so nothing has to handle port changes. The direction travels as a pointer-sized
        // argument.
        if (o && zgetfn(o, a->msg))
            object_method(o, a->msg, a->port, reinterpret_cast<void *>(a->input));
    }
    return 0;
}

void announce(const char *in, const char *out, t_midiportinfo *port, long input)
{
    // Any nonzero input becomes 1: updateobjects with input 5 sends "inportupdate" with 1, and
    // with input 0 sends "outportupdate" with 0.
    announcement a{gensym(input ? in : out), port, input ? 1L : 0L};
    patcher_eachdo(announce_in, &a);
}

void updateobjects(t_object *, t_midiportinfo *port, long input)
{
    announce("inportupdate", "outportupdate", port, input);
}

void reassignobjects(t_object *, t_midiportinfo *port, long input)
{
    announce("inportdeleted", "outportdeleted", port, input);
}

void show_window(t_object *)
{
    if (midisetup_show)
        midisetup_show();
}

void open(t_object *m)
{
    // The window is opened from the low-priority queue, so this returns before it shows.
    defer_low(m, fn_cast<method>(show_window), nullptr, 0, nullptr);
}

void invalidate(t_object *)
{
    if (midisetup_invalidate)
        midisetup_invalidate();
}

void nothing(t_object *) {}

}

extern "C" {

void sysmidi_ui_initclass(void)
{
    sysmidi_initclass();
    t_class *c = class_findbyname(gensym("nobox"), gensym("sysmidi"));
    if (!c)
        return;
    class_addmethod(c, fn_cast<method>(nothing), "init", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(nothing), "uninit", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(open), "open", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(updateobjects), "updateobjects", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(reassignobjects), "reassignobjects", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(invalidate), "midisetup_invalidate", ATOM_PRIVATE, 0);
}

}
