// The calendar stream's data: the activity calendar's events grouped under
// eleven date ranges, each event under the first (most recent) range that
// yields it. A nobox object that follows the calendar's "modified".
#pragma once

#include "zov/object.h"

struct t_datedevent;

extern "C" {

// Registers "calendarstream_datamodel" (nobox).
ZOV_API void calendarstream_datamodel_initclass(void);
// A model of the calendar bound to "##calhack##" for the owner box; null
// without a calendar.
ZOV_API t_object *calendarstream_datamodel_new(t_object *owner);
// Regroups the calendar's events.
ZOV_API void calendarstream_datamodel_update(t_object *model);
// The event at the index of a range, or null.
ZOV_API t_datedevent *calendarstream_datamodel_event(t_object *model, t_symbol *range, long index);

}
