#include "ui/sidebars/sidebar_least.h"
#include "ui/sidebars/gui/sidebarsearch.h"

extern "C" {

// Where the toolkit's search side bar is not linked.
__attribute__((weak)) t_object *sidebarsearch_create_and_make_view(void)
{
    return nullptr;
}

__attribute__((weak)) void sidebarsearch_focussearchbox(t_object *) {}

}
