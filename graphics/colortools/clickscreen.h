// The click screen ("clickscreen"): a transparent box over a label that
// hands its mouse events to a listener, which makes comments clickable.
#pragma once

#include "zov/jbox.h"

typedef struct _clickscreen {
    t_jbox box;
    t_object *listener; // attribute "listener"; null ignores the mouse
} t_clickscreen;

extern "C" {

ZOV_API void clickscreen_initclass(void);

}
