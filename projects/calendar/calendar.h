// The activity calendar: what the user did with lesson files, day by day,
// kept in "zovcalendar.json" in the preferences folder and rewritten after
// every new event. One calendar for the process, made at start-up.
#pragma once

#include "zov/object.h"
#include "zov/systime.h"

#include <cstdint>
#include <string>
#include <vector>

// One recorded event, owned by its day's list. The calendar stream reads
// these fields directly.
struct t_datedevent {
    int64_t time;         // seconds since 1904, universal time: the event's identity
    t_symbol *kind;       // "lesson", "completed_lesson" (others may come from the file)
    std::string pathname; // full path name of the file
    std::string name;     // the name shown to the user
    t_symbol *type;       // the file's type as a symbol
    t_symbol *filekind;   // kind name of the resolved file
};

// Bit values of calendar_search's flags.
enum : long {
    CALENDAR_SEARCH_OLDEST = 1,   // walk days oldest first
    CALENDAR_SEARCH_WANTKIND = 2, // go on past events until one of the given kind
};

extern "C" {

// Start-up: the class, its symbols and the calendar read from its file.
ZOV_API void calendar_init(void);
// Makes the calendar when the preferences folder can be had and reads the
// file; does nothing when one exists.
ZOV_API void calendar_open(void);
// The calendar, or null when there is none.
ZOV_API t_object *calendar_get(void);

// Records an event of now for the file; saves at once.
ZOV_API void calendar_addevent(const char *pathname, const char *name, t_symbol *type, t_symbol *kind);
// Rewrites the file when an event was added since the last save.
ZOV_API void calendar_autosave(void);

// The days of a range ("today", "yesterday", "2daysago" ... "7daysago",
// "last2weeks", "last30days"; any other name has none), in a block the
// caller frees with sysmem_freeptr; count 0 and no block for none.
ZOV_API void calendar_rangetodatetimes(t_object *calendar, t_symbol *range, long *count, t_datetime **dates);
ZOV_API long calendar_numitemsinrange(t_object *calendar, t_symbol *range);
// The n-th event of the range (from 0); *out is left alone when n is not
// below the range's count.
ZOV_API void calendar_getnthiteminrange(t_object *calendar, t_symbol *range, long n, t_datedevent **out);

// 0 no events, 1 events, 2 a completed lesson among them.
ZOV_API void calendarwindow_getdaystate(t_object *receiver, long year, long month, long day, long *state);
// The state of today.
ZOV_API long calendar_todayisspecial(void);

// The last use of a file (its name without folder) of that type: newest
// day first unless CALENDAR_SEARCH_OLDEST. With CALENDAR_SEARCH_WANTKIND
// the walk goes on until an event of *kind. *kind is null when nothing is
// found; date (when given) is cleared first.
ZOV_API void calendar_search(const char *filename, t_symbol *type, long flags, t_datetime *date, t_symbol **kind);

// The date key ("2021-03-09") of a local date.
ZOV_API t_symbol *calendar_datekey(long year, long month, long day);
// For tests: "now" fixed at these seconds (0: the system clock again), and
// the calendar forgotten so that the next calendar_open reads afresh.
ZOV_API void calendar_setnow(uint64_t seconds);
ZOV_API void calendar_close(void);
// The seconds the calendar takes as now.
ZOV_API uint64_t calendar_now(void);

}

// The events of a day in the order they were added (the calendar's own
// records); empty when none or when there is no calendar.
ZOV_API std::vector<t_datedevent *> calendar_dayevents(long year, long month, long day);
// Reopens the event's file as a recent item, by its type; nothing when its
// path no longer resolves.
ZOV_API void calendar_openevent(const t_datedevent *e);
