// The project's own window: a patcher holding the project view box, a
// divider and the details box. Its parts are handed to the project with
// "setwindow", and the project lays them out and follows the window's view;
// a project the user makes or opens builds its window itself.
#include "projects/project/project_record.h"

#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/class_commands.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/jcolor.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/systemfont.h"

#include <cstddef>
#include <cstdio>

namespace {

constexpr double k_details_height = 120;

void place(t_object *box, double x, double y, double w, double h)
{
    if (!box)
        return;
    const t_rect r{x, y, w, h};
    jbox_set_patching_rect(box, &r);
}

// The owner of the project window's view. The view asks its owner first
// for every command and its enabler: this one answers the project's
// commands (the add-item menu's among them) for the project and leaves
// every other command, drop and hook to the view.
struct t_windowowner {
    t_object ob;
    t_project *project;
    t_object *activeview;
};

t_class *s_owner_class;

t_zov_err owner_command(t_windowowner *x, t_symbol *s, long ac, t_atom *av, t_atom *rv)
{
    return object_method_typed(&x->project->ob, s, ac, av, rv);
}

void *owner_updatecommand(t_windowowner *x, t_symbol *command, long *handled)
{
    method fn = nullptr;
    if (object_getcommand(&x->project->ob, command, &fn) != ERR_NONE)
        return nullptr;
    if (handled)
        *handled = 1;
    return reinterpret_cast<void *>(static_cast<t_ptr_int>(object_commandenabled(&x->project->ob, command)));
}

t_object *window_owner(t_project *x)
{
    if (!x->windowowner) {
        if (!s_owner_class) {
            t_class *c =
                class_new("projectwindowowner", nullptr, nullptr, sizeof(t_windowowner), nullptr, ATOM_PRIVATE, 0);
            for (t_symbol *name : project_command_names())
                class_addmethod(c, fn_cast<method>(owner_command), name->s_name, ATOM_VARARGS_RESULT, 0);
            class_addmethod(c, fn_cast<method>(owner_updatecommand), "updatecommand", ATOM_PRIVATE, 0);
            class_addattr(c, attr_offset_new("activeview", _sym_object, 0, nullptr, nullptr,
                                             static_cast<long>(offsetof(t_windowowner, activeview))));
            class_register(_sym_nobox, c);
            s_owner_class = c;
        }
        if (auto *owner = static_cast<t_windowowner *>(object_alloc(s_owner_class))) {
            owner->project = x;
            x->windowowner = &owner->ob;
        }
    }
    return x->windowowner;
}

} // namespace

void project_window_remember_rect(t_project *x)
{
    t_object *view = x->window ? jpatcher_get_firstview(x->window) : nullptr;
    t_rect r{};
    if (!view || object_attr_get_rect(view, gensym("rect"), &r) != ERR_NONE)
        return;
    x->viewrect[0] = r.x;
    x->viewrect[1] = r.y;
    x->viewrect[2] = r.width;
    x->viewrect[3] = r.height;
}

void project_resized(t_project *x)
{
    if (!x->window)
        return;
    project_window_remember_rect(x);
    const double w = x->viewrect[2];
    double h = x->viewrect[3];
    if (x->detailsvisible)
        h -= k_details_height;
    place(x->view, 0, 1, w, h);
    for (t_object *box : {x->divider, x->detailsbox})
        if (box)
            jbox_set_hidden(box, x->detailsvisible ? 0 : 1);
    if (x->detailsvisible) {
        place(x->divider, 0, h + 2, w + 1, 1);
        place(x->detailsbox, 0, h + 3, w + 1, k_details_height - 1);
    }
}

// The window (a patcher), its project view box, divider and details box.
// The project hears the window being freed and its first view changing.
void project_setwindow(t_project *x, t_object *window, t_object *view, t_object *divider, t_object *details)
{
    if (x->window)
        return;
    x->window = window;
    x->view = view;
    x->divider = divider;
    x->detailsbox = details;
    if (!window)
        return;
    object_attach_byptr_register(x, window, gensym("nobox"));
    if (t_object *first = jpatcher_get_firstview(window)) {
        if (x->watchedobject && x->watchedobject != first)
            object_detach_byptr(x, x->watchedobject);
        x->watchedobject = first;
        object_attach_byptr_register(x, first, gensym("nobox"));
    }
    project_resized(x);
}

// The window at the project's rectangle, titled with its name, holding the
// project view box; a window already there comes to the front.
void project_openwindow(t_project *x)
{
    if (!x || x->hideprojectwindow || !project_has_folder(x))
        return;
    if (x->window) {
        object_method(x->window, gensym("front"));
        return;
    }
    t_rect r{x->viewrect[0], x->viewrect[1], x->viewrect[2], x->viewrect[3]};
    if (r.width < 100 || r.height < 100)
        r = {100, 100, 300, 500};
    char text[256];
    std::snprintf(text, sizeof text, "@defrect %g %g %g %g @toolbarvisible 0 @enablehscroll 0 @enablevscroll 0", r.x,
                  r.y, r.width, r.height);
    t_dictionary *d = dictionary_fromtext(text);
    t_atom a;
    atom_setobj(&a, d);
    t_object *window = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a));
    object_free(d);
    if (!window)
        return;
    object_attr_setsym(window, gensym("title"), x->name);
    std::snprintf(text, sizeof text, "@zovclass projectview @patching_rect 0 1 %g %g @model %lld", r.width, r.height,
                  static_cast<long long>(reinterpret_cast<t_ptr_int>(x)));
    t_object *view = newobject_sprintf(window, "%s", text);
    // The divider and the details box stand hidden until the details pane
    // is shown; the layout places them.
    // The divider is a line one pixel high: a class of its own size
    // limits, since every other box is at least 10 pixels high.
    t_object *divider = newobject_sprintf(window, "@zovclass dova.line @hidden 1 @patching_rect 0 0 1 1");
    if (divider)
        jcolor_linkcolor(divider, gensym("inspector_headerline"), gensym("linecolor"));
    t_object *details = newobject_sprintf(
        window, "@zovclass markup @fontsize 12 @border 8 @hidden 1 @fontname %s @patching_rect 0 0 1 1", systemfontname());
    if (details) {
        jcolor_linkcolor(details, gensym("inspector_background"), gensym("bgcolor"));
        jcolor_linkcolor(details, gensym("zovwindow_posttext"), gensym("textcolor"));
        jcolor_linkcolor(details, gensym("refbar_details_linkcolor"), gensym("linkcolor"));
    }
    object_method(window, gensym("vis"));
    if (t_object *first = jpatcher_get_firstview(window)) {
        object_attr_setobj(first, gensym("owner"), window_owner(x));
        // The window's menus and popups run their commands on its view,
        // which the window has lost by now when the view was made again.
        t_object *holder = nullptr;
        object_method(first, gensym("getwind"), &holder);
        if (holder && !object_attr_getobj(holder, gensym("commandtarget")))
            object_attr_setobj(holder, gensym("commandtarget"), first);
    }
    project_setwindow(x, window, view, divider, details);
}
