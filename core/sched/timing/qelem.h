// Queue elements and the two queues they sit on: the main-thread queue and,
// embedded in a host program, the idle queue.
#pragma once

#include "zov/qelem.h"
#include "zov/systhread.h"

// The qelem lock guards both queues' links and tails and every set flag.
struct _qelem {
    struct messlist *q_messlist; // compact object header
    t_ptr_uint q_magic;
    struct _qelem *q_next;
    void *q_arg;
    method q_fn;        // fn(q_arg)
    short q_set;        // 1 while queued
    t_object *q_owner;  // freeing it removes the qelem from the queue
};

extern "C" {

// Made on first use (normal kind); lock it only through qelem_lock.
extern t_systhread_mutex g_qelem_critical;
// The main-thread queue: the stub's next field is the head; the tail is the
// stub while the queue is empty.
extern t_qelem *g_sched_qstub;
extern t_qelem *g_sched_lastq;

}

void qelem_lock();
void qelem_unlock();

// The qelem lock held:
// Queued elements of the main-thread queue, counted up to limit.
long qelem_countqueue(long limit);
// Detaches the head of the main-thread queue (idle queue: idle true),
// clearing its set flag; null when empty.
t_qelem *qelem_takehead(bool idle);
// Unsets a queued qelem (no lock taken).
void qelem_unset_locked(t_qelem *q);

// Unlinks the owner's queued qelems from the main-thread queue; those whose
// argument is a deferred-message record release that record afterwards.
void qelem_purgeowner(t_object *owner);
// The free method of deferred-message records, installed by the deferral
// calls: an owned qelem whose argument is such a record is released with it.
void qelem_setdeferfree(method defer_free);
