// The resolve-conflicts window of a patcher's collective: every entry whose
// device and disk copies differ, side by side, with the merge action chosen
// per entry. A locked patcher holds one "rcviewer" box, a grid whose rows
// are the positions 1 to K of the conflicts in entry order.
#pragma once

#include "zov/jbox.h"
#include "zov/jdataview.h"
#include "zov/xpcoll.h"

#include <string>

extern "C" {

ZOV_API void resolveconflicts_initclass(void);
// Opens or brings forward the owner's window and brings its rows up to date.
ZOV_API t_object *resolveconflicts_show(t_object *owner);

}

struct t_resolveconflicts {
    t_object ob;
    t_object *patcher;
    t_object *viewer;
    t_object *owner;
    t_xpcoll *collective;
};

struct t_rcviewer {
    t_jbox box;
    t_jdataview *dv;
    t_jrgba rowcolor;
    t_jrgba altcolor;
    t_jrgba thirdcolor;
    double rowheight;
    t_object *window;
};

namespace rc_gui {

// The k-th conflict (from 1) of the collective in entry order, or none.
t_xpcentry *conflict_at(t_xpcoll *x, long k);
// The date of a copy and, but for external objects, its size.
std::string infostr(uint32_t type, uint32_t time, uint32_t size);
// The action cell's text for a merge action.
const char *action_text(long action);
void rcviewer_initclass();
void update(t_resolveconflicts *x);
t_rect default_rect();

}
