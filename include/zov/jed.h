/* The text editor ("jed"): its windows and the names its code colouring
   knows. Valid C. */
#ifndef ZOV_JED_H
#define ZOV_JED_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* Colours name as a function of the syntax ".js", ".expr" or ".lua" from
   then on: flag non-zero for the second list (object or user functions),
   zero for the core functions. Other syntaxes and names already known are
   ignored. */
ZOV_API void syntax_addtoken(t_symbol *syntax, const char *name, long flag);

/* A new text editor window ("jed") for the owner, which may be null; shown
   at once unless flags bit 0 is set. Null when it cannot be made. */
ZOV_API t_object *jed_new(t_object *owner, long flags);
/* Opens the file as text in a new window: 0, or -1 when it cannot be read
   or shown. */
ZOV_API long jed_openfile(const char *filename, short path);
/* A new owner-less window showing the message buffer's text, or null. */
ZOV_API void *jed_binbuf(struct binbuf *b);
/* The factor text editor font sizes are multiplied by. */
ZOV_API double jgraphics_getfontscale(void);
/* 1 when the object's "fontface" is italic (2 or 3), else 0. */
ZOV_API long jbox_get_font_slant(t_object *b);
/* 1 when the object's "fontface" is bold (1 or 3), else 0. */
ZOV_API long jbox_get_font_weight(t_object *b);

ZOV_EXTERN_C_END

#endif
