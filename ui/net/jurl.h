// HTTP requests ("jurl") and local message connections ("ipcwrapper"):
// classes in the "nobox" name space, made by name with object_new and
// called directly.
#pragma once

extern "C" {

// Registers both classes once.
void jipcwrapper_initclass(void);
// The "ipcwrapper" half of it.
void ipcwrapper_initclass(void);

}
