// Classes whose whole set-up waits until one of their names is first looked
// up. The names stand in their name space's table as stubs from the moment
// the set-up would have run, so listing, counting and searching names
// answer as if the classes were registered; a lookup that meets a stub runs
// the set-up once, which registers the classes in the stubs' places (the
// table's order stays the one an eager set-up gives), and answers the class.
#pragma once

#include "zov/class.h"

#include <cstddef>
#include <cstdint>

struct hashtab;

struct class_stub_name {
    const char *name_space; // "box" or "nobox"
    const char *name;
};

// Enters the names as stubs of one set-up, in the order it registers them.
// With the debug log on the set-up runs at once (its "registering class"
// lines keep their place); a set-up run later logs no registration.
void class_setup_waits(void (*setup)(), const class_stub_name *names, size_t count);

// A stub's value in a name space's table is tagged in its low bit.
inline bool class_stub_is(const void *value)
{
    return (reinterpret_cast<uintptr_t>(value) & 1) != 0;
}

// Runs the set-up of the stub value and answers what the table holds for
// the name then; null while the set-up runs on this thread (the class is
// not registered yet) or when it registered no class of that name.
t_class *class_stub_resolve(hashtab *table, t_symbol *name, void *value);

// Whether the name stands as a stub in its name space: its class's set-up
// waits, and looking it up would run it.
bool class_setup_waiting(t_symbol *name_space, t_symbol *name);

// Whether a waiting set-up is running on this thread.
bool class_stub_setup_running();

// Runs every set-up still waiting with a name in the name space's table, in
// the order they were entered: for readers of the table's values.
void class_stubs_setup_all(hashtab *table);
