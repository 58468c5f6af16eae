/*
 * Gives shut-down a call that returns at once, with nothing to join.
 */
#include "core/sched/backgroundtask_stub.h"

extern "C" {

void backgroundtask_terminate(void)
{
}

}
