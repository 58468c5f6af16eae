// What the preference, temporary and search-path modules share inside the
// path system.
#pragma once

#include "zov/path.h"

struct t_pathobject;

// Sets the temporary folder up on the first call of the run (emptying it
// when no other instance holds a lock in it) and takes this instance's lock
// file; 0 with the folder's record, or the creation's failure.
extern "C" short pathobject_tempfolder(t_pathobject *out);

// True while the search-path preference file is being run.
extern "C" short path_searchprefs_reading(void);
