/* Parallel tasks: one worker function runs on several threads at once and
   the call returns when all are done; the calling thread runs the last
   worker itself. Low-priority tasks share one pool; medium and high
   priority tasks have pools of their own. Valid C and C++. */
#ifndef ZOV_SYSPARALLEL_H
#define ZOV_SYSPARALLEL_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* Priorities of a task. */
enum {
    SYSPARALLEL_PRIORITY_DEFAULT = 0,
    SYSPARALLEL_PRIORITY_MEDIUM = 4,
    SYSPARALLEL_PRIORITY_HIGH = 8,
    SYSPARALLEL_PRIORITY_TASK_LOCAL = 0x20 /* 0x80 too: always the task's own pool */
};

/* At most this many workers a task. */
#define SYSPARALLEL_MAX_WORKERS 64

struct _sysparallel_task;

/* A worker: the function is called with the worker. */
typedef struct _sysparallel_worker {
    t_object w_ob;
    void *data;
    method workerproc;
    struct _sysparallel_task *task;
    t_atom_long id;
    double begintime;
    double endtime;
} t_sysparallel_worker;

typedef struct _sysparallel_task {
    t_object t_ob;
    void *data;
    method workerproc;
    t_atom_long workercount;  /* how many the next execution runs */
    t_sysparallel_worker **workers;
    char priority;
    char benchmark;
    t_atom_long iteration;
    double begintime;
    double endtime;
    t_atom_long cancel;
    void *pool;
    t_atom_long maxworkercount; /* made at creation */
    t_atom_long flags;          /* bit 0: only the calling thread's worker runs */
} t_sysparallel_task;

/* count 0 or less: the processor count; at most 64. Null without a
   function. */
ZOV_API t_sysparallel_task *sysparallel_task_new(void *data, method workerproc, long maxworkercount);
ZOV_API void sysparallel_task_free(t_sysparallel_task *x);
/* 0, or -1 when the pool is still running another execution. */
ZOV_API t_zov_err sysparallel_task_execute(t_sysparallel_task *x);
/* Sets the cancel flag; executions never consult it. */
ZOV_API t_zov_err sysparallel_task_cancel(t_sysparallel_task *x);
ZOV_API void sysparallel_task_workerproc(t_sysparallel_task *x, method workerproc);
ZOV_API void sysparallel_task_data(t_sysparallel_task *x, void *data);
ZOV_API t_zov_err sysparallel_task_workercount(t_sysparallel_task *x, long count);
ZOV_API void sysparallel_task_benchprint(t_sysparallel_task *x);
ZOV_API t_sysparallel_worker *sysparallel_worker_new(void *data, method workerproc, t_sysparallel_task *task);
ZOV_API void sysparallel_worker_free(t_sysparallel_worker *x);
ZOV_API t_zov_err sysparallel_worker_execute(t_sysparallel_worker *x);
ZOV_API int32_t sysparallel_processorcount(void);
ZOV_API int32_t sysparallel_physical_processorcount(void);
/* Once: the classes, the shared pool and the host-embedded mode. */
ZOV_API void sysparallel_init(void);

ZOV_EXTERN_C_END

#endif
