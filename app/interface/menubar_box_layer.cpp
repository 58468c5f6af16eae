// The calls through which the "menubar" box builds and shows its menus: the
// box lives in the kernel and keeps its description; the menus, commands
// and bars are this layer's.
#include "app/interface/menubar_box_layer.h"

#include "app/interface/jmenu_records.h"
#include "objects/control/menus/menubar_layer.h"
#include "ui/menu/jm_menu.h"
#include "zov/dictionary.h"
#include "zov/jdialog.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/sysmenu.h"

#include <algorithm>

namespace {

// A bar crosses the table as an untyped pointer. The one taken by bar_install and bar_destroy must
// be a t_sysmenubar, such as bar_current returns; bar_build makes a t_jmenubar, which is a
// different type.
void *bar_current()
{
    return sysmenu_getbar();
}

void bar_install(void *bar)
{
    sysmenu_setbar(static_cast<t_sysmenubar *>(bar));
}

void bar_destroy(void *bar)
{
    sysmenu_destroybar(static_cast<t_sysmenubar *>(bar));
}

// Null stands for each failure: no interface dictionary, no "menubar" entry in it, or a menu list
// that can't be read. Both dictionary_getdictionary and jmenu_readlist report an error as
// non-zero.
t_jmenubar *bar_build(t_symbol *id)
{
    t_dictionary *interface = jmenu_interface_getdictionary();
    t_object *bar = nullptr;
    if (!interface || dictionary_getdictionary(interface, gensym("menubar"), &bar) || !bar)
        return nullptr;
    long ac = 0;
    t_atom *av = nullptr;
    if (jmenu_readlist(reinterpret_cast<t_dictionary *>(bar), gensym("menus_menubar"), true, &ac, &av))
        return nullptr;
    t_jmenubar *made = jmenubar_new(id, 0, ac, av);
    // The atoms that jmenu_readlist gave belong to this function, so they are released once the
    // bar has been built from them.
    sysmem_freeptr(av);
    return made;
}

// A menu already on the bar moves to its end: the bar's list names the
// Window and Help menus, which follow the own menus.
void bar_addmenu(t_jmenubar *bar, t_jmenu *menu)
{
    if (!bar || !menu)
        return;
    // The menu has to leave both the bar's list and the native bar before it is added again, or it
    // would be there twice. With File, Window, Edit on the bar, adding Window again gives File,
    // Edit, Window.
    if (std::find(bar->menus->begin(), bar->menus->end(), menu) != bar->menus->end()) {
        jmenu_remove_from(bar->menus, menu);
        jm_removemenu(menu->native);
    }
    jmenubar_addmenu(bar, menu, 0);
}

t_jmenu *menu_new(t_symbol *id, t_symbol *title)
{
    return jmenu_new(id, title, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, nullptr);
}

void menu_free(t_jmenu *menu)
{
    if (menu)
        object_free(menu);
}

// Sets the shortcuts again on command items that have one, then goes down into the submenus. An
// item whose submenu is the menu itself is passed over, as following it would recurse without end.
void menu_reshortcut(t_jmenu *menu)
{
    if (!menu || !menu->items)
        return;
    for (t_jmenuitem *item : *menu->items) {
        if (item->kind == JMENUITEM_COMMAND && item->shortcut.kind)
            jmenuitem_setshortcut(item);
        if (item->submenu && item->submenu != menu)
            menu_reshortcut(item->submenu);
    }
}

t_jcommand *command_new(t_symbol *label, char shortcut)
{
    // The shortcut becomes a one-character string because jcommand_new takes the key as a symbol:
    // 'N' is passed as the symbol "N".
    const char key[2] = {shortcut, 0};
    return jcommand_new(symbol_unique(), label, gensym("menubar"), nullptr, gensym(""), nullptr, nullptr,
                        gensym(key), 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                        nullptr);
}

void command_free(t_jmenu *menu, t_jcommand *command)
{
    // The items go first, while the command they were made from still exists; jmenu_clearcommands
    // must not be handed a freed command.
    if (menu)
        jmenu_clearcommands(menu, command);
    object_free(command);
}

// Returns the new item's command id, or 0 when no item could be added. A zero enabled greys the
// item right after it is made.
t_atom_long command_add(t_jmenu *menu, t_jcommand *command, long enabled)
{
    t_jmenuitem *item = jmenu_add(menu, command);
    if (!item)
        return 0;
    if (!enabled)
        jmenuitem_enable(item, 0);
    return item->cmdid;
}

long command_exists(t_symbol *message)
{
    return jcommand_lookup(message) != nullptr;
}

// Refreshes put the label back on items whose text was changed: the label
// itself takes the text.
void command_setlabel(t_symbol *message, t_symbol *text)
{
    if (t_jcommand *c = jcommand_lookup(message)) {
        c->label = text;
        jmenu_command_settext(message, text);
    }
}

void command_enable(t_symbol *message, long state)
{
    jmenu_command_enable(message, state);
}

long edit_text(t_object *box, const char *title, const char *text, char **edited)
{
    return jdialog_boxeditorwindow(box, nullptr, title, text, 0, edited);
}

// Entries that need no adapting point straight at the menu functions, the others at the wrappers
// above. The table is static because menubar_setlayer receives its address, and the initializers
// must keep the order in which menubar_layer declares its fields.
const menubar_layer s_layer = {
    .bar_current = bar_current,
    .bar_clear = sysmenu_clearbar,
    .bar_install = bar_install,
    .bar_destroy = bar_destroy,
    .bar_refresh = sysmenu_update,
    .bar_build = bar_build,
    .bar_free = jmenubar_free,
    .bar_addmenu = bar_addmenu,
    .menu_lookup = jmenu_lookup,
    .menu_new = menu_new,
    .menu_free = menu_free,
    .menu_reshortcut = menu_reshortcut,
    .menu_checkitem = jmenu_checkitem,
    .menu_enableitem = jmenu_enableitem,
    .command_new = command_new,
    .command_free = command_free,
    .command_add = command_add,
    .command_exists = command_exists,
    .command_setlabel = command_setlabel,
    .command_enable = command_enable,
    .target_window = jmenu_gettargetwind,
    .edit_text = edit_text,
};

}

void menubar_box_layer_install()
{
    menubar_setlayer(&s_layer);
}
