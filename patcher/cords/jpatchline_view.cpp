// The cord-view methods of a cord without a view: completing a connection and
// watchpoints are real, drawing and probing do nothing. The
// view layer installs its own under the same selectors.
#include "patcher/cords/jpatchline.h"

#include "patcher/cords/jpatcher_cordindex.h"
#include "patcher/record/jpatcher_internal.h"

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/utils.h"

namespace {

void initpaintmethod_none(t_jpatchline *) {}

}

extern "C" {

long jpatchline_completeconnection(t_jpatchline *x, t_object *box, long index)
{
    if (box) {
        if (x->l_box1 && x->l_box2) {
            object_error(&x->l_ob, "jpatchline_completeconnection: connection already completed.");
            return 1;
        }
        // The corner that followed the pointer goes with the loose end.
        if (!x->l_box2) {
            jpatchline_removesegment(x, -1);
            x->l_box2 = box;
            x->l_inletnum = index;
        } else {
            jpatchline_removesegment(x, 0);
            x->l_box1 = box;
            x->l_outletnum = index;
        }
        jpatcher_cordindex_drop(jpatcher_cast(x->l_patcher));
    } else if (!x->l_box1 || !x->l_box2) {
        object_error(&x->l_ob, "jpatchline_completeeconnection: not enough information.");
        return 1;
    }
    auto *dst = reinterpret_cast<t_jbox *>(x->l_box2);
    if (!dst->b_bogus && !jbox_getinlet(dst, static_cast<long>(x->l_inletnum))) {
        object_error(x->l_box2, "%s", str_tr("patchcord inlet out of range: deleting patchcord"));
        return 1;
    }
    return jpatchline_plugin(x) ? 1 : 0;
}

// Through the class's method: the view replaces it with the one that looks
// the painter up.
void jpatchline_initpaintmethod(t_jpatchline *x)
{
    method m = x ? zgetfn(&x->l_ob, gensym("initpaintmethod")) : nullptr;
    if (m && m != fn_cast<method>(jpatchline_initpaintmethod))
        fn_cast<void (*)(t_jpatchline *)>(m)(x);
}

void jpatchline_cancelanimations(t_jpatchline *) {}

void jpatchline_eventprobe_stop(t_jpatchline *) {}

void jpatchline_endprobe(t_jpatchline *) {}

void jpatchline_getchannels(t_jpatchline *, t_symbol *, long *count)
{
    if (count)
        *count = 0;
}

}

void jpatchline_view_init(t_class *c)
{
    class_addmethod(c, fn_cast<method>(jpatchline_completeconnection), "completeconnection", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(initpaintmethod_none), "initpaintmethod", ATOM_PRIVATE, 0);
    jpatchline_wiretap_init(c);
    class_addmethod(c, fn_cast<method>(jpatchline_cancelanimations), "cancelanimations", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpatchline_eventprobe_stop), "eventprobe_stop", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpatchline_endprobe), "endprobe", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpatchline_getchannels), "getchannels", ATOM_PRIVATE, 0);
}
