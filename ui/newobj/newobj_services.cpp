/*
 * Keeps one process-wide table of two callbacks that the object box calls when a text is entered.
 * Setting it copies the caller's struct and fills null slots with do-nothing functions, so neither
 * slot read through the getter is ever null.
 */
#include "ui/newobj/newobj_services.h"

namespace {

void no_history(t_symbol *, t_symbol *, t_symbol *, t_symbol *) {}

void no_collection(t_symbol *, t_symbol *, t_symbol *, const char *) {}

const newobj_services k_kernel{no_history, no_collection};
newobj_services s_services = k_kernel;

}

void newobj_services_set(const newobj_services *services)
{
    s_services = services ? *services : k_kernel;
    if (!s_services.userhistory_add)
        s_services.userhistory_add = no_history;
    if (!s_services.objectcollection_addtext)
        s_services.objectcollection_addtext = no_collection;
}

const newobj_services &newobj_services_get()
{
    return s_services;
}
