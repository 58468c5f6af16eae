// Popup menus built from the application's menu definitions.
#include "ui/menu/jpopupmenu_records.h"

#include "app/interface/jmenu_records.h"
#include "ui/menu/jm_menu.h"

namespace {

// Shared by every menu built from a definition; alpha 0 means none.
t_jrgba s_textcolor{};

void set_textcolor(const t_jrgba *c)
{
    s_textcolor = c ? *c : t_jrgba{};
}

void add_item(t_jmenuitem *item, t_jpopupmenu *menu, bool idbased);

void add_items(t_jmenu *definition, t_jpopupmenu *menu, bool idbased)
{
    if (!definition || !definition->items)
        return;
    for (t_jmenuitem *item : *definition->items)
        add_item(item, menu, idbased);
}

void add_item(t_jmenuitem *item, t_jpopupmenu *menu, bool idbased)
{
    if (!item || !menu)
        return;
    if (item->kind == JMENUITEM_SEPARATOR) {
        jpopupmenu_addseparator(menu);
        return;
    }
    // The native menu holds the text and check mark as last shown.
    jm_itemstate native{};
    if (item->owner)
        jm_getitemstate(item->owner->native, item->nativeindex, &native);
    const char *text = native.text.c_str();
    const bool checked = native.ticked;
    if (item->command && (item->command->flags & JCOMMAND_FLAG_HEADER)) {
        jpopupmenu_addheader(menu, text);
    } else if (item->kind == JMENUITEM_SUBMENU) {
        // Items after the first submenu are drawn in the menu's own colour.
        set_textcolor(nullptr);
        t_jpopupmenu *nested = jpopupmenu_create();
        add_items(item->submenu, nested, idbased);
        jpopupmenu_addsubmenu(menu, text, nested, item->enabled ? 0 : 1);
        jpopupmenu_destroy(nested);
    } else {
        const int id = static_cast<int>(idbased ? item->cmdid : item->nativeindex);
        jpopupmenu_additem(menu, id, text, s_textcolor.alpha != 0 ? &s_textcolor : nullptr, checked,
                           item->enabled ? 0 : 1, nullptr);
    }
}

} // namespace

extern "C" {

t_jpopupmenu *jpopupmenu_makefromjmenu_idbased(t_jmenu *definition, t_jrgba *textcolor, t_jrgba *headercolor)
{
    t_jpopupmenu *menu = jpopupmenu_create();
    set_textcolor(textcolor);
    if (headercolor)
        jpopupmenu_setheadercolor(menu, *headercolor);
    add_items(definition, menu, true);
    return menu;
}

void jpopupmenu_addjmenuitem_idbased(t_jmenuitem *item, t_jpopupmenu *menu)
{
    add_item(item, menu, true);
}

void jpopupmenu_addjmenuitem(t_jmenuitem *item, t_jpopupmenu *menu)
{
    add_item(item, menu, false);
}
}
