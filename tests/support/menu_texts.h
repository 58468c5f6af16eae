// What a menu shows, top to bottom: the text of each item of its native menu.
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
        out.push_back(st.text);
    }
    return out;
}

}
