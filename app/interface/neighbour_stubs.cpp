#include "app/interface/neighbour_stubs.h"

extern "C" {

long jwind_anymodalwindowsactive(void)
{
    return 0;
}

void *jwind_gettopwindow(void)
{
    return nullptr;
}

void topics_init(void) {}

void browsercategories_startup(void) {}
}
