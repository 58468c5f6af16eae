// Event contexts.
#pragma once

#include "core/object/instances/local_tls.h"
#include "zov/eventcontext.h"

#include <atomic>
#include <cstdint>

extern "C" {

// The pool behind the records; beyond it records come from the heap.
extern t_eventcontext g_eventcontextpool[256];

}

// Each thread's current record, and the last event number handed out.
extern ZOV_LOCAL_TLS constinit thread_local t_eventcontext *t_eventcontext_current;
extern std::atomic<uint32_t> g_eventcontext_counter;

// The in-use mark of a record in its opener's own frame: ended like any
// other, never given back to the pool or freed.
constexpr int32_t kEventContextInFrame = 2;

// Opens REC, a record in the caller's frame, as eventcontext_begin opens a
// pooled one: the hot event paths (every clock firing) claim no record.
inline void eventcontext_open(t_eventcontext *rec, t_atom_long evclass, t_object *object)
{
    rec->ec_class = evclass;
    rec->ec_variant = 0;
    rec->ec_flags = 0;
    rec->ec_object = object;
    rec->ec_id = static_cast<t_atom_long>(g_eventcontext_counter.fetch_add(1, std::memory_order_relaxed) + 1);
    rec->ec_previous = t_eventcontext_current;
    rec->ec_inuse = kEventContextInFrame;
    t_eventcontext_current = rec;
}

// Closes REC: its previous record becomes current again, even when the
// event ended REC itself.
inline void eventcontext_close(t_eventcontext *rec)
{
    t_eventcontext_current = rec->ec_previous;
}

// The common end of a record: the thread's current record becomes its
// previous one (null for a null record) and the record is returned.
void eventcontext_end_imp(t_eventcontext *ec);
// 1 when a record of the calling thread's stack has the class, else 0.
long eventcontext_insideclass(t_atom_long evclass);
// Clears the object from every record of the calling thread's stack that
// names it; freeobject calls it once the object's ports are gone.
inline void eventcontext_clearobject(t_object *x)
{
    t_eventcontext *ec = t_eventcontext_current;
    // Most objects are freed outside any event: one load and one branch.
    if (!ec || !x) [[likely]]
        return;
    for (; ec; ec = ec->ec_previous)
        if (ec->ec_object == x)
            ec->ec_object = nullptr;
}

// Start-up: clears the pool and begins the start-up context (class 1) on
// the calling thread. Only before any other thread holds a context.
void eventcontext_startup();
// Ends the start-up context when it is the calling thread's current one;
// 1 when it did, else 0.
long eventcontext_startup_end();
