// Old-format patcher text: the patcher messages of old box records, their
// conversion into box dictionaries, evaluation of old text into a patcher,
// and the old records the new-object receiver answers.
#pragma once

#include "zov/binbuf.h"
#include "zov/atomarray.h"
#include "zov/class.h"
#include "zov/linklist.h"
#include "zov/dictionary.h"
#include "zov/types.h"

extern "C" {

// The box an old record ("newex", "user", "toggle", ...) makes in the
// patcher, a placeholder for a class that cannot be made, or null for a
// refused record.
ZOV_API void *jpatcher_newinstance(t_object *patcher, t_symbol *s, long argc, t_atom *argv);
// The argument list of an old record: 0 with *outc atoms at *outv (freed
// by the caller with sysmem_freeptr), -1 for a refused record. *classname
// may be replaced by the class the record makes.
ZOV_API long jpatcher_newinstance_prepareargs(t_object *patcher, t_symbol **classname, long argc, t_atom *argv,
                                              long *outc, t_atom **outv);
// Fills a box dictionary (holding "#P") from old box arguments: x, y,
// width, font word, box text.
ZOV_API long jnewobj_stdargs(t_dictionary *d, t_symbol *s, long argc, t_atom *argv);
// Evaluates old text into the patcher; with the paste flag a "vpatcher"
// record adds to it instead of making a new patcher. 0.
ZOV_API long jpatcher_pastefrombinbuf(t_object *patcher, t_binbuf *b, long paste);
// The old box record messages of the patcher class.
ZOV_API void jpatcher_registerinternals(t_class *c);

// Adds "vpatcher", "vpreset", "picture", "comlet" and "vtable" to the
// new-object receiver's class (called by its "#N" registration hook).
ZOV_API void zov_patcher_register_legacy_constructors(t_class *c);

// The old-format records of the new-object receiver.
ZOV_API void *vpatcher_new(t_atom_long left, t_atom_long top, t_atom_long right, t_atom_long bottom);
ZOV_API void *picture_new(t_symbol *s, long argc, t_atom *argv);
ZOV_API void *comlet_new(t_symbol *s, long argc, t_atom *argv);
ZOV_API void *vtable_new(t_symbol *s, long argc, t_atom *argv);

// The most slots an old-format preset record may fill.
constexpr long kVpresetSlotLimit = 4096;

// The legacy preset container (class "vpreset"): one record per preset
// slot, slot n at index n - 1; bound to "#X" while it is the latest one.
struct t_vpreset {
    t_object ob;
    linklist *records;
};

// A preset record (class "preobj"): each stored entry in its atom list is
// [n + 4, object, class name, selector, n atoms].
struct t_preobj {
    t_object ob;
    char used;   // 1 once data was appended
    char number; // the number of the last "append"
    t_atomarray *atoms;
    t_symbol *name;
};

ZOV_API void *vpreset_new(t_atom_long n);
ZOV_API void vpreset_append(t_vpreset *x, t_symbol *s, long argc, t_atom *argv);
ZOV_API void vpreset_free(t_vpreset *x);
ZOV_API t_preobj *preobj_new(void);
ZOV_API void preobj_append(t_preobj *x, t_object *obj, t_symbol *selector, long argc, t_atom *argv);
ZOV_API void preobj_free(t_preobj *x);

}

// True for the method behind the patcher's old box records.
bool jpatcher_isnewinstance_method(method m);
