// The shortcut list: the key and message of every "shortcut" line that
// start-up files give the application object.
#pragma once

#include "zov/types.h"

#include <vector>

struct shortcut_entry {
    t_atom key;
    t_symbol *text; // the message's atoms as one text
};

// The entries in the order they came.
const std::vector<shortcut_entry> &shortcut_entries();
