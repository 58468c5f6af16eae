/*
 * Turns mouse events on a box into direct calls on a listener object. Each of the four mouse
 * handlers passes its event name to one shared forwarder, which builds the listener's method name,
 * looks the method up and calls it with the box, the view, the point and the modifiers. The
 * listener arrives through an attribute stored straight in the box, and the box neither draws
 * anything here nor keeps other state.
 */
#include "graphics/colortools/clickscreen.h"

#include "core/object/messages/dispatch.h"
#include "platform/uiboxes/uiboxes.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/symbol.h"

#include <cstdio>

namespace {

t_class *s_class = nullptr;

using listener_fn = void (*)(t_object *, t_clickscreen *, t_object *, t_pt, long);

// The listener's "clickscreen_<what>" by its function: no message dispatch.
void forward(t_clickscreen *x, const char *what, t_object *view, t_pt p, long modifiers)
{
    if (!x->listener)
        return;
    char name[64];
    // "mousedown" becomes "clickscreen_mousedown"; the longest name passed in, "mouseenter", gives
    // 22 characters, well within the buffer.
    std::snprintf(name, sizeof name, "clickscreen_%s", what);
    // A listener that lacks the method simply misses the event. One that has it must take exactly
    // the listener_fn parameters, because the cast hides any mismatch.
    if (method m = zgetfn(x->listener, gensym(name)))
        fn_cast<listener_fn>(m)(x->listener, x, view, p, modifiers);
}

void *clickscreen_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_clickscreen *>(zov_uiboxes::box_alloc(s_class, 66, argc, argv));
    if (!x)
        return nullptr;
    // Cleared before box_finish, which is handed the arguments; clearing it afterwards would drop
    // a listener set there.
    x->listener = nullptr;
    zov_uiboxes::box_finish(x, argc, argv);
    return x;
}

void clickscreen_free(t_clickscreen *x)
{
    // The listener is only referred to, so it is not freed with the box.
    jbox_free(&x->box);
}

void clickscreen_mousedown(t_clickscreen *x, t_object *view, t_pt p, long modifiers)
{
    forward(x, "mousedown", view, p, modifiers);
}

void clickscreen_mouseup(t_clickscreen *x, t_object *view, t_pt p, long modifiers)
{
    forward(x, "mouseup", view, p, modifiers);
}

void clickscreen_mouseenter(t_clickscreen *x, t_object *view, t_pt p, long modifiers)
{
    forward(x, "mouseenter", view, p, modifiers);
}

void clickscreen_mouseleave(t_clickscreen *x, t_object *view, t_pt p, long modifiers)
{
    forward(x, "mouseleave", view, p, modifiers);
}

}

extern "C" void clickscreen_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("clickscreen", fn_cast<method>(clickscreen_new), fn_cast<method>(clickscreen_free),
                           sizeof(t_clickscreen), nullptr, ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 66);
    class_addmethod(c, fn_cast<method>(clickscreen_mousedown), "mousedown", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(clickscreen_mouseup), "mouseup", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(clickscreen_mouseenter), "mouseenter", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(clickscreen_mouseleave), "mouseleave", ATOM_PRIVATE, 0);
    // With no getter or setter the attribute reads and writes the field itself, so the next mouse
    // event uses a new listener at once.
    class_addattr(c, attr_offset_new("listener", _sym_object, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_clickscreen, listener))));
    class_register(_sym_box, c);
    s_class = c;
}
