// Least forms of the side bars' makers that come later: the inspector
// controller, the console's drawer view and the search side bar. Each
// answers "nothing made", so the drawer stays as it was.
#pragma once

#include "zov/types.h"

extern "C" {

/** The inspector controller opened for the view, or null. */
ZOV_API t_object *inspectorcontroller_open(t_object *view, long flags, long indrawer);
/** The console's view for a drawer, or null. */
ZOV_API t_object *zovwindowcontroller_drawer(t_object *view);
/** The search side bar's view, or null. */
ZOV_API t_object *sidebarsearch_create_and_make_view(void);
/** Gives the search field of the view the keyboard focus. */
ZOV_API void sidebarsearch_focussearchbox(t_object *view);

}
