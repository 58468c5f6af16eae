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

const editing_view_services k_kernel{none_selected, none_selected, no_cursor, off};
editing_view_services s_services = k_kernel;

}

void editing_view_services_set(const editing_view_services *services)
{
    s_services = services ? *services : k_kernel;
    if (!s_services.jbox_is_selected_in_view)
        s_services.jbox_is_selected_in_view = none_selected;
    if (!s_services.patcherview_isboxselected)
        s_services.patcherview_isboxselected = none_selected;
    if (!s_services.jmouse_setcursor)
        s_services.jmouse_setcursor = no_cursor;
    if (!s_services.prioritizepatchlines)
        s_services.prioritizepatchlines = off;
}

const editing_view_services &editing_view_services_get()
{
    return s_services;
}

}
