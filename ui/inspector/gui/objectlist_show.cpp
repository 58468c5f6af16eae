// Revealing objects: each object's patcher is shown.
#include "ui/inspector/gui/inspector_controller.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/sysmem.h"

void objectlist_show(t_objectlist *x)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (!x || objectlist_toatoms(x, &ac, &av) != ERR_NONE)
        return;
    for (long i = 0; i < ac; ++i) {
        auto *o = static_cast<t_object *>(atom_getobj(av + i));
        t_object *patcher = o && object_namespace(o) == _sym_box ? jbox_get_patcher(o) : nullptr;
        if (patcher)
            object_method(patcher, _sym_vis);
    }
    sysmem_freeptr(av);
}
