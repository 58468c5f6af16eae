/*
 * Supplies path_init as an empty step, so calling it changes nothing.
 */
#include "core/path/path_init_stub.h"

extern "C" {

void path_init(void)
{
}

}
