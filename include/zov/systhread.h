/* Threads, mutexes, critical regions, conditions, thread-local keys, named
   semaphores and reader-writer locks. Handles are opaque. Functions return
   0 on success and an error number otherwise (the system's error, or -1 for
   a refused argument) unless stated. Valid C and C++. */
#ifndef ZOV_SYSTHREAD_H
#define ZOV_SYSTHREAD_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

typedef void *t_systhread;
typedef void *t_systhread_mutex;
typedef void *t_systhread_cond;
typedef void *t_critical;
typedef void *t_syssem;
typedef void *t_systhread_rwlock;
/* 0 is never a valid key. */
typedef unsigned long t_systhread_key;

/* Mutex kinds. */
enum {
    SYSTHREAD_MUTEX_NORMAL = 0,
    SYSTHREAD_MUTEX_ERRORCHECK = 1,
    SYSTHREAD_MUTEX_RECURSIVE = 2
};

/* Reader-writer lock kinds. */
enum {
    SYSTHREAD_RWLOCK_NORMAL = 0,
    SYSTHREAD_RWLOCK_LITE = 1
};

/* The result of a timed join that ran out of time. */
#define SYSTHREAD_TIMEDOUT (-5)

/* Priorities run from -30 (lowest) to 30 (highest); 0 keeps the default.
   The entry function is called as void *entry(void *arg). */
ZOV_API long systhread_create(method entryproc, void *arg, long stacksize, long priority,
                              long flags, t_systhread *thread);
ZOV_API long systhread_join(t_systhread thread, unsigned int *retval);
ZOV_API long systhread_timedjoin(t_systhread thread, unsigned int *retval, long timeout_ms);
ZOV_API long systhread_detach(t_systhread thread);
ZOV_API void systhread_exit(long status);
ZOV_API t_systhread systhread_self(void);
ZOV_API long systhread_equal(t_systhread a, t_systhread b);
/* Positive: milliseconds; zero or negative: its magnitude in microseconds. */
ZOV_API void systhread_sleep(long time);
ZOV_API void systhread_set_name(const char *name);
ZOV_API long systhread_setpriority(t_systhread thread, long priority);
ZOV_API long systhread_getpriority(t_systhread thread);
/* Milliseconds; failures are logged, not returned. */
ZOV_API void systhread_setrealtime(double period, double computation, double constraint);
ZOV_API void systhread_eliminatedenormals(void);
ZOV_API long systhread_terminate(void);

/* Thread-kind marks of the calling thread. */
ZOV_API long systhread_ismainthread(void);
ZOV_API long systhread_istimerthread(void);
ZOV_API void systhread_markasaudiothread_begin(void);
ZOV_API void systhread_markasaudiothread_end(void);
ZOV_API long systhread_isaudiothread(void);
ZOV_API void systhread_inaudioperform_begin(void);
ZOV_API void systhread_inaudioperform_end(void);
ZOV_API long systhread_inaudioperform(void);

/* Thread-local storage; keys never have a destructor. */
ZOV_API long systhread_key_create(t_systhread_key *key, void (*destructor)(void *));
ZOV_API long systhread_key_delete(t_systhread_key key);
ZOV_API void *systhread_getspecific(t_systhread_key key);
ZOV_API long systhread_setspecific(t_systhread_key key, const void *value);

/* Mutexes; the flags are a mutex kind. */
ZOV_API long systhread_mutex_new(t_systhread_mutex *pmutex, long flags);
ZOV_API long systhread_mutex_free(t_systhread_mutex mutex);
ZOV_API long systhread_mutex_lock(t_systhread_mutex mutex);
ZOV_API long systhread_mutex_unlock(t_systhread_mutex mutex);
ZOV_API long systhread_mutex_trylock(t_systhread_mutex mutex);
/* Creates the mutex in the slot when it is still empty (safe when several
   threads find it empty), then locks it. */
ZOV_API long systhread_mutex_newlock(t_systhread_mutex *pmutex, long flags);

/* Critical regions: recursive mutexes. Null stands for the global
   scheduler's poll mutex. */
ZOV_API void critical_new(t_critical *pcritical);
ZOV_API void critical_free(t_critical critical);
ZOV_API void critical_enter(t_critical critical);
ZOV_API void critical_exit(t_critical critical);
/* 0 when entered, -1 when busy. */
ZOV_API long critical_tryenter(t_critical critical);

/* Condition variables; the flags are ignored. */
ZOV_API long systhread_cond_new(t_systhread_cond *pcond, long flags);
ZOV_API long systhread_cond_free(t_systhread_cond cond);
ZOV_API long systhread_cond_wait(t_systhread_cond cond, t_systhread_mutex mutex);
ZOV_API long systhread_cond_signal(t_systhread_cond cond);
ZOV_API long systhread_cond_broadcast(t_systhread_cond cond);

/* Named semaphores. Creating replaces any semaphore of that name. */
ZOV_API long syssem_create(t_syssem *psem, const char *name, long unused, long count);
ZOV_API long syssem_open(t_syssem *psem, const char *name);
ZOV_API long syssem_close(t_syssem sem);
ZOV_API long syssem_wait(t_syssem sem);
ZOV_API long syssem_trywait(t_syssem sem);
ZOV_API long syssem_post(t_syssem sem);

/* A full memory fence. */
ZOV_API void sysatomic_memorybarrier(void);

/* Reader-writer locks. Kind 0 is the system's lock; kind 1, the lite lock,
   never blocks a reader in the kernel. The try calls give 0 when acquired. */
ZOV_API long systhread_rwlock_new(t_systhread_rwlock *plock, long kind);
ZOV_API long systhread_rwlock_free(t_systhread_rwlock lock);
ZOV_API long systhread_rwlock_rdlock(t_systhread_rwlock lock);
ZOV_API long systhread_rwlock_tryrdlock(t_systhread_rwlock lock);
ZOV_API long systhread_rwlock_rdunlock(t_systhread_rwlock lock);
ZOV_API long systhread_rwlock_wrlock(t_systhread_rwlock lock);
ZOV_API long systhread_rwlock_trywrlock(t_systhread_rwlock lock);
ZOV_API long systhread_rwlock_wrunlock(t_systhread_rwlock lock);
/* Milliseconds a lite lock waits before giving up; 0 or less waits forever.
   -1 for a kind without a spin time. */
ZOV_API long systhread_rwlock_setspintime(t_systhread_rwlock lock, double spintime_ms);
ZOV_API long systhread_rwlock_getspintime(t_systhread_rwlock lock, double *spintime_ms);

ZOV_EXTERN_C_END

#endif
