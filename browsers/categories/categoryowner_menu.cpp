// The one-line category menu of grid windows: a label naming the current
// category over a click area that pops up the filter tabs.
#include "browsers/categories/categoryowner_menu.h"

#include "browsers/categories/categoryowner.h"

#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/jpopupmenu.h"
#include "zov/object.h"
#include "app/prefs/simple_prefs.h"
#include "zov/symbol.h"

#include <utility>

namespace {

// Lays out the category strip of a grid window and runs the popup it opens. The layout function
// makes a label and a click area once, in slots the caller keeps, and moves them on each later
// call. The popup function reads the tab dictionaries, ticks the one that matches the filter and
// sends the window the index of the choice. Menu items are numbered from 1 and tabs from 0, so the
// two differ by one throughout.
constexpr double k_line = 20;

// Starts off-screen; the layout places it.
void park(t_object *box)
{
    const t_rect away{-100, -100, 1, 1};
    jbox_set_patching_rect(box, &away);
}

}

extern "C" {

void categoryowner_layout_categorymenu(t_object *, t_object *window, t_object *patcher, t_rect *rect,
                                       t_object **label, t_object **click, long show)
{
    if (!patcher || !rect || !label || !click)
        return;
    // Each box is tested by its own slot, so one that could not be made is tried again on the next
    // layout without remaking the other.
    if (!*label) {
        t_symbol *font = preferences_getsystemfontname();
        *label = newobject_sprintf(patcher, "@zovclass comment @fontsize 11 @fontname \"%s\" @text \"\"",
                                   font ? font->s_name : "");
        if (*label) {
            park(*label);
            jcolor_linkcolor(*label, gensym("zovwindow_posttext"), gensym("textcolor"));
        }
    }
    if (!*click) {
        *click = newobject_sprintf(patcher, "@zovclass clickscreen");
        if (*click) {
            park(*click);
            object_attr_setobj(*click, gensym("listener"), window);
        }
    }
    // Both boxes are one line high whatever the height of the strip. The label is inset by 5 and
    // the click area is not: a strip at x 10 with width 200 gives a label from 15 to 210 and
    // clicks from 10 to 210.
    const t_rect text{rect->x + 5, rect->y, rect->width - 5, k_line};
    const t_rect area{rect->x, rect->y, rect->width, k_line};
    for (auto [box, r] : {std::pair{*label, text}, std::pair{*click, area}})
        if (box) {
            jbox_set_patching_rect(box, &r);
            jbox_set_hidden(box, show ? 0 : 1);
        }
    // A hidden strip takes no room. A shown one moves y by the caller's strip height, which need
    // not equal k_line.
    if (show)
        rect->y += rect->height;
}

void categoryowner_categorypopupmenu(t_object *, t_object *window, t_object *view, t_object *label,
                                     t_dictionary *tabs, t_dictionary *filter)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (!tabs || dictionary_getatoms(tabs, gensym("tabs"), &ac, &av) != ERR_NONE || ac <= 0)
        return;
    t_symbol *current = nullptr;
    categoryowner_getouclabel(filter, &current);
    t_jpopupmenu *menu = jpopupmenu_create();
    if (!menu)
        return;
    jpopupmenu_setstandardstyle(menu, 1, 0, 0);
    int ticked = 0;
    for (long i = 0; i < ac; ++i) {
        t_symbol *name = nullptr;
        auto *tab = static_cast<t_dictionary *>(atom_getobj(av + i));
        if (tab)
            dictionary_getsym(tab, gensym("label"), &name);
        // categoryowner_getouclabel returns the same translated or category symbols the tabs
        // carry, so pointers can be compared. A null filter leaves current null and nothing
        // ticked.
        const bool on = name && name == current;
        if (on)
            ticked = static_cast<int>(i + 1);
        jpopupmenu_additem(menu, static_cast<int>(i + 1), name ? name->s_name : "", nullptr, on, 0, nullptr);
    }
    // Without a label the rectangle stays zero, and the menu opens at the view's origin with no
    // width.
    t_rect r{};
    if (label)
        jbox_get_patching_rect(label, &r);
    long sx = 0, sy = 0;
    if (method m = view ? zgetfn(view, gensym("canvastoscreen")) : nullptr)
        fn_cast<void (*)(t_object *, double, double, long *, long *)>(m)(view, r.x, r.y, &sx, &sy);
    const t_rect screen{static_cast<double>(sx), static_cast<double>(sy), r.width, r.height};
    const int choice = jpopupmenu_popup_belowrect(menu, screen, ticked);
    jpopupmenu_destroy(menu);
    // Picking the third item sends index 2. A choice of 0 or less means nothing was picked, and
    // the window hears nothing.
    if (choice > 0 && window)
        object_method(window, gensym("filtertab_itemselected"), reinterpret_cast<void *>(static_cast<long>(choice - 1)));
}

}
