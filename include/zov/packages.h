/* The installed packages, as bundles may ask for them. */
#ifndef ZOV_PACKAGES_H
#define ZOV_PACKAGES_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* The path id of the installed package of that name, or 0 when none is. */
ZOV_API short packages_getpackagepath(const char *name);
/* The running system's version, as packages name the one they need; any
   address may be null. */
ZOV_API void sysinfo_getosversion(long *major, long *minor, long *patch);

ZOV_EXTERN_C_END

#endif
