// The path cache: an index of every entry of a set of folders by lower-cased
// name and by lower-cased base name, kept current by a watcher per folder.
// One serves the search path; collectives and projects make their own.
#pragma once

#include "zov/path.h"

struct t_pathcache_fast;
struct t_cache_file_entry;

using pathcache_folderchanged_fn = void (*)(void *userdata, short path);

extern "C" {

void pathcache_fast_init(void);
t_pathcache_fast *pathcache_fast_new(long slots);
void pathcache_fast_free(t_pathcache_fast *x);
void pathcache_fast_setfolderchangedcallback(t_pathcache_fast *x, pathcache_folderchanged_fn fn, void *userdata);
short pathcache_fast_addfolder(t_pathcache_fast *x, short path);
void pathcache_fast_removefolder(t_pathcache_fast *x, short path);
// folder is the folder entry the file joins, or null for a single file.
t_cache_file_entry *pathcache_fast_addfileinfolder(t_pathcache_fast *x, void *folder, const char *name, short path,
                                                   uint32_t type, t_fileref *ref);
short pathcache_fast_addfile(t_pathcache_fast *x, const char *name, short path, uint32_t type);
short pathcache_fast_removefileinfolder(t_pathcache_fast *x, const char *lowername, short path);
// name: in, the name asked for; out, the name found (2,048 bytes).
short pathcache_fast_locatefile(t_pathcache_fast *x, char *name, short *outpath, uint32_t *outtype,
                                const uint32_t *types, short numtypes);
short pathcache_fast_locate_entry(t_pathcache_fast *x, char *name, short *outpath, uint32_t *outtype,
                                  const uint32_t *types, short numtypes, t_cache_file_entry **entry);
long pathcache_fast_containsfolder(t_pathcache_fast *x, short path);
// 0 and a new text (freed with sysmem_freeptr); -1 for a folder not cached
// or without entries.
short pathcache_fast_getfoldersignature(t_pathcache_fast *x, short path, char **signature);
// A new list (not owning its items) of the cached folders' path ids.
t_object *pathcache_fast_getpaths(t_pathcache_fast *x);
void pathcache_fast_dump(t_pathcache_fast *x);

}

// The counts of folders, file entries and base names (for tests).
void pathcache_fast_counts(t_pathcache_fast *x, long *folders, long *names, long *bases);
