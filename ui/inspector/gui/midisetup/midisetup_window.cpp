// The one MIDI setup window: made on the first request, brought forward on
// the next; closing it keeps its rectangle for the next opening.
#include "ui/inspector/gui/midisetup/midisetup.h"
#include "ui/inspector/gui/tables/table_window.h"

#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systemfont.h"
#include "zov/utils.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Ties the window's patcher to the viewer box inside it. Either pointer goes null once its object
// is gone, so code that uses them tests for null first.
struct t_midisetup {
    t_object ob;
    t_object *patcher;
    t_object *viewer;
};

t_class *s_class = nullptr;
t_midisetup *s_window = nullptr;
// Starts as the default rectangle and is overwritten when a window closes. It lives in memory
// only, so it lasts as long as the process.
t_rect s_rect{300, 100, 386, 400};

t_object *make_patcher()
{
    return table_window::make_patcher(s_rect, str_tr("MIDI Setup"), "\"\"");
}

// The box starts at the patcher's origin and takes its size from the same s_rect the patcher was
// made with, so the grid fills the window.
t_object *make_viewer(t_object *patcher)
{
    return newobject_sprintf(patcher,
                             "@zovclass deviceviewer @patching_rect %.6f %.6f %.6f %.6f @fontname %s \t\t@fontsize 14. "
                             "@rowheight 21. @frgba .87 .97 .89 1.0 @brgba 1.0 1.0 1.0 1.0",
                             0.0, 0.0, s_rect.width, s_rect.height, table_window::word(systemfontname()).c_str());
}

void attach(t_midisetup *x, t_object *o)
{
    table_window::attach(&x->ob, o);
}

void *midisetup_new(t_symbol *, long, t_atom *)
{
    midisetup_gui::deviceviewer_initclass();
    auto *x = static_cast<t_midisetup *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->patcher = make_patcher();
    // Cleared before the patcher is tested, because object_free below runs midisetup_free, which
    // reads this field.
    x->viewer = nullptr;
    if (!x->patcher) {
        object_free(x);
        return nullptr;
    }
    attach(x, x->patcher);
    // Attaching to the manager is what brings its "sysmidi_changed" messages to midisetup_notify.
    if (t_object *manager = sysmidi_getinstance())
        attach(x, manager);
    x->viewer = make_viewer(x->patcher);
    if (x->viewer)
        attach(x, x->viewer);
    else
        error("could not make deviceviewer");
    return x;
}

void midisetup_free(t_midisetup *x)
{
    // Forgetting the pointer here lets the next midisetup_show build a new window instead of using
    // a freed one.
    if (s_window == x)
        s_window = nullptr;
    if (t_object *manager = sysmidi_getinstance())
        object_detach_byptr(x, manager);
    t_object *patcher = x->patcher;
    if (x->viewer)
        object_detach_byptr(x, x->viewer);
    x->viewer = nullptr;
    x->patcher = nullptr;
    // Reached with a patcher only when the window object is freed first. It detaches before
    // freeing, so the patcher's own free message does not come back into midisetup_notify for an
    // object that is already going.
    if (patcher) {
        object_detach_byptr(x, patcher);
        object_free(patcher); // frees the viewer with its boxes
    }
}

void *midisetup_notify(t_midisetup *x, t_symbol *, t_symbol *msg, void *sender, void *)
{
    if (msg == _sym_free && sender && sender == x->patcher) {
        // The rectangle is read while the patcher still has its view. A missing view, an error or
        // an empty size leaves the previous s_rect in place.
        t_rect r{};
        if (t_object *view = jpatcher_get_firstview(x->patcher))
            if (patcherview_get_rect(view, &r) == ERR_NONE && r.width > 0 && r.height > 0)
                s_rect = r;
        object_detach_byptr(x, x->patcher);
        if (x->viewer)
            object_detach_byptr(x, x->viewer);
        // The patcher is already being freed, so the field must be null before object_free(x), or
        // midisetup_free would free it a second time.
        x->patcher = nullptr;
        x->viewer = nullptr;
        object_free(x);
    } else if (msg == gensym("sysmidi_changed") && sender == sysmidi_getinstance() && x->viewer) {
        midisetup_gui::deviceviewer_refill(reinterpret_cast<t_deviceviewer *>(x->viewer));
    } else if (msg == _sym_free && sender && sender == x->viewer) {
        // The box went away by itself: the window stays, and later port changes and redraws skip
        // the viewer.
        x->viewer = nullptr;
    }
    return nullptr;
}

}

namespace midisetup_gui {

t_object *window()
{
    return s_window ? &s_window->ob : nullptr;
}

t_object *window_viewer(t_object *w)
{
    return w ? reinterpret_cast<t_midisetup *>(w)->viewer : nullptr;
}

t_object *window_patcher(t_object *w)
{
    return w ? reinterpret_cast<t_midisetup *>(w)->patcher : nullptr;
}

t_rect saved_rect()
{
    return s_rect;
}

}

extern "C" {

void midisetup_initclass(void)
{
    if (s_class)
        return;
    midisetup_gui::deviceviewer_initclass();
    t_class *c = class_new("midisetup", fn_cast<method>(midisetup_new), fn_cast<method>(midisetup_free),
                           sizeof(t_midisetup), nullptr, ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(midisetup_notify), "notify", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_class = c;
}

void *midisetup_show(void)
{
    // s_window is set only from a finished object, so after a failure it is still null and the
    // next call tries again.
    if (!s_window) {
        midisetup_initclass();
        s_window = static_cast<t_midisetup *>(midisetup_new(nullptr, 0, nullptr));
        if (!s_window)
            return nullptr;
    }
    // The patcher needs no test here: midisetup_new fails without one, and losing it frees the
    // whole object.
    return object_method(s_window->patcher, _sym_front);
}

void midisetup_invalidate(void)
{
    if (s_window && s_window->patcher && s_window->viewer)
        jbox_redraw(reinterpret_cast<t_jbox *>(s_window->viewer));
}

}
