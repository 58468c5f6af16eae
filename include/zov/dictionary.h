/* Dictionaries: key symbols mapped to values, remembering the order in
   which keys were first added. Objects of the "nobox" class "dictionary",
   whose entries are objects of the class "dictionary_entry". Values are
   atoms; several atoms under one key are held as one atom array. Object
   values are owned by the dictionary unless their entry's flags hold 1 or 2.
   Valid C and C++. */
#ifndef ZOV_DICTIONARY_H
#define ZOV_DICTIONARY_H

#include "zov/class.h"
#include "zov/hashtab.h"
#include "zov/linklist.h"
#include "zov/sysmem.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

#define DICTIONARY_DEFAULT_SLOTS 59

/* Entry flags: the freeing flags of zov/linklist.h (1 and 2 not owned, 4 a
   memory block freed with sysmem_freeptr), and on input to an append: */
#define DICTIONARY_FLAG_CLONE 0x2000L /* store an owned clone of the object */

/* The layout is fixed; change it only through the functions. */
typedef struct dictionary {
    t_object d_obj;
    hashtab *d_hashtab;     /* key symbol -> dictionary_entry */
    linklist *d_linklist;   /* the same entries in insertion order */
    void *d_lock;           /* recursive mutex */
    char d_locking;         /* 1: every operation takes d_lock; 0 after dictionary_readonly(d, 1) */
} dictionary;
typedef dictionary t_dictionary;

typedef struct dictionary_entry {
    t_object de_obj;
    t_symbol *de_key;
    t_atom de_value;
    t_atom_long de_flags;   /* who owns an object value */
} dictionary_entry;
typedef dictionary_entry t_dictionary_entry;

/* The classes "dictionary" and "dictionary_entry" and the box class
   "dict.compare"; made on first use, later calls do nothing. */
ZOV_API void dictionary_initclass(void);

/* Making and freeing. Freed with object_free, which releases every owned
   value. A slot count of 0 or less gives 59, an even one is raised by one. */
ZOV_API t_dictionary *dictionary_new(void);
ZOV_API t_dictionary *dictionary_new_hashsize(long slotcount);
ZOV_API void dictionary_free(t_dictionary *d);

/* Entries. A null atom gives an ATOM_NONE value. */
ZOV_API t_dictionary_entry *dictionary_entry_new(t_symbol *key, const t_atom *value);
ZOV_API void dictionary_entry_free(t_dictionary_entry *entry);
ZOV_API t_symbol *dictionary_entry_getkey(t_dictionary_entry *entry);
ZOV_API void dictionary_entry_getvalue(t_dictionary_entry *entry, t_atom *value);
/* The atoms by pointer, an atom array expanded, string objects converted
   into symbols in the dictionary itself (see below). */
ZOV_API t_zov_err dictionary_entry_getvalues(t_dictionary_entry *entry, long *argc, t_atom **argv);
ZOV_API t_zov_err dictionary_entry_getvalues_ext(t_dictionary_entry *entry, long convert, long *argc,
                                                 t_atom **argv);

/* Appending: a new key goes to the end of the order, an existing key keeps
   its place and its old owned value is released. 0 or -1. */
ZOV_API t_zov_err dictionary_appendatom_flags(t_dictionary *d, t_symbol *key, const t_atom *value,
                                              long flags);
ZOV_API t_zov_err dictionary_appendlong(t_dictionary *d, t_symbol *key, t_atom_long value);
ZOV_API t_zov_err dictionary_appendfloat(t_dictionary *d, t_symbol *key, double value);
ZOV_API t_zov_err dictionary_appendsym(t_dictionary *d, t_symbol *key, t_symbol *value);
ZOV_API t_zov_err dictionary_appendatom(t_dictionary *d, t_symbol *key, const t_atom *value);
/* The dictionary owns the object. */
ZOV_API t_zov_err dictionary_appendobject(t_dictionary *d, t_symbol *key, t_object *value);
ZOV_API t_zov_err dictionary_appendobject_flags(t_dictionary *d, t_symbol *key, t_object *value, long flags);
/* -1 unless the object's class is "dictionary" or "atomarray". */
ZOV_API t_zov_err dictionary_appenddictionary(t_dictionary *d, t_symbol *key, t_object *value);
ZOV_API t_zov_err dictionary_appendatomarray(t_dictionary *d, t_symbol *key, t_object *value);
/* A new string object holding a copy of the text. */
ZOV_API t_zov_err dictionary_appendstring(t_dictionary *d, t_symbol *key, const char *value);
/* Always an atom array, also for one atom. Flags exactly 0x2000 clone the
   objects; 1 or 2 make the array not own them. */
ZOV_API t_zov_err dictionary_appendatoms(t_dictionary *d, t_symbol *key, long argc, t_atom *argv);
ZOV_API t_zov_err dictionary_appendatoms_flags(t_dictionary *d, t_symbol *key, long argc, t_atom *argv,
                                               long flags);
/* The atoms of a message buffer; -1 for an empty one. */
ZOV_API t_zov_err dictionary_appendbinbuf(t_dictionary *d, t_symbol *key, void *bb);
/* The value of the object's attribute (its frozen value when frozen is set). */
ZOV_API t_zov_err dictionary_appendattribute(t_dictionary *d, t_symbol *key, t_symbol *attrname, t_object *obj);
ZOV_API t_zov_err dictionary_appendattribute_frozen(t_dictionary *d, t_symbol *key, t_symbol *attrname,
                                                    long frozen, t_object *obj);

/* Removing. deleteentry releases an owned value; chuckentry hands it to the
   caller. With index 0 or more and an atom-array value of at least two
   atoms, deleteentry_ex removes that element only. */
ZOV_API t_zov_err dictionary_deleteentry(t_dictionary *d, t_symbol *key);
ZOV_API t_zov_err dictionary_deleteentry_ex(t_dictionary *d, t_symbol *key, long index);
ZOV_API t_zov_err dictionary_chuckentry(t_dictionary *d, t_symbol *key);
/* Every entry goes; the hash table is back to 59 slots. */
ZOV_API t_zov_err dictionary_clear(t_dictionary *d);

/* Inspection. Key arrays are new blocks released with dictionary_freekeys;
   getkeys follows the hash slots, getkeys_ordered the insertion order. */
ZOV_API long dictionary_hasentry(t_dictionary *d, t_symbol *key);
ZOV_API t_atom_long dictionary_getentrycount(t_dictionary *d);
ZOV_API t_zov_err dictionary_getkeys(t_dictionary *d, long *numkeys, t_symbol ***keys);
ZOV_API t_zov_err dictionary_getkeys_ordered(t_dictionary *d, long *numkeys, t_symbol ***keys);
ZOV_API void dictionary_freekeys(t_dictionary *d, long numkeys, t_symbol **keys);
/* fn is void fn(t_dictionary_entry *entry, void *arg), called in insertion
   order with the dictionary's lock held: it may read and append. */
ZOV_API void dictionary_funall(t_dictionary *d, method fn, void *arg);

/* Locking. readonly(d, 1) switches every lock off (one thread only);
   readonly(d, 0) switches them on again. The transaction calls take the
   recursive lock around several operations whatever the mode. */
ZOV_API t_zov_err dictionary_readonly(t_dictionary *d, long flag);
ZOV_API t_zov_err dictionary_transaction_lock(t_dictionary *d);
ZOV_API t_zov_err dictionary_transaction_unlock(t_dictionary *d);

/* The JSON text in a handle the caller frees with sysmem_freehandle; and
   the content of a JSON object text taken over (size is not used). */
ZOV_API t_zov_err dictionary_serializeblob(t_dictionary *d, t_handle *h);
ZOV_API t_zov_err dictionary_deserializeblob(t_dictionary *d, long size, const char *text);

/* The class's prototype, made (unlocked, owned by the class) on first use. */
ZOV_API t_dictionary *dictionary_prototypefromclass(t_class *c);

/* Reading values. Results are 0, or -1 for a null argument, a missing key
   or a value of the wrong kind.

   String conversion: where a getter converts (the plain forms, or convert
   non-zero), a value holding a string object is rewritten in the
   dictionary itself as the symbol of its text and the string object is
   freed: pointers to it obtained earlier become invalid. Copying getters
   convert only their copy. Atoms handed out by pointer stay owned by the
   dictionary and are valid until the entry changes or goes. */
ZOV_API t_zov_err dictionary_getatom(t_dictionary *d, t_symbol *key, t_atom *value);
ZOV_API t_zov_err dictionary_getatom_ext(t_dictionary *d, t_symbol *key, long convert, t_atom *value);
ZOV_API t_zov_err dictionary_getatom_unchanged(t_dictionary *d, t_symbol *key, t_atom *value);
/* Numbers convert; a symbol is read as a number ("%s: bad number" and 0
   when it holds none). 0 whenever the key exists. */
ZOV_API t_zov_err dictionary_getlong(t_dictionary *d, t_symbol *key, t_atom_long *value);
ZOV_API t_zov_err dictionary_getfloat(t_dictionary *d, t_symbol *key, double *value);
/* -1 and the empty symbol for a value that is no symbol. */
ZOV_API t_zov_err dictionary_getsym(t_dictionary *d, t_symbol *key, t_symbol **value);
/* Converts: a string value gives -1. */
ZOV_API t_zov_err dictionary_getobject(t_dictionary *d, t_symbol *key, t_object **value);
ZOV_API t_zov_err dictionary_getobject_ext(t_dictionary *d, t_symbol *key, long convert, t_object **value);
/* No conversion; no new reference. */
ZOV_API t_zov_err dictionary_getdictionary(t_dictionary *d, t_symbol *key, t_object **value);
ZOV_API t_zov_err dictionary_getatomarray(t_dictionary *d, t_symbol *key, t_object **value);
/* The value as text, without conversion: -1 only for a missing key. */
ZOV_API t_zov_err dictionary_getstring(t_dictionary *d, t_symbol *key, const char **value);

/* The default is used when the plain form fails (getdefsym: also for a
   value that is no symbol). getdefatoms and copydefatoms both hand out a
   pointer into the stored value; without the key argv becomes def and argc
   is left as it was. */
ZOV_API t_zov_err dictionary_getdeflong(t_dictionary *d, t_symbol *key, t_atom_long *value, t_atom_long def);
ZOV_API t_zov_err dictionary_getdeffloat(t_dictionary *d, t_symbol *key, double *value, double def);
ZOV_API t_zov_err dictionary_getdefsym(t_dictionary *d, t_symbol *key, t_symbol **value, t_symbol *def);
ZOV_API t_zov_err dictionary_getdefatom(t_dictionary *d, t_symbol *key, t_atom *value, t_atom *def);
ZOV_API t_zov_err dictionary_getdefstring(t_dictionary *d, t_symbol *key, const char **value, const char *def);
ZOV_API t_zov_err dictionary_getdefatoms(t_dictionary *d, t_symbol *key, long *argc, t_atom **argv, t_atom *def);
ZOV_API t_zov_err dictionary_copydefatoms(t_dictionary *d, t_symbol *key, long *argc, t_atom **argv, t_atom *def);

/* Atom lists: get by pointer, copy into a new block the caller frees with
   sysmem_freeptr (or into the caller's array when *argc and *argv are
   non-zero: at most *argc atoms). expand clear keeps an atom array as one
   object atom. */
ZOV_API t_zov_err dictionary_getatoms(t_dictionary *d, t_symbol *key, long *argc, t_atom **argv);
ZOV_API t_zov_err dictionary_getatoms_ext(t_dictionary *d, t_symbol *key, long convert, long *argc,
                                          t_atom **argv);
ZOV_API t_zov_err dictionary_getatoms_ext2(t_dictionary *d, t_symbol *key, long convert, long *argc,
                                           t_atom **argv, long expand);
ZOV_API t_zov_err dictionary_copyatoms(t_dictionary *d, t_symbol *key, long *argc, t_atom **argv);
ZOV_API t_zov_err dictionary_copyatoms_ext(t_dictionary *d, t_symbol *key, long convert, long *argc,
                                           t_atom **argv);
ZOV_API t_zov_err dictionary_copyatoms_ext2(t_dictionary *d, t_symbol *key, long convert, long *argc,
                                            t_atom **argv, long expand);

/* Key paths: segments joined by "::", each but the last naming a
   dictionary, optionally an element of an array ("name[2]"); the last may
   select one element ("name[1]", "name[-1]" from the end). errtext, when
   given, is a 2,048-byte buffer for the failure text. */
ZOV_API t_zov_err dictionary_get_ex(t_dictionary *d, t_symbol *key, long *argc, t_atom **argv, char *errtext);
ZOV_API t_zov_err dictionary_getatoms_direct(t_dictionary *d, t_symbol *key, long *argc, t_atom **argv,
                                             char *errtext, long expand, long copy);

/* 1 or 0 (0 for a missing key). The last two convert a string value. */
ZOV_API long dictionary_entryisstring(t_dictionary *d, t_symbol *key);
ZOV_API long dictionary_entryisatomarray(t_dictionary *d, t_symbol *key);
ZOV_API long dictionary_entryisdictionary(t_dictionary *d, t_symbol *key);

/* Sets the object's attribute from the value under key, or from the
   object's class prototype when d is null or lacks the key. */
ZOV_API t_zov_err dictionary_getattribute(t_dictionary *d, t_symbol *key, t_symbol *attrname, t_object *obj);

/* Copying: owned object values are cloned ("object_clone"), unowned ones
   shared; new keys are added in the source's order. -1 for null or for
   src == dst. Note the argument order of copyunique: destination first.
   copyentries copies the keys of a null-terminated array. */
ZOV_API t_dictionary *dictionary_clone(t_dictionary *d);
ZOV_API t_zov_err dictionary_clone_to_existing(t_dictionary *src, t_dictionary *dst);
ZOV_API t_zov_err dictionary_copy_to_existing(t_dictionary *src, t_dictionary *dst);
ZOV_API t_zov_err dictionary_merge_to_existing(t_dictionary *src, t_dictionary *dst);
ZOV_API t_zov_err dictionary_copy_nonunique_to_existing(t_dictionary *src, t_dictionary *dst);
ZOV_API t_zov_err dictionary_copyunique(t_dictionary *dst, t_dictionary *src);
ZOV_API t_zov_err dictionary_copyentries(t_dictionary *src, t_dictionary *dst, t_symbol **keys);

/* Comparison: 0 equal, 1 different. Keys are compared in hash-slot order,
   so dictionaries with other slot counts may differ; floats are equal
   within a relative 1e-6; unordered compares atom lists order-blind. */
ZOV_API long dictionary_compare(t_dictionary *a, t_dictionary *b, long unordered);
ZOV_API long dictionary_atoms_compare(long ac1, t_atom *av1, long ac2, t_atom *av2, long unordered);
ZOV_API long dictionary_atoms_compare_objatom(t_atom *a, t_atom *b, long unordered);
ZOV_API long dictionary_atoms_compare_unordered(long ac1, t_atom *av1, long ac2, t_atom *av2);

/* Replaces the placeholders (prefix followed by a digit) stored under key
   by the given arguments. 1 when some atom's text changed; the atoms as
   they were are then copied to *oldv (a block the caller frees) when oldc
   and oldv are given, else *oldv is null and *oldc 0. */
ZOV_API long dictionary_replaceargs(t_dictionary *d, t_symbol *key, long argc, t_atom *argv, char prefix,
                                    long flag, long *oldc, t_atom **oldv);

/* The JSON text on one line in a new block; *textlen is its length. */
ZOV_API t_zov_err dictionary_getvaluetext(t_dictionary *d, long *textlen, char **text);

ZOV_EXTERN_C_END

#endif
