// Running start-up folders: message files, patchers and external objects,
// in folder order, subfolders where they stand.
#pragma once

#include "zov/types.h"

struct linklist;

extern "C" {

// Runs every file of the folder tree, each timed in the log as
// "startup_load_one"; a subfolder named "disabled" is passed over.
ZOV_API void startup_doload(short path);
// The package folders of that sub-folder name: none are installed here.
ZOV_API struct linklist *packages_createsubpathlist_ext(const char *name, short base, struct linklist **records);

}

// Runs one file by its type: message and patcher files as start-up files,
// external bundles as classes. Other types are left alone.
void startup_doload_file(const char *name, short path, uint32_t type, bool timed);
// As startup_doload, leaving out the top-level file named skip (may be null).
void startup_doload_skipping(short path, const char *skip);
