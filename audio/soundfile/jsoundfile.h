// The "nobox" class "jsoundfile": one sound file opened for reading. Its
// messages take native arguments and are reached only by direct calls.
#pragma once

extern "C" {

// Registers the class; later calls do nothing.
void jsoundfile_initclass(void);

}
