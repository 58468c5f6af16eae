// The picture of the inlet and outlet boxes, given to their classes when the
// toolkit's library is linked.
#pragma once

#include "zov/class.h"

// Adds "paint" to the class "inlet" or "outlet".
ZOV_API void jinoutlet_register_gui(t_class *c);
