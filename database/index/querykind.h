// The database's queries by kind, least form: a query made with its kind's
// name that finds nothing until the file database lands.
#pragma once

#include "zov/types.h"

extern "C" {

/** Registers "querykind" in "nobox" once. */
ZOV_API void querykind_initclass(void);

}
