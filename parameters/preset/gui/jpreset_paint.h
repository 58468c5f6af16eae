// The preset box's painting, added to its class when the toolkit is in.
#pragma once

#include "zov/class.h"

void jpreset_register_gui(t_class *c);
