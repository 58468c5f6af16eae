/* Background tasks: a task function runs on one of four worker threads,
   then its completion, on the worker or (flag 1) later on the main thread.
   Requests can be cancelled and joined one by one or by the object they
   belong to. Valid C and C++. */
#ifndef ZOV_BACKGROUNDTASK_H
#define ZOV_BACKGROUNDTASK_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* Run the completion on the main thread. */
#define BACKGROUNDTASK_FLAG_MAINTHREAD 0x1

/* A request: an engine memory block. State 1 waiting, 2 running, 0 task
   finished. Task and completion are called as fn(object, args, request). */
typedef struct _backgroundtask {
    t_atom_long flags;
    t_atom_long state;
    t_object *object;
    void *args;
    method task;
    method completion;
} t_backgroundtask;

/* Queues the request; 0, or -1 when it cannot be made or shut-down has
   begun. The out request may be null. */
ZOV_API t_zov_err backgroundtask_execute(t_object *object, void *args, method task, method completion,
                                         t_backgroundtask **request, long flags);
/* The task sends a message to the target (a null selector takes a leading
   symbol of the atoms, else "list"), the completion a second one. */
ZOV_API t_zov_err backgroundtask_execute_method(t_object *target, t_symbol *selector, long argc, t_atom *argv,
                                                t_object *completiontarget, t_symbol *completionselector,
                                                long completionargc, t_atom *completionargv,
                                                t_backgroundtask **request, long flags);
/* 0 when the request was still waiting (it never runs and is freed); 1
   otherwise, after a running request has finished. */
ZOV_API short backgroundtask_cancel(t_backgroundtask *request);
/* Waits until the request has finished: 0, or -1 when it was not queued
   or running at the first look. */
ZOV_API t_zov_err backgroundtask_join(t_backgroundtask *request);
/* Waits for (or cancels) every request of the object; on the main thread
   the completions of its finished requests then run before returning. */
ZOV_API void backgroundtask_join_object(t_object *object);
ZOV_API void backgroundtask_purge_object(t_object *object);
/* Shut-down: the workers finish what they run and stop; requests still
   waiting are freed unrun. */
ZOV_API void backgroundtask_terminate(void);

ZOV_EXTERN_C_END

#endif
