// Parallel tasks: pools of up to 64 threads that run a task's workers while
// the calling thread runs the last one. An execution claims its pool in one
// step under the pool's busy mutex, so a second execution on a busy pool is
// refused instead of losing workers.
#include "zov/sysparallel.h"

#include "core/object/messages/dispatch.h"
#include "core/sched/timing/itm_attr.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systhread.h"
#include "zov/utils.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace {

// A slot's state changes only under its own mutex: handing out a worker sets RUN, finishing it
// sets IDLE again, and pool_stop sets QUIT, on which the thread returns.
enum { SLOT_IDLE = 0, SLOT_RUN = 1, SLOT_QUIT = 3 };

struct pool;

// One thread and the worker it is to run next. The thread holds the mutex while its worker runs
// and lets it go only in the wait, so whoever locks a slot with a live thread finds it between
// workers.
struct pool_slot {
    t_systhread thread = nullptr;
    std::mutex mutex;
    std::condition_variable cond;
    t_sysparallel_worker *worker = nullptr;
    int state = SLOT_IDLE;
    pool *owner = nullptr;
    char priority = 0; // of the first worker handed to it
};

struct pool {
    pool_slot slots[SYSPARALLEL_MAX_WORKERS];
    // Workers claimed by the current execution and not yet finished; the pool takes a new
    // execution only at zero. Guarded by busymutex, which is taken after a slot's mutex where both
    // are held, never before it.
    long busy = 0;
    std::mutex busymutex;
    std::condition_variable busycond;
};

t_class *s_task_class = nullptr;
t_class *s_worker_class = nullptr;
pool *s_static_pool = nullptr;
bool s_hostembedded = false;
std::once_flag s_init_once;
std::atomic<long> s_nesting{0};
// Processors left over for nested high-priority executions, set afresh by each outermost one.
std::atomic<long> s_available{0};

t_object *dsp_object()
{
    auto *dsp = static_cast<t_object *>(gensym("dsp")->s_thing);
    return dsp && object_valid(dsp) ? dsp : nullptr;
}

// The 0x80 bit and the task-local bit are masked off first, so they do not change the class of
// priority.
bool is_high(char priority)
{
    return (priority & 0x7f & ~SYSPARALLEL_PRIORITY_TASK_LOCAL) == SYSPARALLEL_PRIORITY_HIGH;
}

bool is_medium(char priority)
{
    return (priority & 0x7f & ~SYSPARALLEL_PRIORITY_TASK_LOCAL) == SYSPARALLEL_PRIORITY_MEDIUM;
}

// The state is tested before each wait and under the mutex, so a worker handed over before the
// thread first waits is not missed.
void *sysparallel_threadproc(pool_slot *slot)
{
    systhread_set_name("sysparallel");
    std::unique_lock lock(slot->mutex);
    bool first = true;
    void *joined = nullptr;
    for (;;) {
        if (slot->state == SLOT_RUN) {
            // Done once in the thread's life, from the priority kept in the slot when the thread
            // was made; a later change of the task's priority does not reach a thread already
            // started.
            if (first) {
                first = false;
                if (is_high(slot->priority)) {
                    if (t_object *dsp = dsp_object())
                        joined = object_method(dsp, gensym("audiothreadjoin"));
                } else if (is_medium(slot->priority)) {
                    systhread_setpriority(systhread_self(), 15);
                }
            }
            sysparallel_worker_execute(slot->worker);
            // Idle must be set before the busy count drops: at zero the caller may return and
            // execute again, and it skips slots that are not idle.
            slot->state = SLOT_IDLE;
            pool *p = slot->owner;
            std::lock_guard busy(p->busymutex);
            --p->busy;
            p->busycond.notify_all();
        } else if (slot->state == SLOT_QUIT) {
            if (t_object *dsp = dsp_object())
                object_method(dsp, gensym("audiothreadleave"), joined);
            return nullptr;
        } else {
            slot->cond.wait(lock);
        }
    }
}

// Stops and joins the threads one after another. Locking a slot waits for the worker it is
// running, so the call can last as long as that worker does. The pool may be deleted only after
// this, since the threads use its mutexes.
void pool_stop(pool *p)
{
    for (pool_slot &slot : p->slots) {
        if (!slot.thread)
            continue;
        {
            std::lock_guard lock(slot.mutex);
            slot.state = SLOT_QUIT;
            slot.cond.notify_one();
        }
        systhread_join(slot.thread, nullptr);
        slot.thread = nullptr;
    }
}

// Picks the threads for a task. High or medium priority, or either of the bits 0x20 and 0x80,
// gives the task a pool of its own, made at first need and kept until the task is freed; the other
// tasks share the static pool and so can find it busy with one another's work.
pool *sysparallel_task_getpool(t_sysparallel_task *x)
{
    auto priority = static_cast<unsigned char>(x->priority);
    if (priority & (0x20 | 0x80) || is_high(x->priority) || is_medium(x->priority)) {
        // In an embedding host, high and medium tasks without those bits get no pool: the count of
        // 1 makes the caller run worker 0 alone. The execution puts the old count back at its end.
        if (!(priority & (0x20 | 0x80)) && s_hostembedded) {
            x->workercount = 1;
            return nullptr;
        }
        if (!x->pool)
            x->pool = new pool;
        return static_cast<pool *>(x->pool);
    }
    return s_static_pool;
}

// Hands workers 0 .. n - 1 to the pool's idle slots (the busy count was
// claimed for them).
void sysparallel_task_signalworkers(t_sysparallel_task *x, pool *p, long n)
{
    for (long i = 0; i < n; ++i) {
        pool_slot &slot = p->slots[i];
        std::lock_guard lock(slot.mutex);
        if (slot.state != SLOT_IDLE) {
            // The claimed share is given back, or the caller would wait for it forever. No notify
            // is needed, as the only waiter is this same thread, later on.
            std::lock_guard busy(p->busymutex);
            --p->busy;
            continue;
        }
        slot.worker = x->workers[i];
        slot.owner = p;
        slot.state = SLOT_RUN;
        // Threads are made at a slot's first use. The new one blocks on the slot's mutex until
        // this pass of the loop ends, and then finds its worker and state set.
        if (!slot.thread) {
            slot.priority = x->priority;
            if (systhread_create(fn_cast<method>(sysparallel_threadproc), &slot, 0, 0, 0, &slot.thread) != 0) {
                slot.thread = nullptr;
                // Nobody will run it: the caller does.
                slot.state = SLOT_IDLE;
                sysparallel_worker_execute(x->workers[i]);
                std::lock_guard busy(p->busymutex);
                --p->busy;
                continue;
            }
        }
        slot.cond.notify_one();
    }
}

// The count a high-priority execution may use.
long reserve_high(long count)
{
    if (s_nesting.fetch_add(1) == 0) {
        long n = 0;
        if (t_object *dsp = dsp_object())
            n = reinterpret_cast<t_ptr_int>(object_method(dsp, gensym("audiothreadcount")));
        if (n <= 0)
            n = sysparallel_processorcount();
        count = std::min(count, n);
        s_available.exchange(n - count);
        return count;
    }
    // The calling thread runs a worker itself, so one is granted even when nothing is left.
    long reserved = 1;
    while (reserved < count) {
        if (s_available.fetch_sub(1) - 1 < 0) {
            // The take that went below zero is undone, so that the count stays at what is really
            // left.
            s_available.fetch_add(1);
            break;
        }
        ++reserved;
    }
    return reserved;
}

double now_if(const t_sysparallel_task *x)
{
    return x->benchmark ? steadyclock_gettime() : 0.0;
}

// Also frees a half-built task: the worker array starts cleared, so the entries not yet filled are
// null and skipped. The threads are stopped before the workers they point to are freed.
void task_free(t_sysparallel_task *x)
{
    if (auto *p = static_cast<pool *>(x->pool)) {
        pool_stop(p);
        delete p;
        x->pool = nullptr;
    }
    if (x->workers) {
        for (long i = 0; i < SYSPARALLEL_MAX_WORKERS; ++i)
            if (x->workers[i])
                object_free(x->workers[i]);
        sysmem_freeptr(x->workers);
        x->workers = nullptr;
    }
}

void add_offset_attr(t_class *c, const char *name, t_symbol *type, long offset)
{
    itm_addattr(c, attr_offset_new(name, type, 0, nullptr, nullptr, offset));
}

void setup_classes()
{
    t_class *c = class_new("sysparallel_task", nullptr, fn_cast<method>(task_free), sizeof(t_sysparallel_task),
                           nullptr, 0);
    class_addmethod(c, fn_cast<method>(sysparallel_task_execute), "execute", 0);
    class_addmethod(c, fn_cast<method>(sysparallel_task_cancel), "cancel", 0);
    class_addmethod(c, fn_cast<method>(sysparallel_task_workerproc), "workerproc", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(sysparallel_task_data), "data", ATOM_PRIVATE, 0);
    add_offset_attr(c, "benchmark", _sym_char, offsetof(t_sysparallel_task, benchmark));
    add_offset_attr(c, "priority", _sym_char, offsetof(t_sysparallel_task, priority));
    add_offset_attr(c, "iteration", _sym_long, offsetof(t_sysparallel_task, iteration));
    add_offset_attr(c, "begintime", _sym_float64, offsetof(t_sysparallel_task, begintime));
    add_offset_attr(c, "endtime", _sym_float64, offsetof(t_sysparallel_task, endtime));
    class_register(_sym_nobox, c);
    s_task_class = c;
    c = class_new("sysparallel_worker", nullptr, fn_cast<method>(sysparallel_worker_free),
                  sizeof(t_sysparallel_worker), nullptr, 0);
    class_addmethod(c, fn_cast<method>(sysparallel_worker_execute), "execute", 0);
    add_offset_attr(c, "id", _sym_long, offsetof(t_sysparallel_worker, id));
    add_offset_attr(c, "begintime", _sym_float64, offsetof(t_sysparallel_worker, begintime));
    add_offset_attr(c, "endtime", _sym_float64, offsetof(t_sysparallel_worker, endtime));
    class_register(_sym_nobox, c);
    s_worker_class = c;
}

// Runs inside call_once, so nothing here may call sysparallel_init, nor make a task or worker,
// which call it too: that would wait on itself.
void init_once()
{
    setup_classes();
    s_static_pool = new pool;
    auto *app = static_cast<t_object *>(gensym("zov")->s_thing);
    // Embedded means all three: not flagged as a runtime application, the dovawind class is
    // registered, and no valid zov object answers savefile.
    s_hostembedded = !(zov_target_flags_get() & ZOV_TARGET_RTAPP) &&
                     class_findbyname(_sym_nobox, gensym("dovawind")) &&
                     !(app && object_valid(app) && zgetfn(app, gensym("savefile")));
    gensym("audiothreadcount");
    gensym("audiothreadjoin");
    gensym("audiothreadleave");
}

} // namespace

extern "C" {

void sysparallel_init(void)
{
    std::call_once(s_init_once, init_once);
}

// At least 1, also when the system call fails, so the result can serve as a worker count.
int32_t sysparallel_processorcount(void)
{
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int32_t>(n) : 1;
}

int32_t sysparallel_physical_processorcount(void)
{
    return sysparallel_processorcount();
}

// Makes all the workers up front; a count of zero or less means one for each processor. No thread
// is started here, and any failure frees what was made and gives null.
t_sysparallel_task *sysparallel_task_new(void *data, method workerproc, long maxworkercount)
{
    sysparallel_init();
    if (!workerproc)
        return nullptr;
    long count = maxworkercount <= 0 ? sysparallel_processorcount() : maxworkercount;
    count = std::min<long>(count, SYSPARALLEL_MAX_WORKERS);
    auto *x = static_cast<t_sysparallel_task *>(object_alloc(s_task_class));
    if (!x)
        return nullptr;
    x->data = data;
    x->workerproc = workerproc;
    x->workercount = count;
    x->maxworkercount = count;
    x->workers = static_cast<t_sysparallel_worker **>(
        sysmem_newptrclear(sizeof(t_sysparallel_worker *) * SYSPARALLEL_MAX_WORKERS));
    if (!x->workers) {
        object_free(x);
        return nullptr;
    }
    for (long i = 0; i < count; ++i) {
        t_sysparallel_worker *w = sysparallel_worker_new(data, workerproc, x);
        if (!w) {
            object_free(x);
            return nullptr;
        }
        w->id = i;
        x->workers[i] = w;
    }
    return x;
}

void sysparallel_task_free(t_sysparallel_task *x)
{
    if (x)
        object_free(x);
}

// Runs the workers and returns when they are done. With a count of 4, workers 0 to 2 go to slots 0
// to 2 and the caller runs worker 3, then waits for the busy count to reach zero.
t_zov_err sysparallel_task_execute(t_sysparallel_task *x)
{
    if (!x)
        return ERR_FAILED;
    // Saved before the pool is chosen, since that choice may set the count to 1.
    t_atom_long saved = x->workercount;
    pool *p = sysparallel_task_getpool(x);
    bool high = is_high(x->priority);
    long count = static_cast<long>(x->workercount);
    if (high)
        count = reserve_high(count);
    long handout = (x->flags & 1) || !p ? 0 : count - 1;
    if (p) {
        // The test and the claim share one lock, so two callers cannot both find the pool free.
        // The lock is released before the slots are locked, which keeps the lock order.
        std::lock_guard lock(p->busymutex);
        if (p->busy > 0) {
            x->workercount = saved;
            if (high)
                s_nesting.fetch_sub(1);
            return ERR_FAILED;
        }
        p->busy += handout;
    }
    x->begintime = now_if(x);
    if (handout > 0)
        sysparallel_task_signalworkers(x, p, handout);
    sysparallel_worker_execute(x->workers[count - 1]);
    if (handout > 0) {
        std::unique_lock lock(p->busymutex);
        p->busycond.wait(lock, [p] { return p->busy == 0; });
    }
    x->endtime = now_if(x);
    x->workercount = saved;
    if (high)
        s_nesting.fetch_sub(1);
    return ERR_NONE;
}

// Only sets a flag: no thread is interrupted, and a running execution still waits for its workers
// to return.
t_zov_err sysparallel_task_cancel(t_sysparallel_task *x)
{
    if (x)
        x->cancel = 1;
    return ERR_NONE;
}

void sysparallel_task_workerproc(t_sysparallel_task *x, method workerproc)
{
    if (!x)
        return;
    x->workerproc = workerproc;
    // Goes over every worker made, not just the current count, so that raising the count later
    // brings in no worker with the old procedure. Running workers read the field without a lock,
    // so call this between executions.
    for (long i = 0; i < x->maxworkercount; ++i)
        x->workers[i]->workerproc = workerproc;
}

void sysparallel_task_data(t_sysparallel_task *x, void *data)
{
    if (!x)
        return;
    x->data = data;
    for (long i = 0; i < x->maxworkercount; ++i)
        x->workers[i]->data = data;
}

// The sign is ignored and zero means the processor count. The result is capped at the number of
// workers made: with 4 made, -3 gives 3 and 6 gives 4.
t_zov_err sysparallel_task_workercount(t_sysparallel_task *x, long count)
{
    if (!x)
        return ERR_NONE;
    long n = count == 0 ? sysparallel_processorcount() : std::labs(count);
    x->workercount = std::min<t_atom_long>(n, x->maxworkercount);
    return ERR_NONE;
}

// The times are those of the last execution, and are zero if it ran with benchmark off.
void sysparallel_task_benchprint(t_sysparallel_task *x)
{
    if (!x)
        return;
    object_post(&x->t_ob, "SYSPARALLEL BENCH");
    object_post(&x->t_ob, "PROCESSOR COUNT: %d", sysparallel_processorcount());
    object_post(&x->t_ob, "WORKER COUNT: %d", static_cast<int>(x->workercount));
    object_post(&x->t_ob, "TOTAL TASK TIME:  %f", x->endtime - x->begintime);
    double sum = 0;
    for (long i = 0; i < x->workercount; ++i) {
        t_sysparallel_worker *w = i < SYSPARALLEL_MAX_WORKERS ? x->workers[i] : nullptr;
        if (!w) {
            object_post(&x->t_ob, "error trying to print worker[%d]", static_cast<int>(i));
            continue;
        }
        double t = w->endtime - w->begintime;
        sum += t;
        object_post(&x->t_ob, "WORKER[%d] TIME:  %f", static_cast<int>(i), t);
    }
    object_post(&x->t_ob, "AVERAGE WORKER TIME: %f", x->workercount > 0 ? sum / static_cast<double>(x->workercount) : 0.0);
}

t_sysparallel_worker *sysparallel_worker_new(void *data, method workerproc, t_sysparallel_task *task)
{
    sysparallel_init();
    if (!workerproc || !task)
        return nullptr;
    auto *w = static_cast<t_sysparallel_worker *>(object_alloc(s_worker_class));
    if (!w)
        return nullptr;
    w->data = data;
    w->workerproc = workerproc;
    w->task = task;
    return w;
}

void sysparallel_worker_free(t_sysparallel_worker *)
{
}

// Runs on a pool thread or on the caller's. The procedure is handed the worker itself and reaches
// its id, data and task through it.
t_zov_err sysparallel_worker_execute(t_sysparallel_worker *x)
{
    if (!x)
        return ERR_NONE;
    bool bench = x->task && x->task->benchmark;
    x->begintime = bench ? steadyclock_gettime() : 0.0;
    if (x->workerproc)
        fn_cast<void (*)(t_sysparallel_worker *)>(x->workerproc)(x);
    x->endtime = bench ? steadyclock_gettime() : 0.0;
    return ERR_NONE;
}

}
