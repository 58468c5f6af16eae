// The engine object, class "dsp", bound to the symbol "dsp": starts and
// stops audio and carries the engine's settings as attributes.
#pragma once

#include "zov/types.h"

// Makes the class and the one bound instance (z_sysinit).
void dspobject_init();
t_object *dspobject_get();
// The driver the object names: 0 ALSA, 1 JACK, 2 offline.
long dspobject_driver();
