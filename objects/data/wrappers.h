// The values behind the wrapper classes "arraywrap", "stringwrap" and
// "dictwrap", for the conversion of references.
#pragma once

#include "zov/types.h"

namespace dataobj {

// The wrapped value of an arraywrap, stringwrap or dictwrap, else null.
t_object *arraywrap_value(t_object *o);
t_object *stringwrap_value(t_object *o);
t_object *dictwrap_value(t_object *o);

inline t_object *wrapper_value(t_object *o)
{
    if (t_object *v = arraywrap_value(o))
        return v;
    if (t_object *v = stringwrap_value(o))
        return v;
    return dictwrap_value(o);
}

}
