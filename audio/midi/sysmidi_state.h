// The manager's state, shared by its files: the instance, the drivers, the
// four port lists and the packet queue.
#pragma once

#include "audio/midi/midi_ring.h"
#include "audio/midi/sysmidi.h"

#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace zov_sysmidi {

using portlist = std::vector<t_midiportinfo *>;

struct manager {
    t_object ob;
    std::vector<t_sysmididriver *> *drivers;
    portlist *lists[4];      // inputs, outputs, missing inputs, missing outputs
    linklist *views[2];      // "getinports", "getoutports": refer to the records
    midi_ring *queue;
    short portsopened;
};

enum { INPUTS = 0, OUTPUTS = 1, MISSING_INPUTS = 2, MISSING_OUTPUTS = 3 };

inline int list_of(long input)
{
    return input ? INPUTS : OUTPUTS;
}

inline int missing_of(long input)
{
    return input ? MISSING_INPUTS : MISSING_OUTPUTS;
}

manager *instance();
// Drivers that answer "listdevices" list their devices when first needed,
// not at "setup": every lookup, port creation and "openports" asks first.
extern std::atomic<bool> g_listing_pending;
void list_pending();
inline void ensure_listed()
{
    if (g_listing_pending.load(std::memory_order_acquire))
        list_pending();
}
// Guards the four lists; the records themselves are not locked.
std::shared_mutex &lists_lock();
// Re-reads the lists into the linklists the setup window walks.
void refresh_views();
// The first visible port of the list matching, under the read lock.
template <class F> t_midiportinfo *find_visible(long input, F &&match)
{
    ensure_listed();
    manager *m = instance();
    if (!m)
        return nullptr;
    std::shared_lock guard(lists_lock());
    for (t_midiportinfo *p : *m->lists[list_of(input)])
        if (!p->deleted && match(p))
            return p;
    return nullptr;
}
// Frees one port record.
void free_port(t_midiportinfo *p);
// Nulls the port of the waiting packets that name it (clock-queue mutex).
void queue_forget_port(t_midiportinfo *p);
void queue_free(manager *m);

// The drivers' side (sysmidi_drivers.cpp).
void free_drivers(manager *m);
bool has_method(t_object *o, const char *name);
t_sysmididriver *driver_named(t_symbol *name);
// Sends "setup", lists the driver and reads its preference file.
void add_driver(t_sysmididriver *d);
// Sends "openports" to every driver once.
void open_all();
// The mapped-output count.
extern long g_mapped_outputs;

}
