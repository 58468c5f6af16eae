// Revealing objects: the first one's patcher view comes forward with the
// boxes of all of them highlighted.
#include "ui/inspector/gui/inspector_controller.h"

#include "zov/atom.h"
#include "zov/console.h"
#include "zov/object.h"
#include "zov/sysmem.h"

#include <vector>

void objectlist_show(t_objectlist *x)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (!x || objectlist_toatoms(x, &ac, &av) != ERR_NONE)
        return;
    std::vector<t_object *> objects;
    for (long i = 0; i < ac; ++i)
        if (auto *o = static_cast<t_object *>(atom_getobj(av + i)))
            objects.push_back(o);
    sysmem_freeptr(av);
    if (!objects.empty())
        object_show(static_cast<long>(objects.size()), objects.data(), nullptr);
}
