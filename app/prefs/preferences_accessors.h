// The preferences that act on other modules when they are written: they
// clamp their values and forward them to the scheduler, the drawing layer,
// the log or attributes of the application object.
#pragma once

#include "zov/types.h"

#include <cstddef>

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

// The values the accessors keep, by preference name: the getter answers
// the empty symbol while none is kept.
t_zov_err preferences_stored_get(t_object *x, t_object *attr, long *ac, t_atom **av);
void preferences_stored_put(t_object *attr, const t_atom &value);
const t_atom *preferences_stored_find(t_symbol *name);
// One atom into the getter's array, allocated when the caller has none.
t_zov_err preferences_answer(long *ac, t_atom **av, const t_atom &value);
// The accessors of the preferences that reach services: the graphics
// engine, the plug-in scan, syntax colouring and the script host's and
// export compiler's paths; false (both null) for any other key.
bool preferences_services_find(const char *key, method *getter, method *setter);

// A preference's getter and setter, found by name in a table of them.
struct preferences_accessor {
    const char *key;
    t_zov_err (*get)(t_object *x, t_object *attr, long *ac, t_atom **av);
    t_zov_err (*set)(t_object *x, t_object *attr, long ac, t_atom *av);
};
bool preferences_accessor_lookup(const preferences_accessor *rows, size_t count, const char *key, method *getter,
                                 method *setter);
