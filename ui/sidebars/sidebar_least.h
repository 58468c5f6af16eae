// Least forms of the side bars' makers that come later: the inspector
// controller and the console's drawer view. Each
// answers "nothing made", so the drawer stays as it was.
#pragma once

#include "ui/sidebars/gui/sidebarsearch.h"
#include "zov/types.h"

extern "C" {

/** The inspector controller opened for the view, or null. */
ZOV_API t_object *inspectorcontroller_open(t_object *view, long flags, long indrawer);
/** The console's view for a drawer, or null. */
ZOV_API t_object *zovwindowcontroller_drawer(t_object *view);

}
