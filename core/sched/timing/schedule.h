// Scheduled messages and the schedule queue.
#pragma once

#include "zov/sched.h"

// True when x is a schedule record (a pending scheduled message).
bool schedule_isrecord(void *x);
// For the clock purge: releases a schedule record whose clock has been
// unlinked, its list field cleared, by a caller holding the list mutex.
// Takes no scheduler lock.
void schedule_release_locked(void *record);
