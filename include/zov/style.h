/* The style menu of a box or patcher and what choosing from it does.
   Valid C. */
#ifndef ZOV_STYLE_H
#define ZOV_STYLE_H

#include "zov/class.h"
#include "zov/jpopupmenu.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* A new menu of "No Style", the local, library and factory styles, with ids
   base | 1, base | (2000 + i), base | (4000 + i), base | (6000 + i); null
   without a context. *checkedrow (counting every row from 0, -1 when none)
   and *section (0 when none) tell where the current style is checked. The
   caller destroys the menu. */
ZOV_API t_jpopupmenu *style_getmenu(t_object *context, t_symbol *current, long baseid, long *checkedrow,
                                    long *section);
/* The style name of a chosen id (without the base): the empty symbol for
   "No Style", a library style merged into the patcher first (under the
   merged name); null for a negative id or one that names no style. */
ZOV_API void style_handlemenu(t_object *context, long id, t_symbol **chosen);

/* Declares the class attribute a style attribute: saved, painted and able
   to take theme colours. */
ZOV_API long class_attr_setstyle(t_class *c, t_symbol *attrname);

ZOV_EXTERN_C_END

#endif
