// The context menu of a box in a locked view: the parameter's items first,
// then the box's own.
#include "ui/editing/gui/box_gui.h"

#include "ui/editing/jboxview.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpopupmenu.h"
#include "zov/object.h"
#include "zov/param_global.h"
#include "zov/parameter.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systemfont.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

// Gathers a pop-up menu's items into one array, parameter items at the front and the box's own
// behind them. jbox_boxcontextmenu fills the array through parameter_items and the box's
// "locked_contextmenu" message, has build_menu turn it into a menu, and hands the choice back to
// the side that supplied it. Menu ids are array positions plus one, so the number of parameter
// items marks the boundary between the two sides.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// A failed lookup drops whatever it left in c and takes the fallback. Alpha is forced to 1 either
// way, so a translucent colour on the box still gives opaque menu colours.
t_jrgba host_color(t_object *box, const char *name, t_jrgba fallback)
{
    t_jrgba c = fallback;
    if (object_parameter_color_get(box, S(name), &c) != ERR_NONE)
        c = fallback;
    c.alpha = 1;
    return c;
}

// The parameter's items into the front of the array; their count.
long parameter_items(t_object *box, t_object *o, std::vector<t_jbox_contextitem> &items)
{
    if (!object_attr_getlong(box, S("parameter_enable")))
        return 0;
    long count = 0;
    long *checks = nullptr;
    char **texts = nullptr;
    object_parameter_getcontextmenuitems(o, &count, &checks, &texts, 0);
    // Copying stops when the array is full, but the freeing loop below runs over the whole count,
    // so texts past the limit are released too.
    long n = 0;
    for (long i = 0; i < count && n < JBOX_CONTEXTMENU_MAXITEMS; ++i, ++n)
        items[static_cast<size_t>(n)] = {S(texts && texts[i] ? texts[i] : ""), nullptr, checks ? checks[i] : 0};
    if (texts)
        for (long i = 0; i < count; ++i)
            sysmem_freeptr(texts[i]);
    sysmem_freeptr(texts);
    sysmem_freeptr(checks);
    return n;
}

t_jpopupmenu *build_menu(t_object *box, const std::vector<t_jbox_contextitem> &items, long count)
{
    t_jpopupmenu *menu = jpopupmenu_create();
    if (!menu)
        return nullptr;
    t_jfont *font =
        jfont_create(systemfontsym()->s_name, JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, 10.5);
    if (font) {
        jpopupmenu_setfont(menu, font);
        jfont_destroy(font);
    }
    const t_jrgba text = host_color(box, "control_fg", {0, 0.019608, 0.078431, 1});
    const t_jrgba bg = host_color(box, "control_text_bg", {0.909804, 0.909804, 0.909804, 1});
    const t_jrgba highlight = host_color(box, "selection", {0.976471, 0.823529, 0.054902, 1});
    jpopupmenu_setcolors(menu, text, bg, text, highlight);
    for (long i = 0; i < count; ++i) {
        const t_jbox_contextitem &item = items[static_cast<size_t>(i)];
        const char *label = item.label ? item.label->s_name : "";
        // A separator uses up its position: for A, ---, B the ids are 1 and 3, so an id still
        // leads back to its array slot.
        if (std::string_view(label) == "---") {
            jpopupmenu_addseparator(menu);
            continue;
        }
        const char *shortcut = item.shortcut && item.shortcut->s_name[0] ? item.shortcut->s_name : nullptr;
        jpopupmenu_additemwithshortcut(menu, static_cast<int>(i + 1), label, nullptr, item.checked ? 1 : 0, 0,
                                       nullptr, nullptr, shortcut);
    }
    return menu;
}

}

extern "C" {

void jbox_boxcontextmenu(t_object *box, t_object *view)
{
    t_object *o = box ? jbox_get_object(box) : nullptr;
    if (!o)
        return;
    std::vector<t_jbox_contextitem> items(JBOX_CONTEXTMENU_MAXITEMS, t_jbox_contextitem{nullptr, nullptr, 0});
    const long params = parameter_items(box, o, items);
    long own = 0;
    if (zgetfn(box, S("locked_contextmenu")) && params < JBOX_CONTEXTMENU_MAXITEMS) {
        object_method(box, S("locked_contextmenu"), &own, items.data() + params);
        // The box reports its own count, so it is held to the room left: with 250 parameter items
        // at most 6 more are used.
        own = std::max(0L, std::min(own, JBOX_CONTEXTMENU_MAXITEMS - params));
    }
    const long count = params + own;
    if (count == 0)
        return;
    t_jpopupmenu *menu = build_menu(box, items, count);
    if (!menu)
        return;
    t_jpopupmenu_showoptions options = jpopupmenu_default_options();
    if (params)
        options = (options & ~static_cast<t_jpopupmenu_showoptions>(0xFF)) | 1;
    const int chosen = jpopupmenu_popup_nearbox_with_options(menu, box, view, options);
    jpopupmenu_destroy(menu);
    // With 3 parameter items, id 5 goes to the box as number 2, while id 2 goes to the parameter
    // as index 1, counted from 0. An id of 0 does nothing.
    if (chosen > params) {
        long number = chosen - params;
        object_method(box, S("locked_contextmenu"), &number, items.data() + params);
    } else if (chosen > 0) {
        object_parameter_contextaction(o, chosen - 1);
    }
}

}
