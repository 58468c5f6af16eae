#include "parameters/parameter_init.h"

extern "C" {

void parameter_init(void) {}

void parameter_map_init(void) {}

}
