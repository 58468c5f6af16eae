#include "ui/sidebars/sidebar_least.h"

extern "C" {

t_object *zovwindowcontroller_drawer(t_object *)
{
    return nullptr;
}

t_object *sidebarsearch_create_and_make_view(void)
{
    return nullptr;
}

void sidebarsearch_focussearchbox(t_object *) {}

}
