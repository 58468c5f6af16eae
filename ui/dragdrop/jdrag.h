// The drag: one process-wide object that every drag reuses. A source resets
// it and adds items; it travels through the toolkit as its text form, which
// only ever names this one object.
#pragma once

#include "zov/jdrag.h"
#include "zov/jgraphics.h"

extern "C" {

// Registers the drag, drop-action and drag-item classes.
ZOV_API void jdrag_initclass(void);
// The drag, emptied of items, actions, content key and forced menu.
ZOV_API t_object *jdrag_new(void);
// The drag, reset only when it does not hold the content of this key.
ZOV_API t_object *jdrag_newhash(t_symbol *key, char *isnew);
// Appends an item whose object its source keeps.
ZOV_API void jdrag_addsource(t_object *drag, t_object *object, void *extra);
// The text form (static buffer) and back; only the drag's own text gives it.
ZOV_API const char *jdrag_tostring(t_object *drag);
ZOV_API t_object *jdrag_fromstring(const char *text);
ZOV_API long jdrag_actioncount(t_object *drag);
ZOV_API void jdrag_setglobalcoords(t_object *drag, int x, int y);
ZOV_API void jdrag_clearactions(t_object *drag);
// As jdrag_add, carried out once per item.
ZOV_API void jdrag_add_iterated(t_object *drag, t_object *target, t_symbol *message, const char *label,
                                void *argument);
// The item's file name without folder or patcher suffix.
ZOV_API t_symbol *jdrag_getitemsymbol(t_object *drag, long index);
// Every item's name as a symbol atom; the caller frees the array.
ZOV_API void jdrag_attribute_getnames(t_object *drag, long *count, t_atom **names);
ZOV_API t_object *jdrag_createobject_flags(t_object *drag, t_object *view, t_dictionary *d, long index,
                                           long flags);

// Colour and URL drags (made once per content) as text forms.
ZOV_API const char *jdrag_color_tostring(t_symbol *label, int dynamicmode, t_symbol *dynamicname, int dynamicon,
                                         double red, double green, double blue, double alpha);
ZOV_API const char *jdrag_url_tostring(const char *text);
// The file item class, registered on first need.
ZOV_API void filedrag_initclass(void);
ZOV_API t_object *filedrag_new(t_symbol *key, t_symbol *name, t_symbol *role);
ZOV_API void colordrag_initclass(void);
ZOV_API void urldrag_initclass(void);

}
