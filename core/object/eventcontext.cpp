// Event contexts: a static pool of records claimed without a lock, the heap
// beyond it, and each thread's current record under a thread-local key.
#include "core/object/eventcontext.h"

#include "zov/sysmem.h"
#include "zov/systhread.h"

#include <atomic>
#include <mutex>

extern "C" {
// Shared by all threads. A record is free while its ec_inuse is 0, so static zeroing leaves the
// whole pool free.
t_eventcontext g_eventcontextpool[256];
}

namespace {

t_systhread_key s_eventcontext_key = 0;
std::once_flag s_key_once;
std::atomic<uint32_t> s_event_counter{0};

t_systhread_key context_key()
{
    // Threads may race to the first use; call_once makes them all share one key.
    std::call_once(s_key_once, [] { systhread_key_create(&s_eventcontext_key, nullptr); });
    return s_eventcontext_key;
}

t_eventcontext *current()
{
    return static_cast<t_eventcontext *>(systhread_getspecific(context_key()));
}

// Tells how a record must be given back: pool slots are unmarked, heap records freed.
bool in_pool(const t_eventcontext *ec)
{
    return ec >= g_eventcontextpool && ec < g_eventcontextpool + std::size(g_eventcontextpool);
}

t_eventcontext *take_record()
{
    for (t_eventcontext &rec : g_eventcontextpool) {
        int32_t expected = 0;
        // Acquire pairs with the release in eventcontext_end_imp, so the last owner's accesses are
        // over before the slot is refilled.
        if (std::atomic_ref<int32_t>(rec.ec_inuse).compare_exchange_strong(expected, 1, std::memory_order_acquire))
            return &rec;
    }
    return static_cast<t_eventcontext *>(sysmem_newptrclear(sizeof(t_eventcontext)));
}

} // namespace

void eventcontext_end_imp(t_eventcontext *ec)
{
    if (!ec) {
        systhread_setspecific(context_key(), nullptr);
        return;
    }
    // Must come before the release: once ec_inuse is 0, another thread may claim the slot and
    // overwrite ec_previous.
    systhread_setspecific(context_key(), ec->ec_previous);
    if (in_pool(ec)) {
        int32_t expected = 1;
        std::atomic_ref<int32_t>(ec->ec_inuse).compare_exchange_strong(expected, 0, std::memory_order_release);
    } else {
        sysmem_freeptr(ec);
    }
}

long eventcontext_insideclass(t_atom_long evclass)
{
    // Outer contexts count too: with class 5 begun inside class 1, asking for 1 gives 1.
    for (t_eventcontext *ec = current(); ec; ec = ec->ec_previous)
        if (ec->ec_class == evclass)
            return 1;
    return 0;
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
    // Ids start at 1 and wrap in 32 bits: 4294967295 is followed by 0.
    ec->ec_id = static_cast<t_atom_long>(s_event_counter.fetch_add(1, std::memory_order_relaxed) + 1);
    // Read before the key changes, or the record would link to itself.
    ec->ec_previous = current();
    systhread_setspecific(context_key(), ec);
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

// Swaps the current record without linking or releasing either one.
t_eventcontext *eventcontext_set(t_eventcontext *ec)
{
    t_eventcontext *previous = current();
    systhread_setspecific(context_key(), ec);
    return previous;
}

}
