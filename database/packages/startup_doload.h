// Running start-up folders: message files, patchers and external objects,
// in folder order, subfolders where they stand.
#pragma once

#include "database/packages/packages_paths.h"
#include "zov/types.h"

extern "C" {

// Runs every file of the folder tree, each timed in the log as
// "startup_load_one"; a subfolder named "disabled" is passed over.
ZOV_API void startup_doload(short path);

}

// Runs one file by its type: message and patcher files as start-up files,
// external bundles as classes. Other types are left alone.
void startup_doload_file(const char *name, short path, uint32_t type, bool timed);
// As startup_doload, leaving out the top-level file named skip (may be null).
void startup_doload_skipping(short path, const char *skip);
