// A chooser box in a test patcher, made from attribute pairs.
#pragma once

#include "browsers/chooser/chooser.h"
#include "support/kernel_fixture.h"
#include "support/patcher_fixture.h"

#include "patcher/documents/jpatcher_newobject.h"
#include "zov/jdataview.h"
#include "zov/object.h"

#include <string>
#include <utility>
#include <vector>

namespace zov_test {

// The kernel headless, the patcher, the grid and the chooser classes.
inline void start_chooser_tests()
{
    kernel_init(0x06);
    zov_patcher_init();
    jdataview_initclass();
    chooser_initclass();
}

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
