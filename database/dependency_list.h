// The least form of a patcher's dependency list: its declared files that
// can be found and the files of the abstractions in its tree, each with its
// size, date and the patchers that use it; written into a collective.
#pragma once

#include "zov/types.h"

#include <cstdint>
#include <vector>

enum { DEPENDENCY_FLAG_EXPLICIT = 1, DEPENDENCY_FLAG_FROMONLYFOLDER = 2 };

struct t_dependency {
    t_symbol *name;
    uint32_t type;
    long flags;
    short path;
    uint64_t modtime; // seconds since 1 January 1904
    uint64_t size;
    std::vector<t_symbol *> sources; // the names of the patchers using it
};

struct t_dependencylist {
    t_object *patcher;
    std::vector<t_dependency> entries;
};

// Gathered at once; freed with dependencylist_free.
t_dependencylist *dependencylist_new(t_object *patcher);
void dependencylist_free(t_dependencylist *list);
// Gathered again from the patcher.
void dependencylist_refresh(t_dependencylist *list);
long dependencylist_getsize(t_dependencylist *list);
// The entry, or null outside the list.
t_dependency *dependencylist_getindex(t_dependencylist *list, long index);
// The patcher's own file and every entry's file written into the
// collective being written: 0, or -1 when a file could not be added.
long dependencylist_buildcollective(t_dependencylist *list, t_object *collective, long flags);
