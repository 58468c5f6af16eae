// The snapshots side bar's record and the helpers its object and its
// commands share.
#pragma once

#include "zov/object.h"

#include <cstdint>

struct t_snapshotwindow {
    t_object ob;
    t_object *patcher;     // owned
    t_object *patcherview; // attached
    t_object *listbox;     // attached
    t_object *host;
    t_object *holder;
    t_object *observed; // attached: the host's tab view whose selection is followed
    t_object *app;      // attached
    t_object *snapshots; // attached
    char dragging;
};

// Show the top patcher's snapshots while nothing is selected.
extern char s_snapshotwindow_showpatchersnapshots;

namespace snapshotwindow {

/** The list box's selected snapshot row, -1 without one. */
long selected_row(t_snapshotwindow *x);
/** There are a snapshot object, a list box and a selected row. */
bool row_enabled(t_snapshotwindow *x);
/** The object is a patcher. */
bool is_patcher(t_object *o);
/** The editing controller of the observed view's patcher, or null. */
t_object *observed_controller(t_snapshotwindow *x);
/** The snapshot object follows the observed view's selection. */
void check_selection(t_snapshotwindow *x);
/** Sends a message with one long atom, the row. */
void send_row(t_object *o, const char *message, long row);
/** The delete command, also the list box's Delete key. */
long delete_selected(t_snapshotwindow *x);
/** Adds the commands of the side bar's toolbar and menus to the class. */
void add_commands(t_class *c);

inline long raw_long(void *v)
{
    return static_cast<long>(reinterpret_cast<intptr_t>(v));
}

inline void *raw_arg(long v)
{
    return reinterpret_cast<void *>(static_cast<intptr_t>(v));
}

}
