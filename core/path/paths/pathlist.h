// The sub-folder walk and list entries, used by the search path's builders.
#pragma once

#include "core/path/paths/pathobject.h"

// Called for each sub-folder met by the walk; non-zero enters it.
using path_walk_action = long (*)(t_pathlink **list, t_pathobject *sub, short root, short parent);

long pathlink_append(t_pathlink **list, t_pathlink *entry, t_pathlink **existing);
long pathlink_add(t_pathlink **list, t_pathobject *sub, short root, short parent);
void path_eachdo(short path, path_walk_action action, t_pathlink **list, short root);
void path_getsubdirectories(t_pathobject *folder, path_walk_action action, t_pathlink **list, short root);
void path_remove(t_pathlink **list, short path, short children);
void path_removechildren(t_pathlink **list, short path, short recursive);
// The skip table of the walk, on while start-up builds the search list.
void path_skip_set(bool on, const char *const *names);
// Brings a search-list folder's entries up to date after it changed: a
// folder that is gone leaves with its descendants; new sub-folders join at
// the end and sub-folders that are gone leave.
void path_pathcache_notifyfolderchanged(void *unused, short path);
