// The layout a box read while no view shows its patcher waits for: its
// fixed width and line counts, kept until its first layout takes them.
#pragma once

#include "zov/jbox.h"

// The numbers a waiting layout takes.
struct jbox_waiting_layout {
    t_atom_long fixwidth;
    t_atom_long linecount;
    t_atom_long presentation_linecount;
};

// Keeps the numbers for the box's first layout.
void jbox_layout_wait(t_jbox *b, const jbox_waiting_layout &layout);
// Whether a layout waits, and its numbers into *out; leaves it waiting.
bool jbox_layout_waiting(t_object *box, jbox_waiting_layout *out);
// Whether a layout waited, and its numbers into *out; none waits after.
bool jbox_layout_take(t_object *box, jbox_waiting_layout *out);
