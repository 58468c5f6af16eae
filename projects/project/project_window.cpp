// The project's own window: a patcher holding the project view box, a
// divider and the details box. Nothing makes one by itself; whoever builds
// it hands the project its parts with "setwindow", and the project lays
// them out and follows the window's view.
#include "projects/project/project_record.h"

#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

namespace {

constexpr double k_details_height = 120;

void place(t_object *box, double x, double y, double w, double h)
{
    if (!box)
        return;
    const t_rect r{x, y, w, h};
    jbox_set_patching_rect(box, &r);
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
