// Start-up step of the message stack and the debugger queue.
#pragma once

extern "C" {

// Makes the message-stack classes, the stack table and the debugger queue;
// until the message debugger exists there is nothing to make.
void msg_stack_init(void);

}
