// Interface texts by (class, key), read from "zovelements.json" in the
// application's "interfaces" folder and translated as they are read.
#pragma once

#include "zov/types.h"

struct dictionary;

extern "C" {

// Start-up: with an "interfaces" folder, makes the empty table and reads
// "zovelements.json" from it when it exists; without one, nothing.
void localize_init(void);
// 0 and the text; -1 and the key itself when the class or key has none.
t_zov_err localize_lookupstring(t_symbol *cls, t_symbol *key, t_symbol **text);
// Adds every class entry of the file's "zovelements" array; the reader's
// error for a file that does not parse, -1 without the table.
t_zov_err localize_interface_fromjsonfile(const char *name, short path);
// A new table for the entry's "class" (replacing an earlier one) filled
// from its "elements"; nothing without the table or a class.
void localize_class_fromdictionary(struct dictionary *entry);

}
