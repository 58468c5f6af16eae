// Deferral of messages to the main thread.
#pragma once

#include "zov/sched.h"

extern "C" {

// Start-up step: the selector "idlepriority" and the hook through which the
// qelem purge releases deferred-message records. Safe to call again.
void defer_init(void);
// The free method of deferred-message records: releases the atom copy and
// the queue element. Records free themselves after running.
void defer_free(void *record);
// Runs a record's message on the main thread, then frees the record.
void defer_exec(void *record);

}
