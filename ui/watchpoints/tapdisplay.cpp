// The rows of the Watchpoints window: each follows its watchpoint, redrawn
// when its last message or flags change and gone with it.
#include "ui/watchpoints/tapwindow.h"

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

namespace {

t_class *s_class = nullptr;

t_tapviewer *viewer_of(t_tapdisplay *x)
{
    return reinterpret_cast<t_tapviewer *>(x->viewer);
}

void tapdisplay_free(t_tapdisplay *x)
{
    if (x->tap)
        object_detach_byptr(x, x->tap);
    x->tap = nullptr;
}

void *tapdisplay_notify(t_tapdisplay *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    if (!sender || sender != x->tap)
        return nullptr;
    t_tapviewer *v = viewer_of(x);
    if (msg == _sym_free) {
        if (v) {
            if (v->dv)
                jdataview_deleterow(v->dv, x);
            linklist_chuckobject(v->rows, x);
        }
        object_free(x);
    } else if (msg == _sym_attr_modified && data && v && v->dv) {
        auto *name = static_cast<t_symbol *>(object_method(data, _sym_getname));
        if (name == gensym("lastmessage") || name == gensym("flags"))
            jdataview_redrawrow(v->dv, x);
    }
    return nullptr;
}

} // namespace

namespace tapwindow {

t_tapdisplay *tapdisplay_new(t_wiretap *tap, t_tapviewer *viewer)
{
    tapdisplay_initclass();
    auto *x = static_cast<t_tapdisplay *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->tap = tap;
    x->viewer = &viewer->box.b_ob;
    t_symbol *title = tap->w_patcher ? jpatcher_get_title(tap->w_patcher) : nullptr;
    x->title = title ? title : gensym("");
    object_register(_sym_nobox, symbol_unique(), x);
    object_attach_byptr(x, tap);
    return x;
}

void tapdisplay_initclass()
{
    if (s_class)
        return;
    t_class *c = class_new("tapdisplay", nullptr, fn_cast<method>(tapdisplay_free), sizeof(t_tapdisplay), nullptr, 0);
    class_addmethod(c, fn_cast<method>(tapdisplay_notify), "notify", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_class = c;
}

}
