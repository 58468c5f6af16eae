// The style hooks not built yet: no colour follows a theme, and no
// attribute attributes are saved.
#include "patcher/dynamiccolor.h"
#include "patcher/style_hooks.h"

extern "C" {

long object_attr_dynamiccolor_equalsdefault(t_object *, t_symbol *)
{
    return 0;
}

void dynamiccolor_process_saved_attr_attributes(t_object *, t_dictionary *) {}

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
