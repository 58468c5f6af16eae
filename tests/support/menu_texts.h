// The texts of a menu's native items in order, "-" for a separator, and a
// popup chooser that picks an item by its text.
#pragma once

#include "app/interface/jmenu_records.h"
#include "ui/menu/jm_menu.h"

#include <string>
#include <vector>

namespace zov_test {

inline std::vector<std::string> menu_texts(t_jmenu *m)
{
    std::vector<std::string> out;
    for (long i = 1; i <= jm_itemcount(m->native); ++i) {
        jm_itemstate st;
        jm_getitemstate(m->native, i, &st);
        out.push_back(st.separator ? "-" : st.text);
    }
    return out;
}

// For jm_popup_settestchooser: the id of the item whose text is the
// context (a C string), 0 when none has it.
inline t_atom_long choose_text(t_jm *menu, void *context)
{
    const std::string wanted = static_cast<const char *>(context);
    for (long i = 1; i <= jm_itemcount(menu); ++i) {
        jm_itemstate st;
        jm_getitemstate(menu, i, &st);
        if (st.text == wanted)
            return st.id;
    }
    return 0;
}

}
