// Styles: named sets of style attribute values, the global style holding
// the default look, and the tables that name them.
#pragma once

#include "zov/dictionary.h"
#include "zov/types.h"

extern "C" {

ZOV_API void style_initclass(void);
ZOV_API t_object *style_new(t_symbol *name);
ZOV_API t_object *style_getglobal(void);
ZOV_API void style_resetdefault(void);
ZOV_API void style_setdefaultvalue(t_symbol *attrname, long ac, t_atom *av);
ZOV_API void style_setvalueof(t_object *style, t_symbol *attrname, t_symbol *classname, long ac, t_atom *av);
ZOV_API long style_getvalueof(t_object *style, t_symbol *attrname, t_symbol *asked, t_symbol *classname,
                              long *ac, t_atom **av, t_object *x);
ZOV_API long style_object_attr_containsvalue(t_object *node, t_object *x, t_symbol *attrname);
ZOV_API long style_mergevalue(t_object *from, t_object *to, t_symbol *attrname, t_symbol *classname);
ZOV_API void style_copy(t_object *context, t_object *from, t_object *to);
ZOV_API void style_copy_internal(t_object *context, t_object *from, t_object *to, long replace);
ZOV_API t_object *style_context(t_object *x);
ZOV_API t_symbol *style_hash(t_object *x, t_symbol *name);
ZOV_API t_object *style_lookup(t_object *x, t_symbol *name);
ZOV_API void style_store(t_object *patcher, t_symbol *name, t_object *style);
// With no object and deletefile, the library file "<name>.zovstyle" goes too.
ZOV_API void style_remove(t_object *x, t_symbol *name, long deletefile);
// The global table for null or a patcher-less object; the object's own
// table, made when missing with create; else the global table.
ZOV_API struct hashtab *style_gethashtab(t_object *x, long create);
ZOV_API void style_getnames(t_object *x, long *count, t_symbol ***names);
ZOV_API void style_getfactorynames(long *count, t_symbol ***names);
ZOV_API t_symbol *style_makeuniquename(t_object *x, long multi);
ZOV_API long style_equal(t_object *a, t_object *b);
ZOV_API long style_color_equal(const t_atom *a, const t_atom *b);
// The factory and greenroom tables, filled by the style library.
ZOV_API struct hashtab *style_factorytable(void);
ZOV_API struct hashtab *style_greenroomtable(void);

// The record's fields, for the modules of the style machinery.
ZOV_API t_symbol *style_getname(t_object *style);
// The name only: the tables keep their keys.
ZOV_API void style_setname(t_object *style, t_symbol *name);
// A library style not written to its file yet.
ZOV_API long style_getdirty(t_object *style);
ZOV_API void style_setdirty(t_object *style, long dirty);
ZOV_API t_symbol *style_getparentname(t_object *style);
ZOV_API void style_setparentname(t_object *style, t_symbol *parent);
ZOV_API long style_getmulti(t_object *style);
ZOV_API void style_setmulti(t_object *style, long multi);
ZOV_API void style_setcontext(t_object *style, t_object *context);
ZOV_API long style_isstyle(t_object *x);
// The patcher of a box or of an object in one ("#P" in its extension
// store, else a box's patcher), or null.
ZOV_API t_object *style_boxpatcher(t_object *x);
// Attribute -> { class key -> atoms } (borrowed).
ZOV_API t_dictionary *style_getvalues(t_object *style);
ZOV_API t_symbol *style_getclassname(t_object *style);
ZOV_API void style_setclassname(t_object *style, t_symbol *classname);
ZOV_API long style_getmark(t_object *style);
ZOV_API void style_setmark(t_object *style, long mark);
// 1 when the attribute's defined flag is set.
ZOV_API long style_defines(t_object *style, t_symbol *attrname);
ZOV_API void style_markdefined(t_object *style, t_symbol *attrname);

// The style class's own attributes and its methods beyond the lookup ones.
void style_class_addattributes(t_class *c);
ZOV_API void style_appendtodictionary(t_object *style, t_dictionary *d);

}
