// "repler": the console's command line. Return hands the line to the box's
// clients ("repler_enter"); the first word names a target found through the
// box's own and the global target tables; shortcut buttons put a prefix in
// front of every following line.
#pragma once

#include "zov/types.h"

extern "C" {

// Registers the class ("box" name space) and reads the shared history once.
void repler_initclass(void);

}

struct repler_shortcuts;

// The box's buttons, for drawing and for the console's own checks; null for another object.
const repler_shortcuts *repler_getshortcuts(t_object *x);
