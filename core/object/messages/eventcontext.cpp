// Event contexts: a static pool of records claimed without a lock, the heap
// beyond it, and each thread's current record in thread-local storage.
#include "core/object/messages/eventcontext.h"

#include "zov/sysmem.h"

#include <atomic>
#include <iterator>

extern "C" {
t_eventcontext g_eventcontextpool[256];
}

ZOV_LOCAL_TLS constinit thread_local t_eventcontext *t_eventcontext_current = nullptr;
std::atomic<uint32_t> g_eventcontext_counter{0};

namespace {

// Main thread only: begun and ended by the kernel's start-up.
t_eventcontext *s_startup_context = nullptr;

t_eventcontext *current()
{
    return t_eventcontext_current;
}

void make_current(t_eventcontext *ec)
{
    t_eventcontext_current = ec;
}

bool in_pool(const t_eventcontext *ec)
{
    return ec >= g_eventcontextpool && ec < g_eventcontextpool + std::size(g_eventcontextpool);
}

bool on_stack(const t_eventcontext *rec)
{
    for (const t_eventcontext *ec = current(); ec; ec = ec->ec_previous)
        if (ec == rec)
            return true;
    return false;
}

std::atomic_ref<int32_t> inuse_of(t_eventcontext &ec)
{
    return std::atomic_ref<int32_t>(ec.ec_inuse);
}

// The plain load skips taken records without writing their cache lines;
// only the compare-and-swap decides.
t_eventcontext *take_record()
{
    for (t_eventcontext &rec : g_eventcontextpool) {
        auto inuse = inuse_of(rec);
        if (inuse.load(std::memory_order_relaxed) != 0)
            continue;
        int32_t expected = 0;
        if (inuse.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
            return &rec;
    }
    return static_cast<t_eventcontext *>(sysmem_newptrclear(sizeof(t_eventcontext)));
}

} // namespace

void eventcontext_end_imp(t_eventcontext *ec)
{
    if (!ec) {
        make_current(nullptr);
        return;
    }
    make_current(ec->ec_previous);
    // Only the thread that claimed a pool record gives it back, so a
    // release store does what a compare-and-swap from 1 would.
    if (in_pool(ec)) {
        inuse_of(*ec).store(0, std::memory_order_release);
    } else if (ec->ec_inuse != kEventContextInFrame) {
        sysmem_freeptr(ec);
    }
}

long eventcontext_insideclass(t_atom_long evclass)
{
    for (t_eventcontext *ec = current(); ec; ec = ec->ec_previous)
        if (ec->ec_class == evclass)
            return 1;
    return 0;
}

// Records on the calling thread's own stack survive: the application may
// have begun its early start-up context before the kernel starts.
void eventcontext_startup()
{
    for (t_eventcontext &rec : g_eventcontextpool) {
        if (on_stack(&rec))
            continue;
        rec = t_eventcontext{};
        inuse_of(rec).store(0, std::memory_order_release);
    }
    s_startup_context = eventcontext_begin(EVENTCONTEXT_CLASS_STARTUP, EVENTCONTEXT_VARIANT_NONE, 0, nullptr);
}

long eventcontext_startup_end()
{
    t_eventcontext *ec = s_startup_context;
    if (!ec || current() != ec)
        return 0;
    s_startup_context = nullptr;
    eventcontext_end_imp(ec);
    return 1;
}

extern "C" {

t_eventcontext *eventcontext_begin(t_atom_long evclass, t_atom_long variant, t_atom_long flags, t_object *object)
{
    t_eventcontext *ec = take_record();
    if (!ec)
        return nullptr;
    ec->ec_class = evclass;
    ec->ec_variant = variant;
    ec->ec_flags = flags;
    ec->ec_object = object;
    ec->ec_id = static_cast<t_atom_long>(g_eventcontext_counter.fetch_add(1, std::memory_order_relaxed) + 1);
    ec->ec_previous = current();
    make_current(ec);
    return ec;
}

void eventcontext_end(void)
{
    eventcontext_end_imp(current());
}

void eventcontext_end_checked(void)
{
    eventcontext_end_imp(current());
}

t_eventcontext *eventcontext_get(void)
{
    return current();
}

t_eventcontext *eventcontext_set(t_eventcontext *ec)
{
    t_eventcontext *previous = current();
    make_current(ec);
    return previous;
}

void evnum_incr(void)
{
}

}
