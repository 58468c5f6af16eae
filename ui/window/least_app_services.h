// Services of the application's menus, dialogs and recent files that the
// window object calls. Until those modules are linked, weak least forms
// answer: every save dialog as cancelled, the save-changes question through
// the dialog table, the menu calls as nothing to do.
#pragma once

#include "zov/fileformat.h"
#include "zov/types.h"

#include <cstdint>

extern "C" {

// The save-changes question, its text formatted: 1 Save, 2 Don't Save,
// 3 Cancel; clears a no-cancel request.
long wind_advise(t_object *wind, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
// The next save-changes question offers no Cancel.
void wind_nocancel(void);
long wind_nocancel_requested(void);
void wind_nocancel_clear(void);

void jmenu_cleartargetwind(t_object *wind);
void interface_menubar_process(t_atom_long command);

void saveasdialog_pathset(short folder, short force);
short saveasdialog_extended(char *name, short *path, uint32_t *type, const uint32_t *types, short count);
short saveasdialog_extended_filetypelist(char *name, short *path, t_filetype *type, t_filetypelist *list);
void recent_add(const char *name, short path, uint32_t type, long flags = 0);
void recent_save(void);

}
