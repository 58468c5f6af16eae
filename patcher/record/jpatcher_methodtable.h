// The patcher's message table: each module adds its messages to a staging
// class, and the table registers them on the patcher class in its fixed
// order, whatever order the modules ran in.
#pragma once

#include "zov/class.h"

#include <initializer_list>
#include <vector>

// A module's share of the table: adds its messages to the class it is given.
using jpatcher_methods_init = void (*)(t_class *c);

// Runs the modules' inits on a staging class, then registers on c what they
// added, in the table's order (a listed selector nobody added is skipped).
// Every method from "imbed" on, the class-registration hooks' included,
// carries "undocumented" 1; "editobject" is labelled "Open". The hooks run
// here, after the table. A staged selector the table does not list is a
// programming error: it is registered after the listed ones and reported.
void jpatcher_methodtable_register(t_class *c, std::initializer_list<jpatcher_methods_init> inits);

// The table's selectors in registration order.
const std::vector<const char *> &jpatcher_methodtable_order();

// The staged selectors that the registration on c found outside the table.
std::vector<t_symbol *> jpatcher_methodtable_unlisted(t_class *c);
