// The file a patcher was loaded from.
#pragma once

#include "zov/class.h"
#include "zov/types.h"

extern "C" {

// Sets the patcher's folder, name and file name and tells its listeners
// "filepath" and "title".
ZOV_API void jpatcher_filename(t_object *patcher, t_symbol *name, short path);
// Makes ".json" a patcher suffix through the application object.
ZOV_API void jpatcher_registerfileformats(void);

}

void jpatcher_filemethods_init(t_class *c);
