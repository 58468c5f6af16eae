// The font panel service as the lists use it, until the panel's own object
// exists: "set" keeps the targets, "show" is counted.
#pragma once

#include "zov/dictionary.h"
#include "zov/types.h"

#include <vector>

extern "C" {

// The one panel object (made on first use).
ZOV_API t_object *fontpanel_getinstance(void);
// The font lists, in memory until the panel's own object brings its files;
// the names are the keys. With the flag, a copy keeping the fixed-width fonts.
ZOV_API t_dictionary *fontpanel_getrecent(long fixedwidth);
ZOV_API t_dictionary *fontpanel_getfavorites(void);
// Adds a favourite font unless empty or present.
ZOV_API void fontpanel_addfavorite(t_symbol *name);

}

namespace zov_fontpanel_least {

struct state {
    std::vector<t_atom> targets; // the last "set"
    t_object *view = nullptr;
    long shows = 0;
};

const state &current();
void reset();

}
