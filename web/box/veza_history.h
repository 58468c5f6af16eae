// The web-view box's history list: a named dictionary whose "history" entry
// holds one dictionary ("url", "title") per address, most recent first, each
// address once, at most size entries.
#pragma once

#include "zov/dictionary.h"
#include "zov/symbol.h"

struct cweb_history {
    t_symbol *name = nullptr;      // the dictionary's name; empty or null for none
    t_dictionary *dict = nullptr;  // registered under name while it is set
    t_atom_long size = 25;         // 1 to 999
};

// The "history" setter: a new name frees the current dictionary and, when
// not empty, registers a new empty one under it. The same name does nothing.
void cweb_history_setname(cweb_history *h, t_symbol *name);

// The "historysize" setter: values outside 1..999 and the current size are
// ignored (false); a shorter size drops the oldest entries.
bool cweb_history_setsize(cweb_history *h, t_atom_long size);

// A page's title for the address the browser reported: the address moves
// to the front (a new entry for it), the list is kept to its size. Nothing
// without a dictionary or an address.
void cweb_history_add(cweb_history *h, t_symbol *address, t_symbol *title);

// The address of entry i for "gotohistory", or null when there is none.
t_symbol *cweb_history_url(const cweb_history *h, t_atom_long i);

// Frees the dictionary (with its entries) and forgets it.
void cweb_history_free(cweb_history *h);
