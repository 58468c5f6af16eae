/* The window object ("jwind" in "nobox"): closing with the save prompt,
   saving, the front-to-back order of windows, full screen, moves onto the
   main display and untitled names. Valid C. */
#ifndef ZOV_JWIND_H
#define ZOV_JWIND_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

struct _jwind;

ZOV_API void jwind_initclass(void);

/* 0 closed or hidden, -1 cancelled. */
ZOV_API long jwind_close(struct _jwind *x);

/* The object that owns the window record. */
ZOV_API t_object *jwind_getowner(struct _jwind *x);

ZOV_API long jwind_getcount(void);
ZOV_API struct _jwind *jwind_getat(long index);
ZOV_API struct _jwind *jwind_getactive(void);
ZOV_API struct _jwind *jwind_gettopwindow(void);
ZOV_API struct _jwind *jwind_getbottomwindow(void);
ZOV_API struct _jwind *jwind_getnext(struct _jwind *x);
ZOV_API struct _jwind *jwind_getprev(struct _jwind *x);
ZOV_API void jwind_checkactive(struct _jwind *x);
ZOV_API long jwind_isactivenonfloatingwindow(void *toplevelwindow);
ZOV_API long jwind_isfloating(void *toplevelwindow);
ZOV_API long jwind_anymodalwindowsactive(void);
ZOV_API long jwind_canfullscreen(void);
ZOV_API void jwind_prepareforfullscreen(struct _jwind *x);
ZOV_API void jwind_restorepostfullscreen(struct _jwind *x);
ZOV_API void jwind_movecomponenttomainscreen(void *component, long *xoffset, long *yoffset);
ZOV_API void jwind_moveallwindowstomaindisplay(void);
ZOV_API void jwind_close_temporaries(void);
ZOV_API void jwind_notifyprocessactive(long active);
ZOV_API void jwind_refreshscrollbarmode(void);

/* Untitled names: "Untitled" and a counter that starts at 1; a number in
   use moves the counter past it. */
ZOV_API void jwind_setuntitlednum_inuse(long number);
ZOV_API t_symbol *jwind_getuntitledprefix(void);
/* The next untitled name; the counter grows by one. */
ZOV_API t_symbol *jwind_nextuntitled(void);

ZOV_EXTERN_C_END

#endif
