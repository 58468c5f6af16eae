// The support information: made once with the build's identity, completed
// with the engine's settings before it is copied or handed out.
#pragma once

#include "zov/types.h"

extern "C" {

// Makes "#zov:supportinfo" when nothing of that class is bound there yet.
void zov_supportinfo_make(void);
// "copysupportinfotoclipboard": the completed dictionary as JSON text on
// the clipboard; nothing without the dictionary or when writing fails.
void zov_copysupportinfotoclipboard(t_object *x);
// "getsupportinfo": the object bound to the name gets "dictionary" with the
// completed dictionary's registered name.
void zov_getsupportinfo(t_object *x, t_symbol *name);

}
