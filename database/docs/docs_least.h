// Least forms of the documentation database's paths and answers, until the
// database itself lands: there is no database.
#pragma once

#include "zov/types.h"
#include "zov/zovcache.h"

extern "C" {

/** The database file's path: the empty symbol. */
ZOV_API t_symbol *zovdb_getpath(void);
/** A database update completed: the search server follows it. */
ZOV_API void zovdb_notifysidebarsearchserver_updatecomplete(void);
/** 1 for an export-compiler class name ("pexo_" first); its short name without the prefix when asked. */
ZOV_API long object_classname_ispexo(t_symbol *name_space, t_symbol *classname, t_symbol **shortname);

}
