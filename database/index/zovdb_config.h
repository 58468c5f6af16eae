// The file database's configuration: the filter and exclusion tables read
// by the crawl, and the package a path belongs to.
#pragma once

#include "zov/dictionary.h"
#include "zov/types.h"

extern "C" {

// Reads the configuration folders into the tables (least form: none yet).
void zovdb_config(void);
void zovdb_config_free(void);
// 0, or -1 when the folder is to be ignored; kinds: a new copy of the
// folder's own kind rules (the caller frees it), or null.
long zovdb_getfiltered_kinds(t_symbol *folder, t_dictionary **kinds, short *include);
// Non-zero when the base name is in the exclusion table.
long zovdb_excluded(const char *basename);
// The package that the conformed path lies in, or null.
t_symbol *zovdb_path2package(const char *path);

}
