// Dynamic colours: colour attributes that follow a theme colour.
#include "patcher/dynamiccolor.h"

#include "zov/attr.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/symbol.h"

extern "C" {

long object_attr_dynamiccolor_supported(t_object *x, t_symbol *attrname)
{
    return x && attrname &&
           class_attr_attr_get(object_class(x), attrname, gensym("dynamiccolor_default")) != nullptr;
}

}
