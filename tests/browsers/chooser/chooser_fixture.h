// A chooser box in a test patcher, made from attribute pairs.
#pragma once

#include "support/patcher_fixture.h"

#include "patcher/documents/jpatcher_newobject.h"
#include "zov/object.h"

#include <string>
#include <utility>
#include <vector>

namespace zov_test {

inline t_object *make_chooser(const patcher_fixture &patcher, std::vector<std::pair<std::string, std::string>> attrs)
{
    attrs.push_back({"zovclass", "chooser"});
    attrs.push_back({"patching_rect", "10 10 120 100"});
    t_dictionary *d = box_dictionary(attrs);
    t_object *box = newobject_fromdictionary(patcher.patcher(), d);
    object_free(d);
    return box;
}

}
