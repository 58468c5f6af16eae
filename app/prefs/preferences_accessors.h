// The preferences that act on other modules when they are written: they
// clamp their values and forward them to the scheduler, the drawing layer,
// the log or attributes of the application object.
#pragma once

#include "zov/types.h"

extern "C" {

// The getter and setter of a preference with side effects; false (both
// null) for a preference that only stores its value.
bool preferences_accessors_find(const char *key, method *getter, method *setter);
// The starting value of a preference whose accessors keep it, from the
// catalogue's default text.
void preferences_accessors_seed(const char *key, const char *type, const char *deflt);
// The notifier of "overdrive": the scheduler follows the switch, and the
// menu command is enabled while no lock holds overdrive.
void preferences_preempt(t_object *attr, signed char value);
// The notifier of "colortitlebar": every window is refreshed from the
// low-priority queue.
void preferences_colortitlebar(t_object *attr, signed char value);
// The crash-recovery choice stored last ("Ask" at first).
t_symbol *preferences_crashrecovery_choice(void);
// The log menu's index for a log level (0 "Default" outside 0..6), and
// the level for an index.
long preferences_loglevel_index(long level);
long preferences_loglevel_of_index(long index);

}
