// What the "menubar" box asks of the application's menu layer to show its
// menus. The layer lives above the kernel: it installs this table when it
// starts, and until then the box keeps its description and shows nothing.
#pragma once

#include "zov/jmenu.h"
#include "zov/types.h"

struct t_jmenubar;

struct menubar_layer {
    // The application's bar as the windows show it, and its replacement.
    void *(*bar_current)();
    void (*bar_clear)();
    void (*bar_install)(void *bar);
    void (*bar_destroy)(void *bar);
    void (*bar_refresh)();
    // The custom bar from the interface definition's "menubar" list
    // "menus_menubar", named id; null when the definition lacks it.
    t_jmenubar *(*bar_build)(t_symbol *id);
    void (*bar_free)(t_jmenubar *bar);
    void (*bar_addmenu)(t_jmenubar *bar, t_jmenu *menu);

    t_jmenu *(*menu_lookup)(t_symbol *id);
    t_jmenu *(*menu_new)(t_symbol *id, t_symbol *title);
    void (*menu_free)(t_jmenu *menu);
    // Gives every shortcut item of the menu and its submenus its key again.
    void (*menu_reshortcut)(t_jmenu *menu);
    void (*menu_checkitem)(t_jmenu *menu, long index, long state);
    void (*menu_enableitem)(t_jmenu *menu, long index, long state);

    // A command of a fresh unique name for the box's receiver ("menubar").
    t_jcommand *(*command_new)(t_symbol *label, char shortcut);
    // Takes the command's items out of the menu and frees the command.
    void (*command_free)(t_jmenu *menu, t_jcommand *command);
    // Appends the command to the menu: the new item's id.
    t_atom_long (*command_add)(t_jmenu *menu, t_jcommand *command, long enabled);
    long (*command_exists)(t_symbol *message);
    // The label of the command and the text of its items.
    void (*command_setlabel)(t_symbol *message, t_symbol *text);
    void (*command_enable)(t_symbol *message, long state);
    // The window a running command is for, or null.
    t_object *(*target_window)();

    // The modal text editor over the box: 0 and a new text (freed with
    // sysmem_freeptr) when accepted.
    long (*edit_text)(t_object *box, const char *title, const char *text, char **edited);
};

// Null takes the table away again.
void menubar_setlayer(const menubar_layer *layer);
const menubar_layer *menubar_getlayer();
