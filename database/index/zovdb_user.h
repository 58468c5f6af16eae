// The user database's records: the patchers the user added to the search
// path by themselves, the tags the user gave files (kept across rebuilds),
// and the external bundles whose signature check passed. Writers do
// nothing unless this copy holds the user database's write lock.
#pragma once

#include "zov/atomarray.h"
#include "zov/types.h"

extern "C" {

void zovdb_user_singleton_add(const char *pathname);
void zovdb_user_singleton_remove(const char *pathname);
long zovdb_user_singleton_exists(const char *pathname);
// A new array of path symbols, or null when there are none.
t_atomarray *zovdb_user_singleton_getall(void);
long zovdb_user_singleton_import(t_atomarray *paths);
void zovdb_user_singleton_drop(void);
// Deletes the singletons the search path covers anyway.
void zovdb_user_singleton_purge(void);
void userdb_reset_validatedexterns(void);
void userdb_external_bundleload_markaschecked(short path, const char *filename);
long userdb_external_bundleload_alreadychecked(short path, const char *filename);

// Tags the files (dictionaries with "filename" and "path"), replacing their
// tags; *out gets a new copy of the tag text (sysmem_freeptr) when asked.
long zovdb_user_tags_set(t_atomarray *files, const char *tags, char **out);
// Mode 0 replaces, 1 adds, 2 removes.
long zovdb_user_tags_doset(t_object *tags, const char *filename, const char *folder, long mode);
long zovdb_user_tags_apply(t_object *tags, const char *name, const char *filename, const char *path,
                           const char *kind, const char *package, const char *project);

}
