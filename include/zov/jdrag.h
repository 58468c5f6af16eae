/* Drags onto patchers, boxes and grids: one drag object holds the dragged
   items; a receiver offers drop actions and carries out the chosen one. */
#ifndef ZOV_JDRAG_H
#define ZOV_JDRAG_H

#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* Number of items. */
ZOV_API long jdrag_itemcount(t_object *drag);
/* The object of an item, null when there is no such item. */
ZOV_API t_object *jdrag_getobject(t_object *drag, long index);
/* 1 when every item's role (flag bit 0 clear) or any item's role (set) is
   the role, else 0. */
ZOV_API long jdrag_matchdragrole(t_object *drag, t_symbol *role, long flags);
/* Offers an action: its message goes to the receiver with the drag, the
   item index, the view and the argument. The label may hold one "%s", the
   first item's name. */
ZOV_API void jdrag_add(t_object *drag, t_object *target, t_symbol *message, const char *label, void *argument);
/* The read-into and connect-a-message-box actions for an object or a box. */
ZOV_API void jdrag_object_add(t_object *drag, t_object *object, t_symbol *message);
ZOV_API void jdrag_box_add(t_object *drag, t_object *box, t_symbol *message);
/* The name of an item, quoted on request (static buffer). */
ZOV_API char *jdrag_getitemstring(t_object *drag, long index, long quote, long escape);
/* The drop point in the receiving view's patcher coordinates. */
ZOV_API void jdrag_getlocation(t_object *drag, long index, double *x, double *y);
/* The next created box is placed by this box. */
ZOV_API void jdrag_setboxlocation(t_object *drag, t_object *box);
/* Carries out a drop on the receiver: the first action, or one chosen from
   a menu. */
ZOV_API void jdrag_process_drop(t_object *drag, t_object *receiver, t_object *view, t_symbol *unused,
                                void *unused2, double x, double y);
/* Boxes made from a drop, at the drop point; null on failure. */
ZOV_API t_object *jdrag_createobject(t_object *drag, t_object *view, t_dictionary *d, long index);
ZOV_API t_object *jdrag_createnewobj(t_object *drag, t_object *view, const char *classname, const char *args,
                                     long index);
ZOV_API t_object *jdrag_createmessage(t_object *drag, t_object *view, t_symbol *selector, long ac, t_atom *av,
                                      long index);

ZOV_EXTERN_C_END

#endif
