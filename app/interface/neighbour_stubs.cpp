#include "app/interface/neighbour_stubs.h"

// Weak: a program with the window layer (the toolkit's library) takes its
// answers; these stand where it is absent (headless tools and tests).
extern "C" {

__attribute__((weak)) long jwind_anymodalwindowsactive(void)
{
    return 0;
}

__attribute__((weak)) struct _jwind *jwind_gettopwindow(void)
{
    return nullptr;
}

void topics_init(void) {}

void browsercategories_startup(void) {}
}
