// The documentation browser's bridge, bound to "unibrowser_communicator":
// the methods the page servers call by name. Main thread, except the HTML
// of a reference document, which the crawl threads ask for too.
#pragma once

#include "zov/dictionary.h"
#include "zov/types.h"

extern "C" {

// Registers the class and binds its one instance, in the editing targets.
ZOV_API void unibrowser_communicator_initclass(void);
ZOV_API void unibrowser_communicator_shutdown(void);
// A new dictionary with "html" for a reference, vignette or tutorial
// document, or null. Any thread.
ZOV_API t_dictionary *unibrowser_communicator_dohtmlforxmldoc(const char *docname);

}
