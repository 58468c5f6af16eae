// The object box records what is typed into it in the user history.
#include "app/object/zov_userhistory.h"

#include "ui/newobj/newobj_services.h"

void jnewobj_register_history(t_class *)
{
    static const newobj_services services{userhistory_add, nullptr};
    newobj_services_set(&services);
}
