/* Named arrays, strings and dictionaries: their registries, how they travel
   between objects by name, the dictionary message syntax and the sending of
   dictionary values. Valid C and C++. */
#ifndef ZOV_DATAOBJ_H
#define ZOV_DATAOBJ_H

#include "zov/atomarray.h"
#include "zov/dictionary.h"
#include "zov/types.h"
#include "zov/zstring.h"

ZOV_EXTERN_C_BEGIN

/* ---- Registries: "array", "string" and "dictionary" name spaces ---- */

/* Registers x under *name; a null or empty name is replaced by a unique one,
   written back. The value to use from then on: x, the same-class value
   already registered (x freed), or null (x freed) on a clash with another
   class. */
ZOV_API t_object *arrayobj_register(t_object *x, t_symbol **name);
ZOV_API t_zov_err arrayobj_unregister(t_object *x);
/* With one reference, given back with the release; null when not found. */
ZOV_API t_atomarray *arrayobj_findregistered_retain(t_symbol *name);
ZOV_API t_zov_err arrayobj_release(t_atomarray *x);
/* An independent copy the caller owns, or null. */
ZOV_API t_atomarray *arrayobj_findregistered_clone(t_symbol *name);
/* The name x is registered under in any name space, or null. */
ZOV_API t_symbol *arrayobj_namefromptr(t_object *x);

ZOV_API t_object *stringobj_register(t_object *x, t_symbol **name);
ZOV_API t_zov_err stringobj_unregister(t_object *x);
ZOV_API t_string *stringobj_findregistered_retain(t_symbol *name);
ZOV_API t_zov_err stringobj_release(t_string *x);
ZOV_API t_string *stringobj_findregistered_clone(t_symbol *name);
ZOV_API t_symbol *stringobj_namefromptr(t_object *x);

ZOV_API t_dictionary *dictobj_register(t_dictionary *d, t_symbol **name);
ZOV_API t_zov_err dictobj_unregister(t_dictionary *d);
ZOV_API t_dictionary *dictobj_findregistered_retain(t_symbol *name);
ZOV_API t_zov_err dictobj_release(t_dictionary *d);
ZOV_API t_dictionary *dictobj_findregistered_clone(t_symbol *name);
ZOV_API t_symbol *dictobj_namefromptr(t_dictionary *d);

/* ---- Values as plain atoms ---- */

/* 0 with a new atom list the caller frees (objects reduced: strings to their
   texts, arrays and dictionaries to their "obj:" symbols); -1 when nothing
   is registered under name. *found is 1 when something is. */
ZOV_API t_zov_err arrayobj_toatomlist(t_symbol *name, long *ac, t_atom **av, long *found);
ZOV_API t_zov_err arrayobj_cloneatoms_reducing(t_atomarray *x, long *ac, t_atom **av);
/* One symbol atom with the string's text; *av is allocated when null. */
ZOV_API t_zov_err stringobj_toatomlist(t_symbol *name, long *ac, t_atom **av, long *found);

/* Replaces a value object in *a by its "obj:namespace:name" symbol. Flags 1
   registers an unnamed value and keeps one reference. 1 for an object of
   another class ("<other-object>"), else 0. */
ZOV_API long dictobj_atom_safety_flags(t_atom *a, long flags);
ZOV_API long dictobj_atom_safety(t_atom *a);
/* Releases the dictionary or array held by a. */
ZOV_API void dictobj_atom_release(t_atom *a);
/* Value references in av replaced by owned copies into dst (room for ac);
   the pairs "dictionary name" and the like count. The atoms written. */
ZOV_API long dictobj_convertatoms2(long ac, t_atom *av, t_atom *dst);

/* 0 when equivalent, non-zero otherwise. */
ZOV_API long arrayobj_compare_objects(t_object *a, t_object *b);
ZOV_API long arrayobj_compare_atoms_complex(t_atom *a, t_atom *b);
/* Equivalence without reading symbols as "obj:" names: 0 or 1. */
ZOV_API long arrayobj_compare_atoms(t_atom *a, t_atom *b);
/* One element as a plain atom for sending. An object becomes its "obj:"
   symbol; its reference goes to *held (released at once when held is null,
   which leaves a registered name valid only while something else holds the
   value). With prefersym a short string becomes the symbol of its text. */
ZOV_API t_object *arrayobj_prep_atom_for_output(t_atom *in, t_atom *out, long prefersym, t_object **held);

/* The shared empty values that stand for "emptyarray" and "emptystring". */
ZOV_API t_atomarray *arrayobj_emptyarray(void);
ZOV_API t_string *stringobj_emptystring(void);

/* ---- Value-processing objects ---- */

/* Message kinds handed to an atom procedure. */
enum e_arrayobj_kind {
    ARRAYOBJ_KIND_INT = 1,
    ARRAYOBJ_KIND_FLOAT = 2,
    ARRAYOBJ_KIND_LIST = 3,
    ARRAYOBJ_KIND_ANYTHING = 4,
    ARRAYOBJ_KIND_DICTIONARY = 5,
    ARRAYOBJ_KIND_ARRAY = 6,
    ARRAYOBJ_KIND_STRING = 7
};

/* The class flag of classes whose values may hold value atoms. */
#define ARRAYOBJ_CLASS_FLAG_DATA 0x10000000L

ZOV_API void arrayobj_setupclass(t_class *c, long incount, long outcount, long flags);
ZOV_API void stringobj_setupclass(t_class *c, long incount, long outcount, long flags);
ZOV_API void arrayobj_setupobject_direct(t_object *x, long incount, long outcount);
ZOV_API void stringobj_setupobject_direct(t_object *x, long incount, long outcount);
/* Sixteen entries: input values 0..7, output values 8..15. */
ZOV_API void arrayobj_lock_direct(t_object *x, t_atomarray **table, long incount, long outcount);
ZOV_API void arrayobj_unlock(t_object *x, t_atomarray **table);
ZOV_API void stringobj_lock_direct(t_object *x, t_string **table, long incount, long outcount);
ZOV_API void stringobj_unlock(t_object *x, t_string **table);
/* The value of input (output) slot n, or null. */
ZOV_API t_atomarray *arrayobj_inlet_value(t_object *x, long n);
ZOV_API t_atomarray *arrayobj_outlet_value(t_object *x, long n);
ZOV_API t_string *stringobj_inlet_value(t_object *x, long n);
ZOV_API t_string *stringobj_outlet_value(t_object *x, long n);
/* Sends output slot n by its name. */
ZOV_API void arrayobj_outlet_send(t_object *x, long n);
ZOV_API void stringobj_outlet_send(t_object *x, long n);

ZOV_API t_zov_err arrayobj_setatoms(t_object *x, t_symbol *s, long ac, t_atom *av, long kind);
ZOV_API t_zov_err stringobj_setatoms(t_object *x, t_symbol *s, long ac, t_atom *av, long kind);
ZOV_API t_zov_err arrayobj_atomproc_default(t_object *x, long ac, t_atom *av, long kind);
ZOV_API t_zov_err arrayobj_atomproc_default_impl(t_object *x, long ac, t_atom *av, long kind, long clone);
ZOV_API t_zov_err stringobj_stringproc_default(t_object *x, const char *text);

/* Lends a buffer of at least count atoms from the cache stored under key
   ("atomcache" when null or empty); give it back with the return. */
ZOV_API t_atom *arrayobj_acquireatomcache_ext(t_object *x, long count, const char *key);
ZOV_API void arrayobj_returnatomcache_ext(t_object *x, t_atom *buffer, const char *key);
/* Makes the atom cache stored under key. */
ZOV_API t_zov_err arrayobj_atomcache_add(t_object *x, const char *key);

/* The character position of the first sought text in text at or after the
   character start, or -1; an empty sought text never matches. */
ZOV_API long stringobj_indexof_impl(const char *text, const char *sought, long start);

/* ---- Dictionary message syntax ---- */

ZOV_API t_zov_err dictobj_key_parse(t_object *x, t_dictionary *d, t_atom *akey, long create,
                                    t_dictionary **targetdict, t_symbol **targetkey, long *index);
ZOV_API long dictobj_convertatoms(long ac, t_atom *av, void *unused, t_atom *dst);
ZOV_API t_zov_err dictobj_jsonfromstring(long *jsonsize, char **json, const char *str);
ZOV_API t_zov_err dictobj_dictionaryfromstring(t_dictionary **d, const char *str, int str_is_already_json,
                                               char *errorstring);
ZOV_API t_zov_err dictobj_dictionaryfromatoms(t_dictionary **d, long argc, t_atom *argv);
ZOV_API t_zov_err dictobj_objectfromatoms_extended(t_object **o, t_symbol *msg, long argc, t_atom *argv);
ZOV_API t_zov_err dictobj_dictionaryfromatoms_extended(t_dictionary **d, t_symbol *msg, long argc, t_atom *argv);
ZOV_API t_zov_err dictobj_dictionarytoatoms(t_dictionary *d, long *argc, t_atom **argv);
ZOV_API t_symbol *dictobj_atomtotype(t_atom *a);
ZOV_API long dictobj_validate(t_object *templatedict, t_object *candidate);

/* ---- Dictionary values in outgoing messages ---- */

ZOV_API t_zov_err dictobj_outlet_atoms(void *out, long argc, t_atom *argv);
ZOV_API t_zov_err dictobj_outlet_atoms_prefix(void *out, t_symbol *prefix, long argc, t_atom *argv);
ZOV_API t_zov_err dictobj_outlet_atoms_prefix_ext(void *out, t_symbol *prefix, long argc, t_atom *argv,
                                                  long legacy);

/* ---- The dict box ---- */

/* The change notification of a dict or dictwrap record for d (null: its own
   dictionary). */
ZOV_API void dictobj_modify(t_object *x, t_dictionary *d);
ZOV_API short dictobj_cache_filepath(t_object *x, short *path, const char *filename);
ZOV_API long dictobj_watch_begin(t_object *x, short path, const char *filename);

ZOV_EXTERN_C_END

#endif
