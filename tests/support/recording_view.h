// A patcher view for tests: linked with jpatcher_linkview, it records every
// message the patcher sends it and carries the view attributes the patcher
// reads (visible, locked, presentation, window ownership, owner, selected
// boxes and cords, the visible canvas rectangle, the zoom and the
// interaction switches hit testing reads), and answers the visible canvas
// rectangle, logging the scrolls and box edits asked of it.
#pragma once

#include "zov/types.h"

#include <string>
#include <vector>

namespace zov_test {

struct recording_patcherview {
    t_object ob;
    void *obex;
    t_object *patcher; // while linked
    std::vector<std::string> *log; // "selector words...", one per message
    t_atom_long visible;
    t_atom_long locked;
    t_atom_long presentation;
    t_atom_long viewownswindow;
    t_atom_long inhibitosboundsconstraints;
    t_object *owner;
    t_object *frame;                    // answer to "getframecomponent_nosearch"
    t_object *rootview;                 // answer to "rootpatcherview"; null: the view itself
    std::vector<t_object *> *selection; // "selectedboxes"
    std::vector<t_object *> *lines;     // "selectedlines"
    double canvas[4];                   // "visiblecanvasrect": x, y, width, height
    double zoomfactor;                  // 1 when linked
    t_atom_long unlockedinteraction;
    t_atom_long autolockunselected;
};

// A view linked to the patcher. free_view unlinks it first when it is still
// linked: free views before their patcher.
recording_patcherview *link_view(t_object *patcher);
void unlink_view(recording_patcherview *v);
void free_view(recording_patcherview *v);

// Selects the boxes through the view's "selectedboxes" attribute, so the
// patcher hears "attr_modified" as from a real view.
void select_boxes(recording_patcherview *v, const std::vector<t_object *> &boxes);
// The view tells its patcher (its clients) msg, as a view reports drags.
void view_tell(recording_patcherview *v, const char *msg);

// The log entries that begin with the prefix, in order.
std::vector<std::string> log_with(const recording_patcherview *v, const std::string &prefix);

// Sets the count of visible views that the redraw spooler reads.
void set_visible_views(t_object *patcher, int n);

}
