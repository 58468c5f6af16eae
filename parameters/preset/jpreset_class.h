// The parts of the preset box class, each added by the file that owns it.
#pragma once

#include "parameters/preset/jpreset_box.h"

namespace zov_preset {

void add_messages(t_class *c);
void add_attributes(t_class *c);
void add_mouse(t_class *c);

}
