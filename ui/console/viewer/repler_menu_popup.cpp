/*
 * Builds a menu from the items, waits for a choice and destroys the menu before returning the
 * chosen id.
 */
#include "ui/console/viewer/repler_menu_popup.h"

#include "zov/jpopupmenu.h"

extern "C" {

long repler_menu_popup(const repler_menu_item *items, long count, const t_jrgba *headercolor, t_rect screen)
{
    t_jpopupmenu *menu = jpopupmenu_create();
    if (!menu)
        return 0;
    jpopupmenu_setstandardstyle(menu, 1, 0, 0);
    if (headercolor)
        jpopupmenu_setheadercolor(menu, *headercolor);
    for (long i = 0; i < count; ++i) {
        // Only headers may have id 0, since a result of 0 already means that nothing was chosen.
        if (items[i].id == 0)
            jpopupmenu_addheader(menu, items[i].text);
        else
            jpopupmenu_additem(menu, static_cast<int>(items[i].id), items[i].text, nullptr, 0, 0, nullptr);
    }
    const long chosen = jpopupmenu_popup_aboverect(menu, screen, 0);
    jpopupmenu_destroy(menu);
    return chosen;
}

}
