// The documentation browser's configurations ("docs", "pman", "file",
// "odoc"): page servers on fixed loopback ports bound to their receive
// names, window preferences, base addresses of the pages and the last
// address of each documentation section. Main thread.
#pragma once

#include "zov/types.h"

extern "C" {

// Registers "unibrowser" (which yields no window here), the box class
// "notifier" and the configurations' class, then makes the configurations,
// finds the base addresses and sets the last section addresses. Once.
ZOV_API void unibrowser_initclass(void);
ZOV_API void unibrowser_getbasepaths(void);
ZOV_API void unibrowser_initlastsectionurls(void);
// Asks for a browser of that configuration; none is made.
ZOV_API void unibrowser_newbrowser(t_object *owner, t_symbol *config);
// The section's last address, or the output untouched.
ZOV_API void unibrowser_section_getlasturl(t_symbol *section, t_symbol **url);
// A configuration's page-server port and base address (0 and null for
// none).
ZOV_API long unibrowser_config_port(t_symbol *config);
ZOV_API const char *unibrowser_config_basepath(t_symbol *config);
// Frees the configurations and their page servers (tests).
ZOV_API void unibrowser_reset(void);

}
