// The style hooks not built yet: no colour follows a theme, and no
// attribute attributes are saved.
#include "patcher/dynamiccolor.h"
#include "patcher/style_hooks.h"

#include "core/object/zovcore_interface.h"
#include "zov/attr.h"

extern "C" {

long object_attr_dynamiccolor_equalsdefault(t_object *, t_symbol *)
{
    return 0;
}

void dynamiccolor_process_saved_attr_attributes(t_object *, t_dictionary *) {}


long object_hasstyle(t_object *)
{
    return 0;
}

long object_attr_isstyleattr(t_object *x, t_symbol *attrname)
{
    t_object *attr = x && attrname ? object_attr_get(x, attrname) : nullptr;
    return attr && zovcore_attribute_isstyleattr(attr) ? 1 : 0;
}

long object_attr_getinherited(t_object *, t_symbol *)
{
    return 0;
}

t_symbol *object_attr_attrname_forstylemap(t_object *, t_symbol *attrname)
{
    return attrname;
}

long object_attr_dynamiccolor_setsym_setup(t_object *, t_symbol *, long, t_atom *)
{
    return 0;
}

long object_attr_dynamiccolor_apply(t_object *, t_symbol *)
{
    return 0;
}

}
