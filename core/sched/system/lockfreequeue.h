// The single-producer, single-consumer ring of fixed-size elements.
#pragma once

#include "zov/lockfreequeue.h"

// Rounds both to powers of two and gives the queue a new zero-filled buffer,
// emptying it (contents are not kept; meant for creation). -1 when both are
// unchanged; ERR_NO_MEMORY, with the queue as it was, when the new buffer
// cannot be had. Neither side may be using the queue.
long lockfreequeue_resize(t_lockfreequeue *q, long capacity, long elementsize);
