// The side bars' makers of other libraries: the inspector controller and the
// search side bar (the search's weak stand-ins answer "nothing made", so the
// drawer stays as it was).
#pragma once

#include "ui/sidebars/gui/sidebarsearch.h"
#include "zov/types.h"

extern "C" {

/** The inspector controller opened for the view, or null. */
ZOV_API t_object *inspectorcontroller_open(t_object *view, long flags, long indrawer);

}
