// The dictionary editor's registration hook of the "dict" class (run by the
// application's class hooks at start-up): "edit", "dblclick", "wclose" and
// the text editor's callbacks.
#pragma once

#include "zov/class.h"

extern "C" {

void dictobj_register_editor(t_class *c);

}
