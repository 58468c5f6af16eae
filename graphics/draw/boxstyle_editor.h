// The drawing library's registration hook of the class "style": loads the
// style library for the editor. Programs that leave the drawing library out
// have no such hook (the application takes it weak).
#pragma once

#include "zov/class.h"

extern "C" {

void boxstyle_register_editor(t_class *c);

}
