// The file database's configuration: the "zov.db.json" files of the
// "interfaces" folders, read at the start of every update into the filter
// and exclusion tables the crawl reads, internal-object rows and tags; and
// the package a path belongs to.
#pragma once

#include "zov/dictionary.h"
#include "zov/types.h"

extern "C" {

// The configuration pass; only while no update thread runs and the index
// can be written.
void zovdb_config(void);
void zovdb_config_free(void);
// Replaces the export compiler's object rows with the entries of its
// dictionary (none: only removes them); bound to "zovdb_addpexoobjects" and
// "##zovdb_addpexoobjects##" for the compiler's package.
ZOV_API void zovdb_addpexoobjects(t_dictionary *objects);
// After each configuration pass, on the main thread: the compiler's objects
// when its build server says it is ready ("##pexobuildserver_ready##", a
// function asked with 0) and "##pexo_refdict##" holds its dictionary.
ZOV_API void zovdb_acquirepexoobjects(void);
// Stores a filter ("ignore", "include") for files of a kind ("folder" or
// "*": the folder itself) in a folder path.
ZOV_API void zovdb_filter(t_symbol *filter, t_symbol *path, t_symbol *kind);
// 0, or -1 when the folder is to be ignored; kinds: a new copy of the
// folder's own kind rules (the caller frees it), or null.
long zovdb_getfiltered_kinds(t_symbol *folder, t_dictionary **kinds, short *include);
// Non-zero when the base name is in the exclusion table.
long zovdb_excluded(const char *basename);
// Writes the package the path belongs to (512 bytes) and answers 1, else 0.
long zovdb_path2package(const char *path, short pathid, char *package);
// The folder of every installed package as string objects (slash style, no
// final "/"), or null when there are none; the caller frees the list.
struct linklist *zovdb_config_initpackagepaths(void);
// Runs of white space become one space, single quotes are doubled, the end
// is trimmed; a new text the caller frees with sysmem_freeptr.
char *zovdb_collapsejsonstring(const char *text);

}
