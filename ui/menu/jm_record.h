// The record of a menu model menu or item, shared by the model's files.
#pragma once

#include "zov/types.h"

#include <vector>

struct t_jm {
    t_object ob;
    std::vector<t_jm *> *items; // owned, 1-based from the outside
    t_symbol *text;
    char separator;
    char enabled;
    char ticked;
    char header;
    char key; // an item's own key from an "X/K" text, 0 for none
    t_atom_long cmdid;
    t_jm *submenu;               // not owned
    std::vector<t_jm *> *holders; // items whose submenu this menu is
    void *reference;
};

// The item at a 1-based index, or null.
t_jm *jm_item(t_jm *menu, long index);
// A freed menu leaves the bar.
void jm_model_forget(t_jm *menu);
