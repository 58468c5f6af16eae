// The crawl of the file database: the update and worker threads, the walk
// of one folder with its change test, the insertion of one file, and the
// small entry points that keep the index current between updates.
#pragma once

#include "database/index/zovdb.h"
#include "zov/dictionary.h"

#include <string>

// The folder's conformed path (slash form, as _path holds it) without a
// final separator; false when the path id names no folder.
bool zovdb_conformed_folder(short path, std::string &out);

// One file to insert; row_id is filled in.
struct zovdb_insert_record {
    const char *filename;
    short path;
    uint32_t type;
    const char *folderpath; // conformed, slash form
    const char *package;    // "" for none
    t_symbol *kind;         // the request's kind, or null
    t_dictionary *kindrules;
    short include;
    t_symbol *project;
    t_atom_long row_id;
    char single;
    t_database *index; // held by the caller, or null
};

extern "C" {

void zovdb_update_do(void *arg);
void zovdb_worker_thread(void);
long zovdb_addfolder_thread(void);
long zovdb_addfolder_do(const zovdb_folder_request *request, const char *signature);
long zovdb_insertfile(zovdb_insert_record *record);
long zovdb_addfile(const char *pathname, t_atom_long *id);
long zovdb_removefile(const char *pathname);
void *zovdb_addfolder(short path);
void zovdb_removefolder(short path);
char *zovdb_pathname_conform(const char *pathname, char *out);
long zovdb_escape_singlequotes(const char *text, char **out);
char *zovdb_user_tags_get(const char *name, const char *filename, const char *kind, const char *package,
                          const char *project);

}

// The main-thread step of the update (the package path build): run by
// the main thread's low-priority queue while the update thread waits.
// Replaceable for tests.
void zovdb_crawl_set_pathbuild(void (*build)(void));
