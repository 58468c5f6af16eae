/* Desktop overlays: borderless windows on the desktop that an owner object
   paints and that pass mouse events to it, shown and hidden with fades.
   Valid C. */
#ifndef ZOV_JDESKTOPUI_H
#define ZOV_JDESKTOPUI_H

#include "zov/jgraphics.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

typedef struct _jdesktopui t_jdesktopui;

/* Flag 2: the overlay stays on the desktop while transparent. */
ZOV_API t_jdesktopui *jdesktopui_new(t_object *owner, long flags, t_rect *rect);
ZOV_API void jdesktopui_destroy(t_jdesktopui *x);
ZOV_API void jdesktopui_setvisible(t_jdesktopui *x, long way);
ZOV_API void jdesktopui_setalwaysontop(t_jdesktopui *x, long way);
ZOV_API void jdesktopui_setrect(t_jdesktopui *x, t_rect *rect);
ZOV_API void jdesktopui_getrect(t_jdesktopui *x, t_rect *rect);
ZOV_API void jdesktopui_setposition(t_jdesktopui *x, double left, double top);
ZOV_API void jdesktopui_setfadetimes(t_jdesktopui *x, int fade_in_ms, int fade_out_ms);
ZOV_API t_jgraphics *jdesktopui_get_jgraphics(t_jdesktopui *x);
ZOV_API void jdesktopui_redraw(t_jdesktopui *x);
ZOV_API void jdesktopui_redrawrect(t_jdesktopui *x, t_rect *rect);

ZOV_EXTERN_C_END

#endif
