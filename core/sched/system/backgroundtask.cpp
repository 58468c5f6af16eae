// Background tasks: four workers take requests in queueing order and run
// their tasks; completions run on the worker or, in finishing order, on the
// main thread from a qelem (or from a purge or join of their object).
// Waiting is polling in 5 ms steps.
#include "zov/backgroundtask.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/dispatch.h"
#include "zov/eventcontext.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/qelem.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systhread.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <list>
#include <mutex>
#include <vector>

namespace {

constexpr int kWorkers = 4;
constexpr long kPollMs = 5;

// A method call's messages: the task sends the first, the completion the
// second.
struct method_call {
    // The record owns both atom arrays, which are freed with it; the targets are only pointed to.
    t_object *target;
    t_symbol *selector;
    long argc;
    t_atom *argv;
    t_object *ctarget;
    t_symbol *cselector;
    long cargc;
    t_atom *cargv;
};

// A request moves from waiting to running and, if it completes on the main thread, on to
// completions. Where both mutexes are needed, mutex is taken before completion_mutex; keep that
// order, or two threads can block each other.
struct module_state {
    std::atomic<bool> initialised{false};
    std::atomic<bool> exiting{false};
    std::mutex mutex; // waiting, running, count and the hand-over
    // Kept equal to the length of waiting, so every change to the list changes it under the same
    // lock.
    long count = 0;
    std::list<t_backgroundtask *> waiting;
    std::list<t_backgroundtask *> running;
    std::mutex completion_mutex;
    std::list<t_backgroundtask *> completions; // finished, for the main thread
    t_qelem *completion_qelem = nullptr;
    t_systhread threads[kWorkers] = {};
};

module_state &state()
{
    // Never deleted, so workers or late callers can still use the mutexes and lists while static
    // objects are being destroyed.
    static auto *s = new module_state;
    return *s;
}

std::once_flag s_start_once;

bool contains(const std::list<t_backgroundtask *> &list, const t_backgroundtask *r)
{
    return std::find(list.begin(), list.end(), r) != list.end();
}

// Tasks and completions share this signature. Either may be null, which skips that step.
void call(method fn, t_backgroundtask *r)
{
    if (fn)
        fn_cast<void (*)(t_object *, void *, t_backgroundtask *)>(fn)(r->object, r->args, r);
}

void backgroundtask_method_caller_task(method_call *m, void *, t_backgroundtask *);
void backgroundtask_method_caller_complete(method_call *m, void *, t_backgroundtask *);

void backgroundtask_method_caller_free(method_call *m)
{
    if (!m)
        return;
    sysmem_freeptr(m->argv);
    sysmem_freeptr(m->cargv);
    sysmem_freeptr(m);
}

// A method call has no flag of its own; its task function marks it, and then the request's object
// is really a method_call record.
bool is_method_call(const t_backgroundtask *r)
{
    return r->task == fn_cast<method>(backgroundtask_method_caller_task);
}

// A request dropped unrun: a method call's record goes with it.
void discard(t_backgroundtask *r)
{
    // Normally the completion frees the record, but a dropped request never reaches it.
    if (is_method_call(r))
        backgroundtask_method_caller_free(reinterpret_cast<method_call *>(r->object));
    sysmem_freeptr(r);
}

void backgroundtask_completerequest(t_backgroundtask *r)
{
    // The state goes from 1 when queued to 2 while the task runs, and to 0 before the completion
    // is called.
    r->state = 2;
    t_eventcontext *ec = eventcontext_begin(EVENTCONTEXT_CLASS_BACKGROUNDTASK, 0, 0, r->object);
    call(r->task, r);
    r->state = 0;
    bool mainthread = r->flags & BACKGROUNDTASK_FLAG_MAINTHREAD;
    if (!mainthread)
        call(r->completion, r);
    if (ec)
        eventcontext_end();
    module_state &s = state();
    std::unique_lock lock(s.mutex);
    // The request leaves running only after a worker-side completion has returned, so a join
    // covers that completion too. With the main-thread flag a join covers only the task.
    s.running.remove(r);
    if (mainthread) {
        {
            // Done while the outer lock is still held, so that a thread which no longer finds the
            // request in running can already find it in completions. finish_object relies on this
            // after a join or cancel.
            std::lock_guard done(s.completion_mutex);
            s.completions.push_back(r);
        }
        lock.unlock();
        qelem_set(s.completion_qelem);
    } else {
        lock.unlock();
        sysmem_freeptr(r);
    }
}

void *backgroundtask_threadproc(void *)
{
    systhread_set_name("backgroundtask");
    module_state &s = state();
    // Looked at between tasks only: a task that has begun runs to its end, and requests still
    // waiting are left for backgroundtask_terminate.
    while (!s.exiting.load()) {
        std::unique_lock lock(s.mutex);
        if (s.count <= 0) {
            lock.unlock();
            systhread_sleep(kPollMs);
            continue;
        }
        t_backgroundtask *r = s.waiting.front();
        s.waiting.pop_front();
        s.running.push_back(r);
        --s.count;
        lock.unlock();
        backgroundtask_completerequest(r);
    }
    return nullptr;
}

// Runs the finished requests that match (all when match is null), in
// finishing order, on the main thread.
template <class Match>
void run_completions(Match match)
{
    module_state &s = state();
    // The search starts afresh each round, because the lock is released for the call and the list
    // may have changed by then.
    for (;;) {
        t_backgroundtask *r = nullptr;
        {
            std::lock_guard lock(s.completion_mutex);
            auto it = std::find_if(s.completions.begin(), s.completions.end(), match);
            if (it == s.completions.end())
                return;
            r = *it;
            // Taken off the list before the call, so that a completion which purges or joins its
            // own object does not run itself a second time.
            s.completions.erase(it);
        }
        call(r->completion, r);
        sysmem_freeptr(r);
    }
}

void backgroundtask_mainthreadcompletion_qfn(void *)
{
    run_completions([](const t_backgroundtask *) { return true; });
}

void start()
{
    module_state &s = state();
    // Made before the workers start, since a worker sets it as soon as a main-thread request
    // finishes.
    s.completion_qelem = qelem_new(nullptr, fn_cast<method>(backgroundtask_mainthreadcompletion_qfn));
    s.initialised.store(true);
    for (t_systhread &t : s.threads) {
        long err = systhread_create(fn_cast<method>(backgroundtask_threadproc), nullptr, 0, 0, 0, &t);
        if (err) {
            t = nullptr;
            error("backgroundtask thread could not be created: %ld", err);
        }
    }
}

// For a method call the request's object is the record, so the targets inside it are compared as
// well: a request whose completion goes to the object belongs to it even if the task's target is
// another.
bool belongs_to(const t_backgroundtask *r, const t_object *o)
{
    if (r->object == o)
        return true;
    if (!is_method_call(r))
        return false;
    auto *m = reinterpret_cast<const method_call *>(r->object);
    return m && (m->target == o || m->ctarget == o);
}

// A snapshot: requests may finish and be freed once the lock is released. Callers should pass the
// pointers only to cancel or join, which look them up in the lists before any use.
std::vector<t_backgroundtask *> backgroundtask_object_requestlist(t_object *o)
{
    module_state &s = state();
    std::vector<t_backgroundtask *> found;
    std::lock_guard lock(s.mutex);
    for (const auto *list : {&s.waiting, &s.running})
        for (t_backgroundtask *r : *list)
            if (belongs_to(r, o))
                found.push_back(r);
    return found;
}

// The completions of the object's finished requests, before it goes.
void finish_object(t_object *o)
{
    // On other threads nothing is run here; the completions stay listed for the qelem.
    if (systhread_ismainthread())
        run_completions([o](const t_backgroundtask *r) { return belongs_to(r, o); });
}

// Sends one message of a method call.
void send(t_object *target, t_symbol *selector, long argc, t_atom *argv)
{
    if (!target)
        return;
    // Without a selector the atoms supply it: "set 5" sends set with the argument 5, while "1 2 3"
    // sends list with all three.
    if (!selector) {
        if (argc > 0 && argv[0].a_type == ATOM_SYMBOL) {
            selector = argv[0].a_w.w_sym;
            ++argv;
            --argc;
        } else {
            selector = gensym("list");
        }
    }
    if (!object_class(target)) {
        object_warn(nullptr, "method %s called on invalid object", selector->s_name);
        return;
    }
    messlist *m = typedmess_lookup(target, selector, 0);
    if (!m)
        return;
    int type = m->m_type[0];
    // These methods take the selector and the whole atom array, so they are called directly; the
    // other types go through typedmess_fun with the looked-up entry.
    if (type == ATOM_VARARGS || (type >= 65 && type <= 68)) {
        fn_cast<void *(*)(t_object *, t_symbol *, long, t_atom *)>(m->m_fun)(target, selector, argc, argv);
        return;
    }
    // Methods of these two types are not called from here, and no warning is posted.
    if (type == ATOM_PRIVATE || type == ATOM_VARARGS_RESULT)
        return;
    typedmess_fun(target, m, selector, static_cast<short>(argc), argv);
}

void backgroundtask_method_caller_task(method_call *m, void *, t_backgroundtask *)
{
    send(m->target, m->selector, m->argc, m->argv);
}

void backgroundtask_method_caller_complete(method_call *m, void *, t_backgroundtask *)
{
    send(m->ctarget, m->cselector, m->cargc, m->cargv);
    // The last use of the record. A request that is dropped unrun has it freed by discard instead,
    // so one of the two must happen, never both.
    backgroundtask_method_caller_free(m);
}

// The message is sent later on another thread, when the caller's array may be gone. Only the atoms
// are copied; what they point to is shared.
t_atom *copy_atoms(long argc, const t_atom *argv)
{
    if (argc <= 0 || !argv)
        return nullptr;
    auto *copy = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(sizeof(t_atom) * argc)));
    if (copy)
        std::memcpy(copy, argv, sizeof(t_atom) * static_cast<size_t>(argc));
    return copy;
}

} // namespace

extern "C" {

t_zov_err backgroundtask_execute(t_object *object, void *args, method task, method completion,
                                 t_backgroundtask **request, long flags)
{
    module_state &s = state();
    std::call_once(s_start_once, start);
    auto *r = static_cast<t_backgroundtask *>(sysmem_newptrclear(sizeof(t_backgroundtask)));
    if (!r)
        return ERR_FAILED;
    r->flags = flags;
    r->state = 1;
    r->object = object;
    r->args = args;
    r->task = task;
    r->completion = completion;
    // Handed out before queueing, because a worker may run and free the request as soon as the
    // lock is released.
    if (request)
        *request = r;
    std::lock_guard lock(s.mutex);
    // Checked under the lock that backgroundtask_terminate takes to empty the list after setting
    // the flag. A request is therefore either refused here or queued in time to be discarded
    // there.
    if (s.exiting.load()) {
        sysmem_freeptr(r);
        if (request)
            *request = nullptr;
        return ERR_FAILED;
    }
    s.waiting.push_back(r);
    ++s.count;
    return ERR_NONE;
}

t_zov_err backgroundtask_execute_method(t_object *target, t_symbol *selector, long argc, t_atom *argv,
                                        t_object *completiontarget, t_symbol *completionselector,
                                        long completionargc, t_atom *completionargv, t_backgroundtask **request,
                                        long flags)
{
    auto *m = static_cast<method_call *>(sysmem_newptrclear(sizeof(method_call)));
    if (!m)
        return ERR_FAILED;
    // The counts are those of the copies made: none without atoms.
    t_atom *atoms = copy_atoms(argc, argv);
    t_atom *completionatoms = copy_atoms(completionargc, completionargv);
    *m = {target,           selector, atoms ? argc : 0, atoms, completiontarget,
          completionselector, completionatoms ? completionargc : 0, completionatoms};
    t_zov_err err = backgroundtask_execute(reinterpret_cast<t_object *>(m), nullptr,
                                           fn_cast<method>(backgroundtask_method_caller_task),
                                           fn_cast<method>(backgroundtask_method_caller_complete), request, flags);
    // A refused request was freed on its own, so the record and its atoms are still to be freed
    // here.
    if (err != ERR_NONE)
        backgroundtask_method_caller_free(m);
    return err;
}

// Returns 0 when the request was dropped before running, with neither task nor completion called,
// and 1 when it was no longer waiting. A task must not cancel or join itself, since it stays in
// running until it returns.
short backgroundtask_cancel(t_backgroundtask *request)
{
    module_state &s = state();
    if (!s.initialised.load() || !request)
        return 0;
    {
        std::lock_guard lock(s.mutex);
        if (auto it = std::find(s.waiting.begin(), s.waiting.end(), request); it != s.waiting.end()) {
            s.waiting.erase(it);
            --s.count;
            discard(request);
            return 0;
        }
    }
    // Too late to drop it: this waits until the worker has finished with the request. A
    // main-thread completion may still be to come.
    for (;;) {
        {
            std::lock_guard lock(s.mutex);
            if (!contains(s.running, request))
                return 1;
        }
        systhread_sleep(kPollMs);
    }
}

t_zov_err backgroundtask_join(t_backgroundtask *request)
{
    module_state &s = state();
    if (!s.initialised.load())
        return ERR_NONE;
    // A request found in neither list at the first look is unknown or already finished, which
    // gives ERR_FAILED; one that leaves them during the wait gives ERR_NONE.
    for (bool first = true;; first = false) {
        {
            std::lock_guard lock(s.mutex);
            if (!contains(s.waiting, request) && !contains(s.running, request))
                return first ? ERR_FAILED : ERR_NONE;
        }
        systhread_sleep(kPollMs);
    }
}

void backgroundtask_join_object(t_object *object)
{
    if (!state().initialised.load())
        return;
    // Requests queued after this list was taken are not waited for.
    for (t_backgroundtask *r : backgroundtask_object_requestlist(object))
        backgroundtask_join(r);
    finish_object(object);
}

void backgroundtask_purge_object(t_object *object)
{
    if (!state().initialised.load())
        return;
    // Waiting requests are dropped and running ones waited for; on the main thread their pending
    // completions are then run rather than lost.
    for (t_backgroundtask *r : backgroundtask_object_requestlist(object))
        backgroundtask_cancel(r);
    finish_object(object);
}

void backgroundtask_terminate(void)
{
    module_state &s = state();
    if (!s.initialised.load() || s.exiting.exchange(true))
        return;
    // The workers are joined before the list is emptied, so none of them can still take a request
    // from it.
    for (t_systhread &t : s.threads) {
        if (t)
            systhread_join(t, nullptr);
        t = nullptr;
    }
    std::lock_guard lock(s.mutex);
    for (t_backgroundtask *r : s.waiting)
        discard(r);
    s.waiting.clear();
    s.count = 0;
}

}
