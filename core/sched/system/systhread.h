// Threads, locks, thread-local keys, semaphores and thread-kind marks.
#pragma once

#include "core/object/instances/local_tls.h"
#include "zov/systhread.h"

#include <pthread.h>

#include <atomic>
#include <cstdint>

// The per-thread marks and counts that the scheduler and the clocks read on
// every event: C++ thread-local storage, read inline with one load each.
extern ZOV_LOCAL_TLS constinit thread_local intptr_t t_istimerthread;
extern ZOV_LOCAL_TLS constinit thread_local intptr_t t_isaudiothread;
extern ZOV_LOCAL_TLS constinit thread_local intptr_t t_inaudioperform;

// Raised each time a thread is recorded as the main thread; each thread
// keeps its answer with the count it was found at.
extern std::atomic<uint32_t> g_systhread_mainepoch;
extern ZOV_LOCAL_TLS constinit thread_local uint32_t t_mainepoch;
extern ZOV_LOCAL_TLS constinit thread_local bool t_ismain;

// Finds the answer again for the count read.
long systhread_ismainthread_refresh(uint32_t epoch);

inline long systhread_ismainthread_inline()
{
    uint32_t epoch = g_systhread_mainepoch.load(std::memory_order_acquire);
    if (t_mainepoch == epoch)
        return t_ismain ? 1 : 0;
    return systhread_ismainthread_refresh(epoch);
}

inline long systhread_istimerthread_inline()
{
    return t_istimerthread ? 1 : 0;
}

inline long systhread_inaudioperform_inline()
{
    return t_inaudioperform ? 1 : 0;
}

// Core start-up: creates the thread-kind keys and records the calling thread
// as the main thread. Safe to call again; later calls only re-record.
void systhread_init();

// Kernel shut-down step; threads keep nothing to release.
void systhread_shutdown();

// Makes the calling thread the main thread (embedded mode: the thread that
// last ran a main-queue service).
void systhread_recordmainthread();

// Marks the calling thread as a timer thread for the rest of its life.
void systhread_marktimerthread();

// Called on a timer thread made by systhread_create after its function
// returns, so the outlet system can release that thread's send record.
void systhread_set_timerthread_exit(void (*fn)());

// The global scheduler's poll mutex (a recursive mutex handle), which a null
// critical region stands for. Until it is installed a private recursive
// mutex stands in; install it before other threads use critical regions.
void critical_setglobal(t_systhread_mutex poll_mutex);

// The priority scale mapped onto a policy's native range [lowest, highest].
int systhread_priority_to_native(long priority, int lowest, int highest);
long systhread_priority_from_native(int native, int lowest, int highest);

// Locks and unlocks a mutex made by systhread_mutex_new, known not to be
// null: the paths that do it on every clock event call the system directly.
inline void systhread_mutex_lock_known(t_systhread_mutex mutex)
{
    pthread_mutex_lock(static_cast<pthread_mutex_t *>(mutex));
}

inline void systhread_mutex_unlock_known(t_systhread_mutex mutex)
{
    pthread_mutex_unlock(static_cast<pthread_mutex_t *>(mutex));
}
