// Class registration of the UDP classes, run by udp_init.
#pragma once

void udpsender_initclass();
// Also makes the list of active receivers.
void udpreceiver_initclass();
