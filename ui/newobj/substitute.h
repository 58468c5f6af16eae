// Names for object boxes without a class of their own: definitions (a class
// with preset arguments and attributes) and text substitutions (a whole
// text in place of another), entered through the application object and
// applied by the object box when it turns text into an object.
#pragma once

#include "zov/atombuf.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"

extern "C" {

// Stores the name's definition (text flag 0: class, plain arguments, then
// "@" attribute settings) or its text substitution (flag 1: the atoms as
// text). Nothing with no atoms.
ZOV_API void substitute_set(t_symbol *name, long argc, t_atom *argv, long textflag);
// The atoms as text become the class's tags, unless the text is empty.
ZOV_API void substitute_settag(t_symbol *classname, long argc, t_atom *argv);
// The package (first atom) and tags (second) given to later definitions;
// the empty symbol or "" clears either. Nothing with no atoms.
ZOV_API void substitute_setstickypackage(long argc, t_atom *argv);
// The text stored for a typed name, or null.
ZOV_API const char *substitute_gettext(t_symbol *name);

// 1 when the box text's first atom names a definition; the name and the
// stored definition (not a copy) are written out when asked for.
ZOV_API long cansubstitute(t_jbox *box, t_symbol **name, t_dictionary **definition);
// The text with the definition of the box's first word applied; *result is
// text itself when none applies, else a new buffer the caller frees. With
// mfi set, a class that has the attribute "mfi" is told the typed name.
ZOV_API void substitute(t_jbox *box, t_atombuf *text, t_atombuf **result, long mfi);

// The pseudo-object registry: made at start-up, freed by a quit task.
ZOV_API void fakeobject_init(void);
ZOV_API void fakeobject_shutdown(void);
// The package names of registered pseudo-objects (values 0), or null.
ZOV_API struct hashtab *fakeobject_getpackages(void);
// Every registered pseudo-object, in name order.
void fakeobject_foreach(void (*fn)(t_symbol *name, const char *package, const char *tags, void *arg), void *arg);
// The package database's pseudo-objects: the last package and tags
// registered for a name, also entered in the database.
ZOV_API void fakeobject_register(t_symbol *name, const char *package, const char *tags);
// 1 with the registered package and tags (valid until the next
// registration of the name), 0 for a name never registered.
ZOV_API long fakeobject_lookup(t_symbol *name, const char **package, const char **tags);
}

// The saved old-style records with the box's definition applied to each
// "#N NAME ..." record whose NAME is the box's defined name; null when
// nothing applies. The caller frees the result.
t_atombuf *substitute_records(t_jbox *box, long argc, t_atom *argv);
