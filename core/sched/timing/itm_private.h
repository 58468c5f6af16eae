// Transports and event clocks: the records shared by the transport, its
// clock sources, its event lists and the time values.
#pragma once

#include "zov/class.h"
#include "zov/clock.h"
#include "zov/eventcontext.h"
#include "zov/itm.h"
#include "zov/sysmem.h"

#include <map>
#include <vector>

// A position-sorted list of event clocks linked through the clocks
// themselves, so installing allocates nothing.
struct itm_eventlist {
    t_itmclock *head;
    t_itmclock *tail;
};

struct _itmclock {
    t_object ob;
    double position;
    method task;   // task(owner, 0, timeobj)
    method second; // kept, never called
    t_object *owner;
    long permanent;
    long quantum;
    t_symbol *listname; // the named list it was installed in, null for the default
    t_itm *transport;   // null when not installed
    t_object *timeobj;
    long started;
    t_itmclock *prev;
    t_itmclock *next;
    itm_eventlist *list; // the list holding it
};

// The plug-sync record: 128 bytes through which outside code reads the
// global transport's musical position.
struct itm_plugsync {
    t_atom_long reserved0;
    t_atom_long zeroed[2];
    double quarters;
    t_atom_long beatsperbar;
    t_atom_long beatunit;
    float quarterperbeat;
    float unused;
    t_atom_long beat;
    t_atom_long bar;
    double remainder;
    double samplesperquarter;
    t_atom_long state;
    t_atom_long flags;
    void (*update)(void *record);
    t_itm *transport;
    double tempo;
};
static_assert(sizeof(itm_plugsync) == 128, "the plug-sync record is 128 bytes");

struct _itm {
    t_object ob;
    t_symbol *name;
    itm_eventlist oneshot;
    itm_eventlist perm;
    std::vector<t_itm *> *samename; // shared by the transports of this name
    t_object *scheduler;
    double reftime;
    double refpos;
    double curevent; // position of the event being run, 0 when none
    t_clock *oneshotclock;
    t_clock *permclock;
    long state;
    long eventspertick;
    t_itmclock *lastperm;
    char debug;
    double internaltempo;
    double ticksperms;
    double mspertick;
    long beatsperbar;
    long beatunit;
    std::map<t_symbol *, itm_eventlist *> *namedlists;
    itm_eventlist *current;
    char listchanged;
    char seekflag;
    itm_plugsync *plugsync;
    long refcount;
    double permtarget; // -1 when the permanent clock is not armed
    t_itm_clocksource *source;
    t_symbol *sourcename;
    double baroffset;
    char resetbarcount;
    double tempoattr;
    char timesigchanged;
    double permwindowend;
    t_eventcontext *ec;
    // Armings of the one-shot clock asked for while its tick runs are
    // folded into one at the tick's end.
    char inoneshottick;
    char oneshotarm;
};

extern t_itm_clocksource *s_itm_internal_source;

// The position rule: the running event's position inside one of the
// transport's events, else the source's reading.
double itm_position(t_itm *x);
// The same with the scheduler's time already read.
double itm_position_at(t_itm *x, double now);
// The built-in source's position: extrapolated while running.
double itm_internal_position(t_itm *x, double now);
// The scheduler's current time.
double itm_now(t_itm *x);
// The source's tempo, 120 when it reports 0 or less.
double itm_sourcetempo(t_itm *x);
// Ticks per ms and ms per tick from the source's tempo.
void itm_updaterates(t_itm *x);
bool itm_isinternal(t_itm *x);
// Inside one of the transport's events on the calling thread.
bool itm_inevent(t_itm *x);

// Clock sources.
void itm_clocksource_initclass();
void itm_clocksource_attach(t_itm *x, t_itm_clocksource *src);
void itm_clocksource_detach(t_itm *x, t_itm_clocksource *src);

// Event lists of a transport.
void itm_events_init(t_itm *x);
// Releases the events still installed and frees the lists and clocks.
void itm_events_free(t_itm *x);
// Re-arms both clocks after a tempo change or a seek while running.
void itm_repoke(t_itm *x);
// Moves the one-shot events for a seek from o to n.
void itm_seekevents(t_itm *x, double o, double n);
// Lets the permanent events follow a change of signature.
void itm_updatepermtimesignature(t_itm *x);
// The one-shot clock is unset (pause and stop).
void itm_stoponeshot(t_itm *x);
t_class *itmclock_class();
// Set by the time objects: lets one follow a change of signature.
extern void (*g_itm_timeobj_timesig)(t_object *timeobj);

// The keys of a table of names as a new array for the caller.
template <class Map>
void itm_namearray(const Map &table, long *count, t_symbol ***names)
{
    *count = static_cast<long>(table.size());
    *names = static_cast<t_symbol **>(sysmem_newptr(static_cast<t_ptr_size>(sizeof(t_symbol *) * (table.size() + 1))));
    long i = 0;
    if (*names)
        for (auto &entry : table)
            (*names)[i++] = entry.first;
}

// Bars, beats and units of a tick position under the transport's
// signature and, for positions, its bar offset.
void itm_bbu_fromticks(t_itm *x, double ticks, long *bars, long *beats, double *units, bool position);
