/*
 * Holds the table through which editing code reaches the patcher views. It starts with the
 * kernel's functions, which report nothing selected and ignore requests. A set copies the given
 * table and then patches its null slots, so whatever the getter returns has every slot callable.
 */
#include "ui/editing/editing_view_services.h"

namespace zov_editing {

namespace {

long none_selected(t_object *, t_object *)
{
    return 0;
}

void no_cursor(t_object *, t_object *, long) {}

long off()
{
    return 0;
}

void no_selection(t_object *, long, t_atom *) {}

void no_deselect(t_object *) {}

long no_mouse(t_object *, t_pt *)
{
    return 0;
}

void no_groups(t_object *, long, t_atom *, t_dictionary *) {}

// Filled by position, so the order must follow the struct. Several slots share a signature, and
// swapping those would still compile. One function serves both selection tests, whose box and view
// come in opposite order, because it reads neither.
const editing_view_services k_kernel{none_selected, none_selected, no_cursor, off,          no_selection,
                                     no_selection,  no_deselect,   no_mouse,  no_selection, no_groups};
editing_view_services s_services = k_kernel;

// A new slot in the struct needs its own call below, or a table that leaves it null would reach
// callers with a null pointer.
template <typename T>
void fill(T &slot, T kernel)
{
    if (!slot)
        slot = kernel;
}

}

void editing_view_services_set(const editing_view_services *services)
{
    s_services = services ? *services : k_kernel;
    fill(s_services.jbox_is_selected_in_view, k_kernel.jbox_is_selected_in_view);
    fill(s_services.patcherview_isboxselected, k_kernel.patcherview_isboxselected);
    fill(s_services.jmouse_setcursor, k_kernel.jmouse_setcursor);
    fill(s_services.prioritizepatchlines, k_kernel.prioritizepatchlines);
    fill(s_services.patcherview_addboxestoselection, k_kernel.patcherview_addboxestoselection);
    fill(s_services.patcherview_addlinestoselection, k_kernel.patcherview_addlinestoselection);
    fill(s_services.patcherview_deselectall, k_kernel.patcherview_deselectall);
    fill(s_services.patcherview_getmouse_canvas, k_kernel.patcherview_getmouse_canvas);
    fill(s_services.patcherview_freegroup_withboxes, k_kernel.patcherview_freegroup_withboxes);
    fill(s_services.patcherview_appendgroupstodictionary, k_kernel.patcherview_appendgroupstodictionary);
}

const editing_view_services &editing_view_services_get()
{
    return s_services;
}

}
