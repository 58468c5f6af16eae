/* Attribute arguments ("@name value..." in box text), box dictionaries,
   and the per-object attribute states: frozen, disabled and invisible
   attributes and enabled enumeration items. Valid C and C++. */
#ifndef ZOV_ATTR_ARGS_H
#define ZOV_ATTR_ARGS_H

#include "zov/class.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

struct dictionary;
struct linklist;

/* ---- Box text and dictionaries ---- */

/* The index of the first attribute argument (a symbol, or a string object,
   whose text is "@" and at least one more character); ac when there is
   none, and ac itself when it is 0 or less. */
ZOV_API long attr_args_offset(long ac, t_atom *av);
/* Sets every attribute argument that has a value. Flag 1 also sets a
   trailing attribute argument that has none, with no atoms. An unknown or
   not user-settable name posts "\"%s\" is not a valid attribute argument". */
ZOV_API void attr_args_process(void *x, long ac, t_atom *av);
ZOV_API void attr_args_process_flags(void *x, long ac, t_atom *av, long flags);
/* Appends each attribute argument that has a value to the dictionary: one
   atom as an atom, several as an atom array. Only symbols start one. */
ZOV_API void attr_args_dictionary(struct dictionary *d, long ac, t_atom *av);
/* Sets the attributes named by the dictionary's keys ("style" and
   "parameter_enable" skipped), then the dynamic colours, then
   "parameter_enable"; afterwards no attribute counts as touched. */
ZOV_API void attr_dictionary_process(void *x, struct dictionary *d);
/* Posts "invalid attribute %s" for each key that names no attribute the
   dictionary may set. */
ZOV_API void attr_dictionary_check(void *x, struct dictionary *d);

/* ---- Attribute states ---- */

/* Freezes (non-zero) or thaws the attribute: a frozen attribute keeps the
   value it had when frozen apart from its current one. 0; -1 when the
   object has no such attribute, or to thaw one never frozen. */
ZOV_API t_zov_err object_attr_freeze(void *x, t_symbol *name, long freeze);

/* 0 or 1. Disabled attributes are shown but not editable; invisible ones
   are not shown. The setters return 0, or -1 for a missing attribute. */
ZOV_API long object_attr_getdisabled(void *x, t_symbol *name);
ZOV_API t_zov_err object_attr_setdisabled(void *x, t_symbol *name, long flag);
ZOV_API long object_attr_getinvisible(void *x, t_symbol *name);
ZOV_API t_zov_err object_attr_setinvisible(void *x, t_symbol *name, long flag);

/* The enabled items of an enumeration attribute, in a block the caller
   frees with sysmem_freeptr (or in its own array). -1 when none are set. */
ZOV_API t_zov_err object_attr_getenumenabled(void *x, t_symbol *name, long *ac, t_atom **av);

/* Appends to *list (made when it holds null) the names of the attributes a
   user can read and set that are neither aliases, invisible, hidden from
   the quick reference nor obsolete. Flag 1 leaves out box attributes; flag
   2 keeps only the object's own instance attributes and never "autosave". */
ZOV_API void object_getattrlist(void *x, long flags, struct linklist **list);

/* Replaces the dollar arguments of the atoms in place with the arguments of
   the object's patcher. 0; -1 when the object has no patcher. */
ZOV_API t_zov_err object_replaceargs(void *x, long ac, t_atom *av, char flag_a, char flag_b);

/* Accessors for obsolete attributes: reading gives nothing, writing does
   nothing. Both return 0. */
ZOV_API t_zov_err object_attr_obsolete_getter(void *x, void *attr, long *ac, t_atom **av);
ZOV_API t_zov_err object_attr_obsolete_setter(void *x, void *attr, long ac, t_atom *av);

ZOV_EXTERN_C_END

#endif
