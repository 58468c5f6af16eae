// The "nobox" class "jed": the text editor a text document opens, made with
// the document as its client. This form shows nothing: it keeps the text,
// the file and the window state its client sets, and answers its client's
// questions from them.
#pragma once

#include "zov/types.h"

extern "C" {

// Registers the class; later calls do nothing.
void jed_initclass(void);

// The line the last "selectline" asked for, 0 before any.
long jed_selectedline(t_object *editor);

}
