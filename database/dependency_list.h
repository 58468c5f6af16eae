// A patcher's dependency list: its declared files, the externals of its
// boxes, what its objects report through their file usage, the
// sub-patchers they embed or name (followed into their contents), folders
// and packages. The nobox classes "dependencylist" and "dependency" carry
// it; the patcher editor calls the functions directly. Main thread only.
#pragma once

#include "zov/atomarray.h"
#include "zov/object.h"
#include "zov/types.h"

#include <cstdint>
#include <vector>

enum {
    DEPENDENCY_FLAG_EXPLICIT = 0x0001,       // in the top patcher's own list
    DEPENDENCY_FLAG_FROMONLYFOLDER = 0x0002, // reached only as a file of a dependency folder
    DEPENDENCY_FLAG_USAGE1 = 0x0004,         // a file-usage report carried flag 1
    DEPENDENCY_FLAG_PACKAGE = 0x0010,        // a package ('pkg@')
    DEPENDENCY_FLAG_FOLDER = 0x0020,         // a folder reported by "addfolder"
    DEPENDENCY_FLAG_USAGE4 = 0x0040,         // a file-usage report carried flag 4
    DEPENDENCY_FLAG_FOLDEROPTION = 0x1000,   // "addfolder" with its option set
    DEPENDENCY_FLAG_COVERED = 0x8000         // inside a dependency folder: dropped
};

struct t_dependency {
    t_object ob;
    t_symbol *name;
    uint32_t type;          // 'fold' a folder, 'pkg@' a package, 0 not found
    t_atomarray *sources;   // symbols: who brought the entry in, each once
    long flags;
    short path;             // the folder holding it (a folder's parent), 0 not found
    long modtime;           // seconds since 1 January 1904, 0 unread or a folder
    long size;
    t_symbol *classname;    // an external's class name when it differs from its file's
};

struct t_dependencylist {
    t_object ob;
    t_object *patcher;
    std::vector<t_dependency *> *entries; // owned, in discovery order
    t_symbol *source;                     // source of what is being added
    long foldermode;                      // adding a dependency folder's content
    std::vector<t_dependency *> *previous; // the last build's, during a refresh
};

extern "C" {

void dependencylist_initclass(void);
void dependency_initclass(void);

// Made and built at once; freed with object_free (or dependencylist_free).
t_dependencylist *dependencylist_new(t_object *patcher);
void dependencylist_free(t_dependencylist *list);
void dependencylist_refresh(t_dependencylist *list);
long dependencylist_getsize(t_dependencylist *list);
t_dependency *dependencylist_getindex(t_dependencylist *list, long index);
// Entries a collective takes with those exclusion flags (8 packages, 1
// factory externals): the count of those not left out and not folders
// with a path.
long dependencylist_getfilteredsize(t_dependencylist *list, long flags);
long dependencylist_isexcludedfromcollective(t_dependency *entry, long flags);
// The patcher's text into the collective, then (flag 2) the low-priority
// mark. 0.
long dependencylist_buildcollective(t_dependencylist *list, t_object *collective, long flags);
t_dependency *dependencylist_addpackagedependency(t_dependencylist *list, t_symbol *name, t_symbol *source);

}
