#include "app/interface/neighbour_stubs.h"

extern "C" {

void topics_init(void) {}

void browsercategories_startup(void) {}
}
