// The message table of the application object, by group (app/object only).
#pragma once

#include "zov/class.h"
#include "zov/types.h"

// Adds every message of the class's own table with its argument types and
// "undocumented" mark.
void zov_addmessages(t_class *c);

// One message: its name, its method and up to seven argument-type codes
// (a zero ends them).
struct zov_message_row {
    const char *name;
    method fn;
    short types[7];
};

// Adds the rows in order; "undocumented" as the mark tables of the class say.
void zov_addrows(t_class *c, const zov_message_row *rows, size_t count);

// The messages the preferences add, the group that forwards configuration,
// and those that the kernel's other modules answer.
void zov_addconfigmessages(t_class *c);
void zov_addsettingsmessages(t_class *c);
