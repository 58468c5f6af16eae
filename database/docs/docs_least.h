// The documentation's paths and answers where the file database does not run,
// and the database's completion notice to the search side bar.
#pragma once

#include "zov/types.h"
#include "zov/refpage.h"
#include "zov/zovcache.h"

extern "C" {

/** A database update completed: the search server follows it. */
ZOV_API void zovdb_notifysidebarsearchserver_updatecomplete(void);

}
