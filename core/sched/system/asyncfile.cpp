// Asynchronous file I/O: a fixed ring of 4,096 request slots served in
// order by the "asyncfile" thread. A slot takes a new request only once it
// is free again (state 0), and a waiting caller follows the slot's count of
// served requests, so neither a full ring nor a reused slot can hand it
// another request's completion.
#include "zov/asyncfile.h"

#include "core/object/messages/dispatch.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/quittask.h"
#include "zov/sysmem.h"
#include "zov/systhread.h"

#include <atomic>
#include <mutex>

namespace {

constexpr int kSlots = 4096;
// The idle thread and waiting callers both sleep this long between looks, so a waited request can
// return a few milliseconds after its I/O is done.
constexpr long kPollMs = 5;

// enqueue moves a slot from free to queued and the thread from queued to serving, both under the
// mutex. The way back to free is taken without it, which is why the state is atomic.
enum { SLOT_FREE = 0, SLOT_QUEUED = 1, SLOT_SERVING = 2 };

// The request is borrowed, not copied: whoever queues it must keep it alive until it has been
// served.
struct ring_slot {
    std::atomic<int> state{SLOT_FREE};
    t_asyncfile_params *request = nullptr;
    std::atomic<uint64_t> served{0}; // requests this slot has finished
};

ring_slot s_slots[kSlots];
// The oldest queued slot. The tail is not stored but worked out as head plus count: head 4095 with
// 3 queued puts the next request in slot (4095 + 3) % 4096 = 2.
int s_head = 0;
// Requests queued but not yet taken; the one being served no longer counts.
std::atomic<int> s_count{0};
t_systhread_mutex s_asyncfile_critical = nullptr;
std::atomic<bool> s_initialised{false};
std::atomic<bool> s_exiting{false};
t_systhread s_thread = nullptr;
std::once_flag s_start_once;

bool is_memory(t_filehandle f)
{
    return f->f_memory != nullptr;
}

bool is_section(t_filehandle f)
{
    return f->f_flags & SYSFILE_SUBFILE;
}

// Runs on the asyncfile thread with the mutex released, so slow I/O does not block callers that
// queue. Answers are written back into the request itself.
void serve(t_asyncfile_params *r)
{
    // Kinds in this range work on an open file. A method request has a target instead and passes
    // without one.
    if (r->kind >= ASYNCFILE_READ && r->kind <= ASYNCFILE_SETEOF && (!r->file || !r->file->file)) {
        r->result = -1;
        return;
    }
    t_filehandle f = r->file ? r->file->file : nullptr;
    switch (r->kind) {
    case ASYNCFILE_READ: {
        // Memory streams and sections clamp the position into their range.
        sysfile_setpos(f, SYSFILE_FROMSTART, r->position);
        // The count goes in as the bytes wanted and comes back as the bytes moved, which is how a
        // short read shows in actual.
        t_ptr_uint count = r->requested;
        r->result = sysfile_read_possibly_unbuffered(f, &count, r->buffer, 0);
        r->actual = count;
        break;
    }
    case ASYNCFILE_WRITE: {
        if (is_memory(f)) {
            r->result = -1;
            r->actual = 0;
            break;
        }
        sysfile_setpos(f, SYSFILE_FROMSTART, r->position);
        t_ptr_uint count = r->requested;
        r->result = sysfile_write_possibly_unbuffered(f, &count, r->buffer, 0);
        r->actual = count;
        break;
    }
    case ASYNCFILE_CLOSE:
        // The record is gone whatever the close answers.
        r->result = sysfile_close(f);
        // Later requests on this holder now fail the check at the top with -1 instead of using a
        // closed record.
        r->file->file = nullptr;
        break;
    case ASYNCFILE_GETEOF:
        // Memory streams and sections carry their length in the record; other files are asked for
        // it. Either way the answer travels in position.
        if (is_memory(f) || is_section(f)) {
            r->position = static_cast<t_ptr_int>(f->f_length);
            r->result = 0;
        } else {
            t_ptr_uint length = 0;
            r->result = sysfile_geteof(f, &length);
            r->position = static_cast<t_ptr_int>(length);
        }
        break;
    case ASYNCFILE_SETEOF:
        r->result = sysfile_seteof(f, static_cast<t_ptr_uint>(r->position));
        break;
    case ASYNCFILE_METHOD:
        // The method receives the request as its argument, and any result is left for the method
        // to set.
        object_method(r->target, r->method, r);
        break;
    default:
        r->result = -1;
        break;
    }
}

void *asyncfile_threadproc(void *)
{
    systhread_set_name("asyncfile");
    for (;;) {
        // The count is read without the lock. Only this thread lowers it, so a count of one or
        // more still holds once the lock is taken.
        if (s_count.load() < 1) {
            systhread_sleep(kPollMs);
            continue;
        }
        systhread_mutex_lock(s_asyncfile_critical);
        int index = s_head;
        ring_slot &slot = s_slots[index];
        t_asyncfile_params *r = slot.request;
        // The count drops before the work is done, so the tail can come round to this slot: with
        // 4,095 more requests queued behind it, the next index is this one. The serving state
        // makes enqueue refuse it.
        slot.state.store(SLOT_SERVING);
        s_count.fetch_sub(1);
        s_head = (s_head + 1) % kSlots;
        systhread_mutex_unlock(s_asyncfile_critical);
        // Read before the callback, which may free a request that nobody waits for.
        bool stop = r && r->kind == ASYNCFILE_STOP;
        if (r && !stop)
            serve(r);
        if (r && r->callback)
            r->callback(r);
        // The request may be gone from here on (its waiter returns).
        slot.served.fetch_add(1);
        // Freed only after served was raised. In the other order a new request could take its
        // ticket before the raise, and its waiter would mistake this completion for its own.
        slot.state.store(SLOT_FREE);
        if (stop)
            return nullptr;
    }
}

void start()
{
    systhread_mutex_new(&s_asyncfile_critical, SYSTHREAD_MUTEX_NORMAL);
    s_head = 0;
    s_count.store(0);
    s_initialised.store(true);
    long err = systhread_create(fn_cast<method>(asyncfile_threadproc), nullptr, 0, 0, 0, &s_thread);
    if (err) {
        s_thread = nullptr;
        error("asyncfile thread could not be created: %ld", err);
    }
    quittask_install(fn_cast<method>(asyncfile_terminate), nullptr);
}

// ERR_NONE means only that the request was accepted; the outcome of the I/O is in its result
// field. A waiting request must not come from the asyncfile thread, which would then wait for
// itself.
t_zov_err enqueue(t_asyncfile_params *r)
{
    if (!r || !s_initialised.load())
        return ERR_FAILED;
    systhread_mutex_lock(s_asyncfile_critical);
    bool refused = (s_exiting.load() && r->kind != ASYNCFILE_STOP) || s_count.load() >= kSlots;
    int index = (s_head + s_count.load()) % kSlots;
    ring_slot &slot = s_slots[index];
    if (refused || slot.state.load() != SLOT_FREE) {
        systhread_mutex_unlock(s_asyncfile_critical);
        return ERR_FAILED;
    }
    uint64_t ticket = slot.served.load();
    slot.request = r;
    slot.state.store(SLOT_QUEUED);
    s_count.fetch_add(1);
    // The flag is read while the lock is held, because the thread may serve the request, and its
    // owner free it, as soon as the lock is released. The wait below looks only at the slot.
    bool wait = r->flags & ASYNCFILE_FLAG_WAIT;
    systhread_mutex_unlock(s_asyncfile_critical);
    if (wait)
        while (slot.served.load() == ticket)
            systhread_sleep(kPollMs);
    return ERR_NONE;
}

t_zov_err enqueue_as(t_asyncfile_params *r, int32_t kind)
{
    if (!r)
        return ERR_FAILED;
    r->kind = kind;
    return enqueue(r);
}

// A waiting request of a kind on the holder; false when refused.
bool request_and_wait(t_asyncfile *file, int32_t kind, t_asyncfile_params *r)
{
    // Callers pass a request from their own stack, so the wait flag is what keeps it alive until
    // it is served.
    r->file = file;
    r->kind = kind;
    r->flags = ASYNCFILE_FLAG_WAIT;
    return enqueue(r) == ERR_NONE;
}

} // namespace

extern "C" {

short asyncfile_create(const char *name, short path, long permission, uint32_t type, t_asyncfile **file, long flags)
{
    std::call_once(s_start_once, start);
    if (!file)
        return -1;
    auto *h = static_cast<t_asyncfile *>(sysmem_newptrclear(sizeof(t_asyncfile)));
    *file = h;
    if (!h)
        return -1;
    h->flags = static_cast<int32_t>(flags);
    h->permission = static_cast<int32_t>(permission);
    // The holder has already been handed out, with no file open in it. The caller still has to
    // release it with asyncfile_close, as after a failed open.
    if (!name)
        return -1;
    if (permission == PATH_WRITE_PERM || permission == PATH_RW_PERM)
        return path_createsysfile(name, path, type, &h->file);
    return path_opensysfile(name, path, &h->file, static_cast<short>(permission));
}

t_zov_err asyncfile_close(t_asyncfile *file)
{
    if (!file)
        return ERR_NONE;
    if (file->file) {
        // Requests are served in order, so this close comes after those already queued on the
        // file, and waiting for it keeps the holder alive for them.
        t_asyncfile_params r{};
        request_and_wait(file, ASYNCFILE_CLOSE, &r);
    }
    sysmem_freeptr(file);
    return ERR_NONE;
}

t_zov_err asyncfile_read(t_asyncfile_params *request)
{
    return enqueue_as(request, ASYNCFILE_READ);
}

t_zov_err asyncfile_write(t_asyncfile_params *request)
{
    return enqueue_as(request, ASYNCFILE_WRITE);
}

t_zov_err asyncfile_object_method(t_asyncfile_params *request)
{
    return enqueue_as(request, ASYNCFILE_METHOD);
}

t_zov_err asyncfile_makerequest(t_asyncfile_params *request)
{
    return enqueue(request);
}

t_zov_err asyncfile_geteof(t_asyncfile *file, t_ptr_int *length)
{
    t_asyncfile_params r{};
    // A refused request shows as length -1, not in the return value. A holder with no open file
    // gives length 0 and returns -1.
    if (!request_and_wait(file, ASYNCFILE_GETEOF, &r)) {
        if (length)
            *length = -1;
        return ERR_NONE;
    }
    if (length)
        *length = r.position;
    return r.result;
}

t_zov_err asyncfile_seteof(t_asyncfile *file, t_ptr_int length)
{
    t_asyncfile_params r{};
    r.position = length;
    if (!request_and_wait(file, ASYNCFILE_SETEOF, &r))
        return ERR_FAILED;
    return r.result;
}

t_asyncfile_params *asyncfile_params_new(void)
{
    return static_cast<t_asyncfile_params *>(sysmem_newptrclear(sizeof(t_asyncfile_params)));
}

void asyncfile_params_default(t_asyncfile_params *request)
{
    if (request)
        *request = t_asyncfile_params{};
}

void asyncfile_params_free(t_asyncfile_params *request)
{
    sysmem_freeptr(request);
}

asyncfile_cb asyncfile_callback_new(asyncfile_cb fn)
{
    return fn;
}

void asyncfile_callback_free(asyncfile_cb)
{
}

void asyncfile_terminate(void)
{
    // The exchange lets one caller do the shutdown. As enqueue checks the flag under its lock,
    // nothing can be queued behind the stop request, and everything ahead of it is still served.
    if (!s_initialised.load() || s_exiting.exchange(true))
        return;
    t_asyncfile_params stop{};
    stop.kind = ASYNCFILE_STOP;
    stop.flags = ASYNCFILE_FLAG_WAIT;
    // The mutex stays: a late caller is refused under it instead of
    // locking a destroyed one.
    if (enqueue(&stop) == ERR_NONE && s_thread)
        systhread_join(s_thread, nullptr);
    else if (s_thread)
        systhread_detach(s_thread);
    s_thread = nullptr;
}

}
