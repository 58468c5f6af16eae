// The display-rate queue and its "sysqelem" elements.
#pragma once

#include "zov/sched.h"

extern "C" {

// Registers the class "sysqelem" in "nobox" and makes the queue (once).
void sysqelem_initclass(void);
// "set": queues the element once, triggering a service when the queue was
// empty. "unset" (also the free method): 1 when it was taken off, else 0.
void sysqelem_set(void *element);
long sysqelem_unset(void *element);

}

// Queued elements now.
long sysqelem_count();
// The element class; null before sysqelem_initclass.
struct zovclass *sysqelem_class();
