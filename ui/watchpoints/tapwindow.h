// The Watchpoints window: a locked patcher holding one "tapviewer" box,
// whose grid shows one "tapdisplay" row per watchpoint; the one
// "tapcontroller" keeps the window's place and column widths.
#pragma once

#include "zov/class.h"
#include "zov/jbox.h"
#include "zov/jdataview.h"
#include "zov/linklist.h"
#include "zov/wiretap.h"

#include <string>

// A row: the watchpoint it shows (not owned), its viewer and the title of
// the watchpoint's patcher when the row was made.
struct t_tapdisplay {
    t_object ob;
    t_wiretap *tap;
    t_object *viewer;
    t_symbol *title;
};

struct t_tapviewer {
    t_jbox box;
    t_jdataview *dv;
    t_jrgba brgba, frgba, frgba2;
    double rowheight;
    t_linklist *rows; // owns its rows
};

namespace tapwindow {

// The watchpoint of a row of the grid.
inline t_wiretap *tap_of(t_rowref rr)
{
    return rr ? static_cast<t_tapdisplay *>(rr)->tap : nullptr;
}

void tapdisplay_initclass();
// A row of the viewer for the watchpoint, registered and attached to it.
t_tapdisplay *tapdisplay_new(t_wiretap *tap, t_tapviewer *viewer);
void tapviewer_initclass();
// The viewer's cell answers and its row actions, added to its class.
void tapviewer_addcellmethods(t_class *c);
void tapviewer_addactionmethods(t_class *c);
// The viewer made last, or null.
t_tapviewer *current_viewer();
void tapcontroller_initclass();

// The open window's patcher and viewer box, or null.
t_object *window_patcher();
t_object *window_viewer();
// The rectangle the next window opens at.
t_rect default_rect();

// The action menu's index of the flags, and the flags of an index (-1 past the menu).
long action_index(long flags);
long action_flags(long index);
// The history cell: the atoms before the newest, at most three, newest first.
std::string history_cell_text(const t_history *h);

}
