// The object-specific menu items a box gives, as their texts.
#pragma once

#include "zov/atom.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <string>
#include <vector>

namespace zov_test {

// Asks the box to enumerate its items into an array, copies each symbol's name into a string and
// frees the array; a count of zero gives an empty vector.
inline std::vector<std::string> objectspecific_items(t_object *box)
{
    long count = 0;
    t_atom *items = nullptr;
    object_method(box, gensym("objectspecific_enumerate"), &count, &items);
    std::vector<std::string> out;
    for (long i = 0; i < count; ++i)
        out.emplace_back(atom_getsym(items + i)->s_name);
    sysmem_freeptr(items);
    return out;
}

}
