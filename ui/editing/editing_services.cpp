#include "ui/editing/editing_services.h"

namespace zov_editing {

namespace {

t_symbol *no_label(t_symbol *)
{
    return nullptr;
}

long never_restoring()
{
    return 0;
}

const editing_services k_kernel{no_label, no_label, never_restoring};
editing_services s_services = k_kernel;

}

void editing_services_set(const editing_services *services)
{
    s_services = services ? *services : k_kernel;
    if (!s_services.command_label)
        s_services.command_label = no_label;
    if (!s_services.menu_label)
        s_services.menu_label = no_label;
    if (!s_services.restoring)
        s_services.restoring = never_restoring;
}

const editing_services &editing_services_get()
{
    return s_services;
}

}
