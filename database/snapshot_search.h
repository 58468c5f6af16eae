// The search where the file index does not run (the development program
// has none): it knows the snapshot files of the snapshot folder.
#pragma once

#include "zov/dictionary.h"
#include "zov/types.h"

extern "C" {

// Tags every snapshot file of the snapshot folder and reports, under
// "results", those whose tag text holds every "_meta" pattern of the query
// ('%' at either end of a pattern matches anything): each result has
// "_meta" (the tag as JSON text), "_filename" and "_path". 0.
ZOV_API long snapshotdb_search(t_dictionary *query, t_dictionary *result);

}
