// The one Watchpoints window: made on the first request and shown again on
// the next. Hiding its view writes the column widths to their file; closing
// it keeps its rectangle for the next opening and in the preferences.
#include "ui/watchpoints/tapwindow.h"
#include "ui/inspector/gui/tables/table_window.h"

#include "app/prefs/preferences.h"
#include "core/object/messages/dispatch.h"
#include "patcher/boxes/jbox_internal.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class_commands.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/systemfont.h"
#include "zov/utils.h"

#include <utility>

namespace {

struct t_tapcontroller {
    t_object ob;
    t_object *viewer;
    t_object *patcher;
    t_dictionary *widths;
    // Where the view was when its window was hidden: a closed window's view
    // no longer knows its place on the screen.
    t_rect hiddenrect;
    bool hidden;
};

constexpr const char *widths_file = "tapwindow.zovpref";

t_class *s_class = nullptr;
t_tapcontroller *s_tapcontroller_instance = nullptr;
t_rect s_tapcontroller_defrect{300, 100, 380, 400};
// The widths the last window of the run saved: programs that write no
// preference files still reopen the window as it was.
t_dictionary *s_lastwidths = nullptr;

t_symbol *S(const char *s)
{
    return gensym(s);
}

t_jdataview *grid_of(t_tapcontroller *x)
{
    return x->viewer ? reinterpret_cast<t_tapviewer *>(x->viewer)->dv : nullptr;
}

t_object *make_viewer(t_object *patcher)
{
    const t_rect &r = s_tapcontroller_defrect;
    return newobject_sprintf(patcher,
                             "@zovclass tapviewer @patching_rect %.6f %.6f %.6f %.6f @fontname %s \t\t@fontsize 14. "
                             "@rowheight 21. @frgba .97 .97 .89 1.0 @brgba 1.0 1.0 1.0 1.0",
                             0.0, 0.0, r.width, r.height, table_window::word(systemfontname()).c_str());
}

t_tapcontroller *tapcontroller_new()
{
    auto *x = static_cast<t_tapcontroller *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->viewer = nullptr;
    x->widths = nullptr;
    x->hiddenrect = {};
    x->hidden = false;
    x->patcher = table_window::make_patcher(s_tapcontroller_defrect, str_tr("Watchpoints"), "\"\"");
    if (!x->patcher) {
        object_free(x);
        return nullptr;
    }
    table_window::attach(&x->ob, x->patcher);
    if (s_lastwidths)
        std::swap(x->widths, s_lastwidths);
    else if (preferences_readdictionary(widths_file, &x->widths) != ERR_NONE)
        x->widths = nullptr;
    x->viewer = make_viewer(x->patcher);
    if (!x->viewer) {
        object_error(&x->ob, "could not make tapviewer");
        return x;
    }
    table_window::attach(&x->ob, x->viewer);
    if (x->widths && !jpatcher_get_firstview(x->patcher))
        if (t_jdataview *dv = grid_of(x))
            jdataview_restorecolumnwidths(dv, x->widths);
    return x;
}

void tapcontroller_free(t_tapcontroller *x)
{
    if (s_tapcontroller_instance == x)
        s_tapcontroller_instance = nullptr;
    // A view freed after its patcher's notice must not call back.
    if (t_object *view = x->patcher ? jpatcher_get_firstview(x->patcher) : nullptr)
        if (object_attr_getobj(view, S("owner")) == &x->ob)
            object_attr_setobj(view, S("owner"), nullptr);
    if (x->viewer)
        object_detach_byptr(x, x->viewer);
    if (x->patcher)
        object_detach_byptr(x, x->patcher);
    x->viewer = x->patcher = nullptr;
    if (s_lastwidths)
        object_free(s_lastwidths);
    s_lastwidths = x->widths;
    x->widths = nullptr;
}

void *tapcontroller_notify(t_tapcontroller *x, t_symbol *, t_symbol *msg, void *sender, void *)
{
    if (msg != _sym_free || !sender)
        return nullptr;
    if (sender == x->patcher) {
        t_rect r = x->hiddenrect;
        if (t_object *view = jpatcher_get_firstview(x->patcher); view && !x->hidden)
            patcherview_get_rect(view, &r);
        if (r.width > 0 && r.height > 0)
            s_tapcontroller_defrect = r;
        object_free(x);
    } else if (sender == x->viewer) {
        object_detach_byptr(x, x->viewer);
        x->viewer = nullptr;
    }
    return nullptr;
}

void tapcontroller_patcherview_invis(t_tapcontroller *x, t_object *view)
{
    if (view && patcherview_get_rect(view, &x->hiddenrect) == ERR_NONE)
        x->hidden = true;
    t_jdataview *dv = grid_of(x);
    if (!dv)
        return;
    if (x->widths)
        object_free(x->widths);
    x->widths = nullptr;
    jdataview_savecolumnwidths(dv, &x->widths);
    if (x->widths)
        preferences_writedictionary(x->widths, widths_file);
}

long tapcontroller_updatecommand(t_tapcontroller *x, t_symbol *command, long *handled)
{
    if (handled)
        *handled = 1;
    return object_commandenabled(x, command);
}

// The preference reads the open window's rectangle, else the next one's.
t_zov_err rect_get(t_object *, t_object *, long *ac, t_atom **av)
{
    t_rect r = s_tapcontroller_defrect;
    if (s_tapcontroller_instance && s_tapcontroller_instance->patcher)
        if (t_object *view = jpatcher_get_firstview(s_tapcontroller_instance->patcher))
            patcherview_get_rect(view, &r);
    return jbox_answer_rect(ac, av, r);
}

t_zov_err rect_set(t_object *, t_object *, long ac, t_atom *av)
{
    if (ac >= 4 && av)
        s_tapcontroller_defrect = {atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2),
                                   atom_getfloat(av + 3)};
    return ERR_NONE;
}

} // namespace

namespace tapwindow {

t_object *window_patcher()
{
    return s_tapcontroller_instance ? s_tapcontroller_instance->patcher : nullptr;
}

t_object *window_viewer()
{
    return s_tapcontroller_instance ? s_tapcontroller_instance->viewer : nullptr;
}

t_rect default_rect()
{
    return s_tapcontroller_defrect;
}

void tapcontroller_initclass()
{
    if (s_class)
        return;
    t_class *c = class_new("tapcontroller", nullptr, fn_cast<method>(tapcontroller_free), sizeof(t_tapcontroller),
                           nullptr, 0);
    class_addmethod(c, fn_cast<method>(tapcontroller_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(tapcontroller_patcherview_invis), "patcherview_invis", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(tapcontroller_updatecommand), "updatecommand", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_class = c;
}

}

extern "C" {

// The kernel makes the watchpoints before the application object's class
// exists, and asks again at the application's start-up: the preference is
// defined at the first call that finds the class.
void tapwindow_initclass(void)
{
    static t_object *rect_preference = nullptr;
    if (!rect_preference)
        rect_preference = preferences_define("tapwindow_rect", "atom", "Wiretap Window Location", "rect", "Windows",
                                             0, fn_cast<method>(rect_get), fn_cast<method>(rect_set), 0);
    if (s_class)
        return;
    tapwindow::tapdisplay_initclass();
    tapwindow::tapviewer_initclass();
    tapwindow::tapcontroller_initclass();
    gensym("tapcontroller_show")->s_thing = reinterpret_cast<t_object *>(fn_cast<method>(tapcontroller_show));
}

void tapwindow_redraw(void)
{
    if (s_tapcontroller_instance)
        if (t_jdataview *dv = grid_of(s_tapcontroller_instance))
            jdataview_redrawrow(dv, nullptr);
}

void tapcontroller_show(void)
{
    tapwindow_initclass();
    if (!s_tapcontroller_instance && !(s_tapcontroller_instance = tapcontroller_new()))
        return;
    t_tapcontroller *x = s_tapcontroller_instance;
    x->hidden = false;
    object_method(x->patcher, _sym_vis);
    if (t_object *view = jpatcher_get_firstview(x->patcher))
        object_attr_setobj(view, S("owner"), &x->ob);
}

}
