/* The native menu layer: menus of the menu model, their items (numbered
   from 1), the menu bar and popups. Valid C. */
#ifndef ZOV_SYSMENU_H
#define ZOV_SYSMENU_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

typedef struct t_jm t_sysmenu;
typedef struct jm_model t_sysmenubar;

ZOV_API void sysmenu_init(void);
ZOV_API void sysmenu_shutdown(void);
ZOV_API void sysmenu_update(void);
ZOV_API t_sysmenu *sysmenu_new(long id, const char *title);
ZOV_API void sysmenu_dispose(t_sysmenu *menu);
ZOV_API void sysmenu_appendseparator(t_sysmenu *menu);
/* "X/K" (K the last character, X not starting with a digit) is the item X
   with its own key K. */
ZOV_API void sysmenu_appenditem(t_sysmenu *menu, const char *text);
ZOV_API void sysmenu_appendrawitem(t_sysmenu *menu, const char *text);
ZOV_API long sysmenu_itemcount(t_sysmenu *menu);
ZOV_API void sysmenu_settext(t_sysmenu *menu, long item, const char *text);
/* The buffer must have room for the item's text. */
ZOV_API void sysmenu_gettext(t_sysmenu *menu, long item, char *text);
ZOV_API void sysmenu_gettitle(t_sysmenu *menu, char *buffer);
ZOV_API short sysmenu_getid(t_sysmenu *menu);
ZOV_API void sysmenu_deleteitem(t_sysmenu *menu, long item);
ZOV_API void sysmenu_deleteallitems(t_sysmenu *menu);
ZOV_API void sysmenu_setitem(t_sysmenu *menu, long item, long flag);
ZOV_API void sysmenu_checkitem(t_sysmenu *menu, long item, long flag);
ZOV_API void sysmenu_getcheck(t_sysmenu *menu, long item, short *state);
ZOV_API void sysmenu_setheader(t_sysmenu *menu, long item, long flag);
ZOV_API long sysmenu_gethelp(void);
ZOV_API void sysmenu_setbar(t_sysmenubar *bar);
ZOV_API void sysmenu_clearbar(void);
ZOV_API t_sysmenubar *sysmenu_getbar(void);
ZOV_API void sysmenu_destroybar(t_sysmenubar *bar);
ZOV_API void sysmenu_insert(t_sysmenu *menu, long position);
ZOV_API void sysmenu_insertsubmenu(t_sysmenu *menu);
ZOV_API void sysmenu_assignsubmenu(t_sysmenu *menu, long item, t_sysmenu *submenu);
ZOV_API t_atom_long sysmenu_cmdid_popup(t_sysmenu *menu, long x, long y, long item);
ZOV_API void sysmenu_cmdid_set(t_sysmenu *menu, long item, t_atom_long id);
ZOV_API void sysmenu_copyitems(void *a, void *b, long c, long d, long e);
ZOV_API void sysmenu_setreference(t_sysmenu *menu, long ignored, void *reference);
/* Only kinds 1 (character) and 2 (function key) define a key. */
ZOV_API void sysmenu_setshortcut(t_sysmenu *menu, t_atom_long command, long ignored, long kind, long key,
                                 long modifiers, long fkey);

ZOV_EXTERN_C_END

#endif
