// What hit testing and the contained box views ask of the patcher views:
// the selection of a view, the mouse cursor and the cord-priority
// preference. The views fill the table when their class is set up; the
// kernel alone answers that nothing is selected and does nothing.
#pragma once

#include "zov/types.h"

namespace zov_editing {

struct editing_view_services {
    // Whether the box shows selected in the view: never in a locked view.
    long (*jbox_is_selected_in_view)(t_object *box, t_object *view);
    // Whether the view's selection holds the box, whatever the lock.
    long (*patcherview_isboxselected)(t_object *view, t_object *box);
    // Sets the cursor over the view (a t_jmouse_cursortype value).
    void (*jmouse_setcursor)(t_object *view, t_object *box, long cursor);
    // The "Prioritize Patch Cords" preference.
    long (*prioritizepatchlines)();
};

// Null restores the kernel's answers; a null slot takes the kernel's one.
void editing_view_services_set(const editing_view_services *services);
const editing_view_services &editing_view_services_get();

}
