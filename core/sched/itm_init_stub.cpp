/*
 * Gives start-up a call that registers nothing and may be repeated.
 */
#include "core/sched/itm_init_stub.h"

extern "C" {

void itm_initclass(void)
{
}

}
