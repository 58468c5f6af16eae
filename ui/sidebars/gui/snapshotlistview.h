// The "snapshotlistview" box: the list of the snapshots side bar. It shows
// the snapshots of its reference object with a last row "New...", and passes
// the user's actions to its owner, the side bar, or to the snapshot object.
#pragma once

#include "zov/jbox.h"
#include "zov/jgraphics.h"
#include "zov/types.h"

class snapshotlistviewComponent;

struct t_snapshotlistview {
    t_jbox box;
    t_symbol *fontname;
    double scrollpos;
    t_object *refobject; // the snapshot object
    t_object *owner;     // the side bar
    t_atom_long rowtoedit;
    t_atom_long draggedrow;
    t_atom_long insertionindex;
    t_atom_long lastselectedrow;
    t_jrgba dummycolor;
    char focused;
    snapshotlistviewComponent *component; // the view's; null while not shown
};

extern "C" {

/** Registers the box class once ("snapshotlistview" in "box"). */
ZOV_API void snapshotlistview_initclass(void);

}
