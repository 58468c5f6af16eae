// Least forms of the documentation database's paths and answers, until the
// database itself lands: there is no database.
#pragma once

#include "zov/types.h"
#include "zov/refpage.h"
#include "zov/zovcache.h"

extern "C" {

/** A database update completed: the search server follows it. */
ZOV_API void zovdb_notifysidebarsearchserver_updatecomplete(void);

}
