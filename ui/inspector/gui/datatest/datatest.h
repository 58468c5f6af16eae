// Two box classes that drive data grids from a patcher: "jdatatest", a
// five-column grid with sections, check boxes, a painted column and
// per-row editors, and "fcb", a growable grid of numbers driven by messages.
#pragma once

#include "zov/jbox.h"
#include "zov/jdataview.h"

extern "C" {

// Registers "jdatatest", then "fcb" (once each).
ZOV_API void jdatatest_initclass(void);
ZOV_API void fcb_initclass(void);

}

namespace zov_datatest {

// The state every "jdatatest" shares (check states, the values of rows one
// and three, the sort record, row 2's editable toggle) back to its start.
void jdatatest_reset();

// The grid's common box steps: made from the box dictionary with the box
// flags, its first inlet its own; attached as a box listener of its patcher.
t_jbox *box_make(t_class *c, long flags, long argc, t_atom *argv);
void box_listen(t_jbox *b, bool on);

// The grid of a "jdatatest" or an "fcb" box, for tests; null for any other.
t_jdataview *datatest_grid(t_object *box);

}
