// An object's reference-page name as the lookup reads it: its "refpagename"
// method called with the object and the lookup's text buffer.
#pragma once

#include "zov/object.h"
#include "zov/refpage.h"

#include <string>

namespace zov_test {

inline std::string refpage_through_lookup(t_object *x)
{
    char name[REFPAGENAME_BUFSIZE] = "none";
    return object_getrefpagefilename(x, name, sizeof name) == 0 ? std::string(name) : std::string("(no page)");
}

}
