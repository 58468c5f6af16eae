/* The application's menu commands, menus, enumerated menus and toolbars as
   external objects reach them (bound by name). The records are the menu
   layer's own; only the shortcut record's layout is shared. Valid C. */
#ifndef ZOV_JMENU_H
#define ZOV_JMENU_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

struct hashtab;

/* A key shortcut, copied into every menu item of its command. */
typedef struct _jmenu_shortcut {
    t_atom_long key;   /* the character; 16 for a function key, 9 for delete */
    short kind;        /* 0 none, 1 character key, 2 function key */
    short fkey;        /* n of "Fn" */
    short modifiers;   /* 1 shift, 2 option, 4 control; the command key is implied */
    short glyph;       /* 23 for the delete key, else 0 */
} t_jmenu_shortcut;

typedef struct _jcommand t_jcommand;
typedef struct _jmenu t_jmenu;
typedef struct _jmenuitem t_jmenuitem;

/* Item producers of jmenu_enumerate_data: non-zero when an item exists at
   the index; text has room for 512 bytes. */
typedef long (*t_jmenu_producer)(long index, void *context, char *text, void **data);
/* File and folder filters of the folder walk: 0 keeps the entry. */
typedef long (*t_jmenu_filefilter)(uint32_t type, const char *name, short folder);

ZOV_API void jmenu_init(void);
ZOV_API t_zov_err jmenu_interface_fromfile(const char *filename, short folder);

ZOV_API t_jcommand *jcommand_lookup(t_symbol *message);
ZOV_API t_zov_err jmenu_command_setstate(t_symbol *message, t_atom_long state);
ZOV_API t_zov_err jmenu_command_getstate(t_symbol *message, t_atom_long *state);
ZOV_API t_zov_err jmenu_command_settext(t_symbol *message, t_symbol *text);
ZOV_API t_zov_err jmenu_command_invert(t_symbol *message, long inverted);
ZOV_API t_zov_err jmenu_command_enable(t_symbol *message, long state);
ZOV_API void jmenu_command_enableall_fortarget(t_symbol *target, long state);
ZOV_API void jmenu_command_setid(t_symbol *message, t_atom_long id);
ZOV_API t_zov_err jmenu_process(t_atom_long id, t_object *window);

ZOV_API t_jmenu *jmenu_new(t_symbol *id, t_symbol *label, t_symbol *enabler, t_symbol *icon, t_symbol *downicon,
                           t_symbol *caption, t_symbol *downcaption, t_symbol *defaultcommand, long navkey,
                           t_atom_long flags, long count, t_atom *items);
ZOV_API t_jmenu *jmenu_lookup(t_symbol *id);
ZOV_API void jmenu_update(t_jmenu *menu, t_object *target);
ZOV_API t_jmenuitem *jmenu_addseparator(t_jmenu *menu);
ZOV_API t_jmenuitem *jmenu_addsubmenu(t_jmenu *menu, t_jmenu *submenu, t_jcommand *command);
ZOV_API void jmenu_appenditem(t_jmenu *menu, t_jmenuitem *item, const char *text);
ZOV_API t_atom_long jmenu_proxy_popup(long count, t_symbol **names, t_object *object, long x, long y);

ZOV_API void jmenu_clearenums(t_jmenu *menu, t_jcommand *command);
/* Enumerated items of a command: the new item's id (0 when none was added). */
ZOV_API t_atom_long jmenu_addenum(t_jmenu *menu, t_jcommand *command, t_symbol *text);
ZOV_API t_atom_long jmenu_addenum2(t_jmenu *menu, t_jcommand *command, const char *text, t_jmenuitem **item);
/* One item per symbol ("-" a separator, whose id is 0) with the ids written to ids when given. */
ZOV_API void jmenu_enumerate_symbolarray(t_jmenu *menu, t_jcommand *command, long count, t_symbol **strings,
                                         t_atom_long *ids);
ZOV_API void jmenu_command_invalidate(t_symbol *message, t_jmenu *menu, t_object *owner);
ZOV_API t_zov_err jmenu_enumerate_getfile(struct hashtab *table, t_atom_long id, uint32_t *type, char *name,
                                          short *folder, t_atom_long *data);
ZOV_API void jmenu_enumerate_path(t_jmenu *menu, t_jcommand *command, short folder, long flags,
                                  t_jmenu_filefilter filter, long typemask, struct hashtab *table,
                                  t_symbol *tag);
ZOV_API void jmenu_enumerate_data(t_jmenu *menu, t_jcommand *command, void *unused, t_jmenu_producer producer,
                                  void *context, struct hashtab *table);

ZOV_EXTERN_C_END

#endif
