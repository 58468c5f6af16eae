// The `ostra.motion` box: a touch device's motion readings, as the server
// relays them (device number, device name, values), out of its outlet as
// the reading's name, the values and the device name, on the scheduler.
#pragma once

#include "zov/class.h"

// Makes and registers the class, once; answers it.
t_class *ostra_motion_initclass();
