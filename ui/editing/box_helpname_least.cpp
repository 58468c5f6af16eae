// The least form of a box's help name: the class name of its object (or of
// the box), and no display name. The full lookup (instance help names,
// patcher help names, descriptions, the box text's first word) replaces it.
#include "zov/jbox.h"
#include "zov/object.h"

#include <cstdio>

void jbox_get_helpname_for_namespace(t_object *box, t_symbol *, char *name, char *display, long length)
{
    if (length <= 0)
        return;
    if (name)
        *name = 0;
    if (display)
        *display = 0;
    t_object *o = box ? jbox_get_object(box) : nullptr;
    if (!o)
        o = box;
    if (o && name)
        std::snprintf(name, static_cast<size_t>(length), "%s", object_classname(o)->s_name);
}
