// The cord-view methods of a cord without a view: completing a connection and
// watchpoints are real, drawing, animating and probing do nothing. The
// view layer installs its own under the same selectors; the exported
// functions call whichever the class has.
#include "patcher/cords/jpatchline.h"

#include "patcher/cords/jpatcher_cordindex.h"
#include "patcher/record/jpatcher_internal.h"

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpatchline.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/utils.h"

namespace {

void initpaintmethod_none(t_jpatchline *) {}

// The headless methods: nothing animates or probes without the view.
long completeconnection_headless(t_jpatchline *x, t_object *box, long port)
{
    return jpatchline_attachend(x, box, port, nullptr, nullptr) ? -1 : jpatchline_plugin(x);
}

void nothing(t_jpatchline *) {}

void getchannels_headless(t_jpatchline *, t_symbol *, long *) {}

// The method the cord's class has under s, unless it is the caller itself.
template <typename Fn>
Fn cord_method(t_jpatchline *x, const char *s, Fn self)
{
    method m = x ? zgetfn(&x->l_ob, gensym(s)) : nullptr;
    return m && m != fn_cast<method>(self) ? fn_cast<Fn>(m) : nullptr;
}

}

extern "C" {

long jpatchline_attachend(t_jpatchline *x, t_object *box, long port, long *end, t_pt *drag)
{
    if (end)
        *end = 0;
    if (x->l_plugged) {
        error("jpatchline_completeconnection: connection already completed.");
        return -1;
    }
    if (box) {
        t_pt was{};
        if (!x->l_box1) {
            jpatchline_getstartpoint(&x->l_ob, &was.x, &was.y);
            jpatchline_removesegment(x, 0);
            x->l_box1 = box;
            x->l_outletnum = port;
            if (end)
                *end = 1;
        } else {
            jpatchline_getendpoint(&x->l_ob, &was.x, &was.y);
            jpatchline_removesegment(x, -1);
            x->l_box2 = box;
            x->l_inletnum = port;
            if (end)
                *end = 2;
        }
        if (drag)
            *drag = was;
        jpatcher_cordindex_drop(jpatcher_cast(x->l_patcher));
    }
    if (!x->l_box1 || !x->l_box2) {
        error("jpatchline_completeeconnection: not enough information.");
        return -1;
    }
    auto *dst = reinterpret_cast<t_jbox *>(x->l_box2);
    if (!dst->b_bogus && !jbox_getinlet(dst, static_cast<long>(x->l_inletnum))) {
        object_error(jbox_getobject(x->l_box2), "%s", str_tr("patchcord inlet out of range: deleting patchcord"));
        return -1;
    }
    return 0;
}

long jpatchline_completeconnection(t_jpatchline *x, t_object *box, long index)
{
    using fn = long (*)(t_jpatchline *, t_object *, long);
    fn m = cord_method<fn>(x, "completeconnection", jpatchline_completeconnection);
    return m ? m(x, box, index) : -1;
}

// Through the class's method: the view replaces it with the one that looks
// the painter up.
void jpatchline_initpaintmethod(t_jpatchline *x)
{
    if (auto m = cord_method(x, "initpaintmethod", jpatchline_initpaintmethod))
        m(x);
}

void jpatchline_cancelanimations(t_jpatchline *x)
{
    if (auto m = cord_method(x, "cancelanimations", jpatchline_cancelanimations))
        m(x);
}

void jpatchline_eventprobe_stop(t_jpatchline *x)
{
    if (auto m = cord_method(x, "eventprobe_stop", jpatchline_eventprobe_stop))
        m(x);
}

void jpatchline_endprobe(t_jpatchline *x)
{
    if (auto m = cord_method(x, "endprobe", jpatchline_endprobe))
        m(x);
}

void jpatchline_getchannels(t_jpatchline *x, t_symbol *suffix, long *channels)
{
    if (auto m = cord_method(x, "getchannels", jpatchline_getchannels))
        m(x, suffix, channels);
}

}

void jpatchline_view_init(t_class *c)
{
    class_addmethod(c, fn_cast<method>(completeconnection_headless), "completeconnection", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(initpaintmethod_none), "initpaintmethod", ATOM_PRIVATE, 0);
    jpatchline_wiretap_init(c);
    class_addmethod(c, fn_cast<method>(nothing), "cancelanimations", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(nothing), "eventprobe_stop", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(nothing), "endprobe", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(getchannels_headless), "getchannels", ATOM_PRIVATE, 0);
}
