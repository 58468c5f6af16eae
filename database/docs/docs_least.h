// Least forms of the documentation database's paths and answers, until the
// database itself lands: there is no database and no file cache.
#pragma once

#include "zov/types.h"

extern "C" {

/** The folder of the file cache: 0, the default search path. */
ZOV_API short zovcache_getpath(void);

}
