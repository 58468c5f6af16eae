// The user history: per category, the texts the user entered, most recent
// first, each ranked by the category's counter (a higher rank is a more
// recent use). The new-object box adds every class name typed into it
// (category "newobj", kind "object") and completes from it. Restored on
// first use from "userhistory.zovpref" in the preferences folder, written
// back at shut-down.
#pragma once

#include "zov/class.h"
#include "zov/types.h"

extern "C" {

// A copy of one history entry, as userhistory_search hands them out.
typedef struct _userhistory_item {
    t_symbol *text;
    t_symbol *kind;
    t_symbol *othertext; // the empty symbol when there is none
    t_atom_long rank;
} t_userhistory_item;

// Makes the tables and the entry class when missing; restores the file once
// per process.
void userhistory_init(void);
// Moves the text to the front of the category with the category's next
// rank. A null kind or other text is the empty symbol.
void userhistory_add(t_symbol *category, t_symbol *text, t_symbol *kind, t_symbol *othertext);
// The entries of the category whose text contains the text (case-sensitive),
// most recent first, copied into a new block (sysmem_freeptr) with their
// count; count 0 and no block when none matches. A category never used
// leaves both outputs untouched.
void userhistory_search(t_symbol *category, const char *text, long *count, t_userhistory_item **items);
// The shut-down step: writes the history file; an empty history writes
// nothing.
void userhistory_save(void);

}

// The "newobj" class's hook: the boxes add what is typed to the history.
void jnewobj_register_history(t_class *c);

// Forgets every entry and lets the next use restore the file again (tests).
void userhistory_reset(void);
