// The category popup of the all-tab: while a drag hovers that tab a menu of
// the categories opens under it, and choosing one shows that category's
// section alone, scrolled into view.
#include "ui/inspector/gui/inspector_box.h"
#include "ui/inspector/gui/inspector_model.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/hashtab.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/jpopupmenu.h"
#include "zov/object.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systime.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Offers the inspector's categories in a popup menu during a drag over the all-tab and shows the
// chosen one. The drag callback sorts the category names, opens the menu below the tab and waits
// for the choice. The choice is then passed to a deferred call, which opens the matching section,
// closes the other named ones and scrolls to its first row. The time the last menu closed is kept
// in the inspector, and the menu does not reopen until more than 1000 ms have passed.
constexpr t_atom_ulong kPopupPause = 1000;

std::vector<t_symbol *> categories_in_order(t_jinspector *x)
{
    std::vector<t_symbol *> names;
    long n = 0;
    t_symbol **keys = nullptr;
    // The symbols are copied into the vector, so the key array can be freed below; without a
    // category table the result is empty.
    if (x->categories && hashtab_getkeys(x->categories, &n, &keys) == ERR_NONE)
        names.assign(keys, keys + n);
    sysmem_freeptr(keys);
    std::sort(names.begin(), names.end(), [](t_symbol *a, t_symbol *b) {
        return jinspector_category_compare(a->s_name, b->s_name) < 0;
    });
    return names;
}

// The full name, without the icon file's ".svg".
std::string menu_text(t_symbol *category)
{
    std::string text = category->s_name;
    if (std::strstr(category->s_name, ".svg") && text.size() >= 4)
        text.resize(text.size() - 4);
    return text;
}

void scroll_deferred(t_jinspector *x, t_symbol *name, short, t_atom *)
{
    // The inspector may have been freed between queuing and running, so it is checked before it is
    // used.
    if (jinspector_alive(x))
        jinspector_scrolltonamedcategory(x, name);
}

}

void jinspector_scrolltonamedcategory(t_jinspector *x, t_symbol *name)
{
    if (!x->dv || !name)
        return;
    t_jsection *chosen = nullptr;
    for (long i = 0; i < jdataview_numsections(x->dv); ++i) {
        t_jsection *s = jdataview_getnthsection(x->dv, i);
        // Sections without an associated name belong to no category and keep their open state.
        if (!jdataview_section_getassoc(x->dv, s))
            continue;
        const bool match = jdataview_section_getassoc(x->dv, s) == name;
        jdataview_section_setopen(x->dv, s, match ? 1 : 0);
        if (match)
            chosen = s;
    }
    // Row 0 is looked up only if the section has rows; an empty one is opened without scrolling.
    if (chosen && jdataview_section_getnumrows(x->dv, chosen) > 0)
        jdataview_forcecellvisible(x->dv, gensym("name"), jdataview_id2row(x->dv, chosen, 0));
}

void jinspector_tabdrag(void *inspector, t_object *tab, t_symbol *name, double offset)
{
    auto *x = static_cast<t_jinspector *>(inspector);
    if (!x)
        return;
    if (!name) {
        // A call without a tab name clears the pause, so the next hover over the all-tab can open
        // the menu at once.
        x->lastpopup = 0;
        return;
    }
    if (name != jinspector_alltablabel())
        return;
    const t_atom_ulong now = systime_ms();
    // Zero means no menu is being waited out. If the last one closed at 5000, a call at 6000 is
    // still ignored and one at 6001 opens the menu.
    if (x->lastpopup && now - x->lastpopup <= kPopupPause)
        return;
    const std::vector<t_symbol *> names = categories_in_order(x);
    if (names.empty())
        return;
    t_jpopupmenu *menu = jpopupmenu_create();
    jpopupmenu_setstandardstyle(menu, 1, 0, 0);
    // Item numbers start at 1 because a result of 0 or less is treated as no choice; item 1 is
    // names[0].
    for (size_t i = 0; i < names.size(); ++i)
        jpopupmenu_additem(menu, static_cast<int>(i + 1), menu_text(names[i]).c_str(), nullptr, 0, 0,
                           jinspector_categoryicon(names[i]));
    t_rect r{};
    t_object *view = tab ? jpatcher_get_firstview(jbox_get_patcher(tab)) : nullptr;
    if (view && jbox_get_rect_for_view(tab, view, &r) == ERR_NONE) {
        long sx = 0, sy = 0;
        patcherview_canvas_to_screen(view, r.x, r.y, &sx, &sy);
        // The offset moves the left edge along the tab bar and is taken off the width: a box 300
        // wide with offset 225 leaves 75, and the width never drops below 0.
        r.x = static_cast<double>(sx) + offset;
        r.y = static_cast<double>(sy);
        r.width = std::max(0.0, r.width - offset);
    }
    const int chosen = jpopupmenu_popup_belowrect(menu, r, 0);
    jpopupmenu_destroy(menu);
    // Read again after the menu has closed, so the time it stood open does not use up the pause.
    x->lastpopup = systime_ms();
    if (chosen > 0 && static_cast<size_t>(chosen) <= names.size()) {
        t_symbol *category = names[static_cast<size_t>(chosen - 1)];
        defer_low(x, fn_cast<method>(scroll_deferred), category, 0, nullptr);
    }
}
