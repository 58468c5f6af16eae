// The rows an external-object file gives the index besides its own: one
// per further name it provides (an alias row) or, for an object the
// multichannel wrapper also serves, one "wv." row per name; and the updates
// that carry the file's dates, type and package over to them.
#pragma once

#include "zov/db.h"
#include "zov/symbol.h"

#include <string>

// What the insertion knows of the object file; every text is set.
struct zovdb_object_file {
    const char *name;     // base name, the suffix removed
    const char *filename; // with its suffix
    const char *folder;   // conformed folder path
    const char *type;     // four-character type text
    const char *typedesc;
    const char *created;
    const char *modified;
    const char *added;
    const char *package;
};

// A file whose row was found again: every row of the file takes its date
// and package back, the file's own row (id) its status too.
void zovdb_object_rows_refresh(t_database *db, const zovdb_object_file &file, const std::string &status,
                               const std::string &id);

// A file whose own row was just inserted: its derived rows, then the file's
// values carried to every row of the file or aliased to it, and (outside
// the first build) those rows added to the completion index.
void zovdb_object_rows_insert(t_database *db, const zovdb_object_file &file);

extern "C" {

// 1 when the multichannel wrapper's file shares the name's help name.
long object_refpage_helpname_knows_wvwrapper(t_symbol *name);

}
