// Menus brought up to date for the front window, the Window menu's list of
// windows, and the edit-menu override of the native file dialogs.
#pragma once

#include "zov/jmenu.h"
#include "zov/types.h"

struct t_jm;

extern "C" {
t_object *interface_gettopwindow(void);
t_object *interface_gettopnonfloatingwindow(void);
void interface_setmenus_default(void);
void interface_setmenus_forwindow(t_object *window, t_jm *native);
void interface_update_enuerated_menus(t_jmenu *menu);
void interface_listwindows(t_jmenu *menu, t_jcommand *command);
t_zov_err interface_addwindow(t_object *owner);
void interface_selectwindow_fromcmd(t_atom_long id);
void interface_menubar_process(t_atom_long id);
void interface_editmenuoverride_enable(long flag);
// Clears the snippet menus' "built" marks (the file database changed).
void interface_clearbuiltflags(void);
}
