// The interface colours the program ships (app/data/interfaces), loaded as
// the start-up loads them, and a check that every colour id the code read
// while drawing is one the shipped file sets.
#pragma once

#include "app/themes/themes.h"
#include "patcher/styles/themecolor_table.h"
#include "support/path_helpers.h"
#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/object.h"

#include <algorithm>
#include <string>
#include <vector>

namespace zov_test {

inline std::string shipped_interfaces_folder()
{
    return (fixtures_root().parent_path().parent_path() / "app/data/interfaces").string();
}

// "zovcolors.json", then the default theme, as the interface start-up reads them.
inline void load_shipped_interface_colours()
{
    const std::string folder = shipped_interfaces_folder();
    jcolor_interface_fromfile("zovcolors.json", folder_id(folder));
    jcolor_loadtheme("default.zovtheme", folder_id(folder + "/themes"), 2);
}

// The ids "zovcolors.json" gives a colour.
inline std::vector<std::string> shipped_colour_ids()
{
    std::vector<std::string> ids;
    t_dictionary *d = nullptr;
    if (dictionary_read("zovcolors.json", folder_id(shipped_interfaces_folder()), &d) != 0 || !d)
        return ids;
    long n = 0;
    t_atom *colours = nullptr;
    dictionary_getatoms(d, gensym("colors"), &n, &colours);
    for (long i = 0; i < n; ++i) {
        t_symbol *id = nullptr;
        if (atom_gettype(colours + i) == ATOM_OBJECT &&
            !dictionary_getsym(static_cast<t_dictionary *>(atom_getobj(colours + i)), gensym("id"), &id) && id)
            ids.push_back(id->s_name);
    }
    object_free(d);
    return ids;
}

// Hears every colour id read through the colour table while it lives.
class asked_colours {
public:
    asked_colours() { jcolor_record_asked(true); }
    ~asked_colours() { jcolor_record_asked(false); }

    std::vector<std::string> asked() const
    {
        std::vector<std::string> out;
        for (t_symbol *s : jcolor_asked_ids())
            out.push_back(s->s_name);
        return out;
    }
    // The ids read that the shipped file leaves unset, but for the test's
    // own (a test box whose colours follow theme colours of their names).
    std::vector<std::string> unset(const std::vector<std::string> &own = {}) const
    {
        const std::vector<std::string> shipped = shipped_colour_ids();
        std::vector<std::string> out;
        for (const std::string &id : asked())
            if (std::find(shipped.begin(), shipped.end(), id) == shipped.end() &&
                std::find(own.begin(), own.end(), id) == own.end())
                out.push_back(id);
        return out;
    }
};

}
