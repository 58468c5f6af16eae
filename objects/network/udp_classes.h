// Class registration of the UDP classes, run by udp_init.
#pragma once

#include "zov/types.h"

void udpsender_initclass();
// Also makes the list of active receivers.
void udpreceiver_initclass();

// The sender's socket, -1 for none; for tests of its options.
int udpsender_socket(void *sender);
// The port a receiver listens on: the one its socket is bound to, 0 while
// it is not bound.
int udpreceiver_boundport(void *receiver);
