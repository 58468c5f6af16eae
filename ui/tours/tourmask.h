// The boxes a tour stop holds: masks ("tourmask") that cut holes into the
// overlay over a box or a toolbar entry, and buttons ("tourbutton") that
// move through the tour.
#pragma once

#include "zov/jbox.h"

typedef struct _tourmask {
    t_jbox box;
    t_symbol *command;
    char clickenabled;
} t_tourmask;

typedef struct _tourbutton {
    t_jbox box;
    t_symbol *identifier;
    char unlockedclick;
} t_tourbutton;

void tourmask_initclasses(void);
