// The object box records what is typed into it in the user history and in
// the object collections.
#include "app/object/zov_userhistory.h"

#include "browsers/objects/objectcollection.h"
#include "ui/newobj/newobj_services.h"
#include "zov/symbol.h"

// In the toolkit's library; absent where only the kernel and the
// application library are linked.
#pragma weak objectcollection_addtext

namespace {

void collection_addtext(t_symbol *name_space, t_symbol *kind, t_symbol *listkey, const char *text)
{
    if (objectcollection_addtext && text)
        objectcollection_addtext(name_space, kind, listkey, gensym(text));
}

}

void jnewobj_register_history(t_class *)
{
    static const newobj_services services{userhistory_add, collection_addtext};
    newobj_services_set(&services);
}
