// Recent items: the lists behind the recent patcher, project and help-file
// menus, the application object's recent-file messages, and reopening a file
// by its type. The recently used files are tracked by the user history, so no
// operation adds to these lists: they stay empty.
#pragma once

#include "zov/class.h"
#include "zov/jmenu.h"
#include "zov/types.h"

#include <cstdint>

extern "C" {

// Makes the lists and the command table, then reads "recentitems.txt" from
// the preferences folder (its lines are application-object messages).
// Runs on the first recent_enumerate.
void recent_init(void);
// 1 until recent_init has run, then 0.
long recent_initializing(void);
// 1 while recent_init reads the file's lines (which may reopen files).
long recent_reading(void);

// Adds nothing: the user history keeps the recent files.
void recent_add(const char *name, short path, uint32_t type, long flags = 0);
// Nothing to write (called at shut-down and after a save-as).
void recent_save(void);

// Refills the menu's enumerated items from the command's list, each item's
// index kept in its entry. Commands without a list leave the menu alone.
void recent_enumerate(t_jmenu *menu, t_jcommand *command);
// Finds the entry of the command's list with that menu index.
void recent_fromcmd(t_symbol *cmd, long index);
// Finds the first entry whose full path or file name is the name.
void recent_fromname(t_symbol *cmd, t_symbol *name);
// The full path names of the command's list as symbol atoms, in a block the
// caller frees (sysmem_freeptr); count 0 and no block for an empty or
// unknown list.
void recent_getlist(t_symbol *cmd, long *count, t_atom **atoms);

// Reopens the file as its type asks (lesson, project, archive, collective,
// else loaded and shown) and returns the local time in seconds, for the
// caller's history.
uint64_t recent_openfile(const char *name, short path, uint32_t type);

// "recentfile" and "recentproject" (type, full path name [, flag]): the
// lines of "recentitems.txt"; converted and not kept.
void recent_recentfile(t_object *x, t_symbol *type, t_symbol *pathname, long flag);
// Each full path name of the patcher (or project) list, sent as a selector
// to the object bound to the name.
void zov_sendrecentlist(t_object *x, t_symbol *name);
void zov_sendrecentprojectlist(t_object *x, t_symbol *name);

// The class-registration hook of "zov" that adds the messages above.
void zovobj_register_recent(t_class *c);

// Unpacks a downloaded project archive and opens it: the project. The
// project module's (weak: absent in headless programs).
t_object *project_unpack(const char *name, short folder);

}
