// What hit testing, the contained box views and the controller's edits ask
// of the patcher views: the selection of a view, the mouse cursor and its
// position, the cord-priority preference and the view's box groups. The
// views fill the table when their class is set up; the kernel alone answers
// that nothing is selected, knows no mouse and does nothing.
#pragma once

#include "zov/dictionary.h"
#include "zov/jgraphics.h"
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
    // Add to the view's selection (boxes or cords), or empty it.
    void (*patcherview_addboxestoselection)(t_object *view, long count, t_atom *boxes);
    void (*patcherview_addlinestoselection)(t_object *view, long count, t_atom *cords);
    void (*patcherview_deselectall)(t_object *view);
    // The mouse in the view's canvas coordinates; 0 when the view knows none.
    long (*patcherview_getmouse_canvas)(t_object *view, t_pt *pt);
    // Frees the view's box groups that removing the boxes would leave empty.
    void (*patcherview_freegroup_withboxes)(t_object *view, long count, t_atom *boxes);
    // Writes the view's box groups of the boxes into a copy dictionary.
    void (*patcherview_appendgroupstodictionary)(t_object *view, long count, t_atom *boxes, t_dictionary *d);
};

// Null restores the kernel's answers; a null slot takes the kernel's one.
void editing_view_services_set(const editing_view_services *services);
const editing_view_services &editing_view_services_get();

}
