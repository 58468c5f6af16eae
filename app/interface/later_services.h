// Services of later modules that the application's commands call. Until a
// module is built its entry here is understood and shows nothing; the
// window layer's and the recent lists' own definitions win where linked.
#pragma once

#include "zov/jmenu.h"
#include "zov/jwind.h"
#include "zov/types.h"

extern "C" {
// Windows and panels.
void magnifier_toggle(void);
void midisetup_show(void);
void zov_showtour(t_object *x, t_symbol *name);
// Documents.
void *jpatcher_newdefault(void);
void project_newfrommenu(void);
// The text editor's open dialog.
void jed_open(void);
// The about window's patcher, built when missing or closed.
void sysabout_buildpatcher(t_object *about);
// The window layer (with jwind_moveallwindowstomaindisplay).
ZOV_API void cocoa_utils_miniaturizeall(void);
// The recent lists behind the menu commands, by command name.
void recent_enumerate(t_jmenu *menu, t_jcommand *command);
void recent_fromcmd(t_symbol *command, long index);
void recent_fromname(t_symbol *command, t_symbol *name);
}
