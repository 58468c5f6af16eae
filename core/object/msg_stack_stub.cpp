/*
 * Gives start-up a message-stack step to call that does nothing.
 */
#include "core/object/msg_stack_stub.h"

extern "C" {

void msg_stack_init(void)
{
}

}
