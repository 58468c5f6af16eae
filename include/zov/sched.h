/* Deferral and scheduling calls: any thread hands a message (receiver,
   function, selector, atoms) to the main thread or to the scheduler; the
   atoms are copied, so the caller's list may be released on return. The
   display-rate queue of "sysqelem" elements. Valid C and C++. */
#ifndef ZOV_SCHED_H
#define ZOV_SCHED_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* Deferral. Each calls fn(ob, sym, argc, argv) on the main thread as
   void fn(void *ob, t_symbol *sym, long argc, t_atom *argv), and returns
   the deferred-message record, or null when fn ran at once (or nothing was
   queued). Freeing a receiver object discards its pending defer, defer_low
   and defer_front messages; ob may be null. */

/* On the main thread: calls at once; elsewhere as defer_low. */
ZOV_API void *defer(void *ob, method fn, t_symbol *sym, short argc, t_atom *argv);
ZOV_API void *defer_medium(void *ob, method fn, t_symbol *sym, short argc, t_atom *argv);
/* At the back of the main-thread queue, always. */
ZOV_API void *defer_low(void *ob, method fn, t_symbol *sym, short argc, t_atom *argv);
/* At the front of the main-thread queue; with the selector "idlepriority",
   at the front of the idle queue (embedded mode), untied to the receiver. */
ZOV_API void *defer_front(void *ob, method fn, t_symbol *sym, short argc, t_atom *argv);
/* On the display-rate queue; never tied to the receiver. */
ZOV_API void *defer_sys_low(void *ob, method fn, t_symbol *sym, short argc, t_atom *argv);

/* Scheduling: fn(ob, sym, argc, argv) is called when a one-shot clock on
   the receiver's scheduler fires, in the thread that polls; the defer
   variants pass it on to the main thread (defer_low) when that is not the
   polling thread. Times are milliseconds; negative delays of the long
   variants count as 0, and an absolute time already past fires at the next
   poll. Freeing the receiver discards the pending message. Each returns
   the schedule record, or null when memory ran short. */
ZOV_API void *schedule(void *ob, method fn, long when, t_symbol *sym, short argc, t_atom *argv);
ZOV_API void *schedulef(void *ob, method fn, double when, t_symbol *sym, short argc, t_atom *argv);
ZOV_API void *schedule_delay(void *ob, method fn, long delay, t_symbol *sym, short argc, t_atom *argv);
ZOV_API void *schedule_fdelay(void *ob, method fn, double delay, t_symbol *sym, short argc, t_atom *argv);
ZOV_API void *schedule_defer(void *ob, method fn, long delay, t_symbol *sym, short argc, t_atom *argv);
ZOV_API void *schedule_fdefer(void *ob, method fn, double delay, t_symbol *sym, short argc, t_atom *argv);

/* A queue through which one producer thread hands pointers to the
   scheduler without locks or allocation: fn(owner, pointer) is called in
   the scheduler, as void fn(void *owner, void *pointer), at most 32
   pointers a run. */
typedef struct _schedule_queue t_schedule_queue;

/* Null when memory ran short. */
ZOV_API t_schedule_queue *schedule_queue_new(void *owner, method fn);
/* 0 when queued and a run arranged; -1 when refused (full or busy). */
ZOV_API long schedule_queue(t_schedule_queue *q, void *pointer);
/* Hands at most 32 waiting pointers to fn, then frees the queue (as
   object_free does). */
ZOV_API void schedule_queue_free(t_schedule_queue *q);

/* The display-rate queue. Elements are objects of the "nobox" class
   "sysqelem", made by class name with (argument, function, two pointers
   kept unread); "set" queues an element once, "unset" takes it off, and
   the display-queue service calls function(argument, element) on the main
   thread. */
ZOV_API void *sysqelem_new(void *arg, method fn, void *unused1, void *unused2);
/* One service: at most the throttle's number of elements. */
ZOV_API void sysqelem_dequeue(void);
/* Stores the old throttle in *old (when non-null) and sets the new one
   unless it is -1. */
ZOV_API void sysqelem_setthrottle(long throttle, long *old);
/* The function that asks the main thread to run sysqelem_dequeue soon
   (null: none). */
ZOV_API void sysqelem_set_triggersysqelemdequeuemethod(void (*fn)(void));

ZOV_EXTERN_C_END

#endif
