// Reader-writer locks: the system's lock (kind 0) and the lite lock (kind 1)
// behind one table of operations.
#pragma once

#include "zov/systhread.h"

// The operations of one kind, in table order. A kind without a spin time
// leaves the last two empty.
struct systhread_rwlock_ops {
    long (*rdlock)(t_systhread_rwlock);
    long (*tryrdlock)(t_systhread_rwlock);
    long (*rdunlock)(t_systhread_rwlock);
    long (*wrlock)(t_systhread_rwlock);
    long (*trywrlock)(t_systhread_rwlock);
    long (*wrunlock)(t_systhread_rwlock);
    long (*free)(t_systhread_rwlock);
    long (*setspintime)(t_systhread_rwlock, double);
    long (*getspintime)(t_systhread_rwlock, double *);
};

extern "C" {
long systhread_pthread_rwlock_rdlock(t_systhread_rwlock lock);
long systhread_pthread_rwlock_tryrdlock(t_systhread_rwlock lock);
long systhread_pthread_rwlock_rdunlock(t_systhread_rwlock lock);
long systhread_pthread_rwlock_wrlock(t_systhread_rwlock lock);
long systhread_pthread_rwlock_trywrlock(t_systhread_rwlock lock);
long systhread_pthread_rwlock_wrunlock(t_systhread_rwlock lock);
long systhread_pthread_rwlock_free(t_systhread_rwlock lock);

long systhread_lite_rwlock_rdlock(t_systhread_rwlock lock);
long systhread_lite_rwlock_tryrdlock(t_systhread_rwlock lock);
long systhread_lite_rwlock_rdunlock(t_systhread_rwlock lock);
long systhread_lite_rwlock_wrlock(t_systhread_rwlock lock);
long systhread_lite_rwlock_trywrlock(t_systhread_rwlock lock);
long systhread_lite_rwlock_wrunlock(t_systhread_rwlock lock);
long systhread_lite_rwlock_free(t_systhread_rwlock lock);
long systhread_lite_rwlock_setspintime(t_systhread_rwlock lock, double spintime_ms);
long systhread_lite_rwlock_getspintime(t_systhread_rwlock lock, double *spintime_ms);
}

// For objects whose lock is made only on request: take the lock when there
// is one and return it (null, nothing taken, when there is none).
inline t_systhread_rwlock rwlock_rdlock_optional(t_systhread_rwlock lock)
{
    if (lock)
        systhread_rwlock_rdlock(lock);
    return lock;
}

inline t_systhread_rwlock rwlock_wrlock_optional(t_systhread_rwlock lock)
{
    if (lock)
        systhread_rwlock_wrlock(lock);
    return lock;
}
