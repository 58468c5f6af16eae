// Quick record's entry points, without the toolkit: the application's
// global record messages call them.
#pragma once

#include "zov/types.h"

extern "C" {

ZOV_API void toolbarquickrecord_initclass(void);
// Starts a new recording, ending one that runs. 0.
ZOV_API long zov_startglobalrecord(void);
// Ends a running recording. 0.
ZOV_API long zov_stopglobalrecord(void);

}
