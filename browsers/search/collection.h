// File collections: named file lists, stored searches and containers of
// other collections, their dictionary and file forms, the places they are
// looked up in and the manager that announces their changes.
#pragma once

#include "zov/atomarray.h"
#include "zov/browsersearch.h"
#include "zov/dictionary.h"
#include "zov/linklist.h"

#include <string>
#include <vector>

enum e_collection_type {
    COLLECTION_TYPE_UNKNOWN = 0,
    COLLECTION_TYPE_CONTAINER = 1,
    COLLECTION_TYPE_FILELIST = 2,
    COLLECTION_TYPE_UNNAMED = 3,
    COLLECTION_TYPE_QUERY = 4
};

// Places searched, in this order.
enum e_collection_place {
    COLLECTION_PLACE_USER = 1,
    COLLECTION_PLACE_FACTORY = 2,
    COLLECTION_PLACE_PACKAGES = 4
};

extern "C" {

// None for a missing or empty name.
t_object *collection_new(t_symbol *name, long type, long count, t_atom *atoms);
// None without "name" or "contents".
t_object *collection_fromdictionary(t_dictionary *d);
long collection_write(t_object *collection, short folder);
t_object *collectionlist_fromdictionary(t_dictionary *d);
// file none: the name's own file in the folder (0: the user's folder).
t_object *collection_getnamedinvol(const char *filename, short folder, t_symbol *name);
t_atomarray *collection_getatomarrayforvol(const char *filename, short folder);
long collection_getnamesinvol(const char *filename, short folder, long *count, t_symbol ***names);
long collection_getall(t_atomarray **collections, long flags);
t_object *collection_findnamed(t_symbol *name, long flags);
// Keys: the member file names, each with the value 1.
long collection_maketestdictionary(t_object *collection, t_dictionary **test);
// The manager bound to "##collectionmanager##".
t_object *collection_manager(void);

}

t_symbol *collection_getname(t_object *collection);
long collection_gettype(t_object *collection);
// The members as a new atom array (nested collections as dictionaries).
t_atomarray *collection_getcontents(t_object *collection);
// The collection's dictionary form (new).
t_dictionary *collection_todictionary(t_object *collection);
// A plain file name: no "/", not "." or "..", not empty.
bool collection_name_is_valid(const char *name);
// The user's collections folder (0 when missing), made when asked.
short collection_userfolder(bool make);
// The factory list file's folder, 0 when missing.
short collection_factoryfolder(void);
// The packages' "collections" folders with their package folders' names.
std::vector<std::pair<std::string, short>> collection_packagefolders(void);
extern const char *const k_collection_factoryfile;
