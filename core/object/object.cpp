#include "core/object/object.h"

#include "zov/common_symbols.h" // ps_: the empty-name symbol

extern "C" {

long object_valid(void *x)
{
    return x && static_cast<object *>(x)->o_magic == OB_MAGIC;
}

// The class record sits in the selector field of the entry before the one
// the header points to.
zovclass *object_class(void *x)
{
    if (!object_valid(x))
        return nullptr;
    messlist *m = static_cast<object *>(x)->o_messlist;
    return m ? reinterpret_cast<zovclass *>(m[-1].m_sym) : nullptr;
}

symbol *object_classname(void *x)
{
    zovclass *c = object_class(x);
    return c && c->c_sym ? c->c_sym : ps_;
}

}
