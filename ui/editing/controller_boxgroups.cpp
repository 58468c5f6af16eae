// The controller's group edits. They apply at once and record no undo yet.
#include "ui/boxgroup/jboxgroup_internal.h"
#include "ui/editing/controller_messages.h"
#include "ui/editing/undo_records.h"

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/symbol.h"

namespace {

// Carries out the four group edits, each available as a controller message and as an exported
// call. Both routes end in the same group_ function, which finds the patcher from the controller,
// checks the count and passes the box atoms to the group code along with the patcher's first view.
// Failed checks return -1.
t_object *patcher_of(t_object *controller)
{
    return controller ? jpatchercontroller_getpatcher(controller) : nullptr;
}

t_object *first_view(t_object *patcher)
{
    return patcher ? jpatcher_get_firstview(patcher) : nullptr;
}

// Two atoms are not enough by themselves: boxes_of must also yield two boxes. Three atoms that
// resolve to one box give -1 and no group is made.
long group_create(t_object *controller, long count, t_atom *boxes)
{
    t_object *patcher = patcher_of(controller);
    if (!patcher || count < 2 || zov_boxgroup::boxes_of(count, boxes).size() < 2)
        return -1;
    return jboxgroup_newforpatcherview(first_view(patcher), patcher, count, boxes);
}

// One box is enough here, unlike in create and append. Renumbering follows the removal so that it
// works on the groups that remain.
long group_remove(t_object *controller, long count, t_atom *boxes)
{
    t_object *patcher = patcher_of(controller);
    if (!patcher || count < 1)
        return -1;
    zov_boxgroup::remove_boxes(patcher, first_view(patcher), count, boxes, nullptr, nullptr);
    zov_boxgroup::renumber(patcher);
    return 0;
}

// The result of append_boxes is passed straight back, and no renumbering is done.
long group_append(t_object *controller, long count, t_atom *boxes)
{
    t_object *patcher = patcher_of(controller);
    if (!patcher || count < 2)
        return -1;
    return zov_boxgroup::append_boxes(patcher, first_view(patcher), count, boxes, nullptr, nullptr);
}

// Has the same shape as group_remove, but hands the boxes to delete_groups, which works on their
// groups.
long group_delete(t_object *controller, long count, t_atom *boxes)
{
    t_object *patcher = patcher_of(controller);
    if (!patcher || count < 1)
        return -1;
    zov_boxgroup::delete_groups(patcher, first_view(patcher), count, boxes);
    zov_boxgroup::renumber(patcher);
    return 0;
}

// Taking the edit as a template argument gives each one its own plain function with the message
// signature, which class_addmethod needs. The long result is widened through t_ptr_int so that -1
// survives the trip through a pointer.
template <long (*Fn)(t_object *, long, t_atom *)>
void *group_message(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    return reinterpret_cast<void *>(static_cast<t_ptr_int>(Fn(&x->ob, ac, av)));
}

}

namespace zov_editing {

// Each message passes its whole atom list, so the atom count becomes the box count.
void add_boxgroup_messages(t_class *c)
{
    class_addmethod(c, fn_cast<method>(group_message<group_create>), "boxgroup_create", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(group_message<group_delete>), "boxgroup_delete", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(group_message<group_append>), "boxgroup_append", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(group_message<group_remove>), "boxgroup_remove", ATOM_VARARGS, 0);
}

}

extern "C" {

long jpatchercontroller_jboxgroup_create(t_object *x, long count, t_atom *boxes)
{
    return group_create(x, count, boxes);
}

long jpatchercontroller_jboxgroup_delete(t_object *x, long count, t_atom *boxes)
{
    return group_delete(x, count, boxes);
}

long jpatchercontroller_jboxgroup_append(t_object *x, long count, t_atom *boxes)
{
    return group_append(x, count, boxes);
}

long jpatchercontroller_jboxgroup_remove(t_object *x, long count, t_atom *boxes)
{
    return group_remove(x, count, boxes);
}

}
