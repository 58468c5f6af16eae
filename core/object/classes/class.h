// Class registry internals shared with start-up and typed dispatch.
#pragma once

#include "zov/class.h"

#include <atomic>
#include <cstdarg>

struct hashtab;

extern "C" {

// Name space symbol -> table of class name -> class record; made by obex_init.
extern hashtab *_class_namespace;

}

// Counts the classes entered into a name space's table: a lookup that found
// nothing stays true while the count stands.
extern std::atomic<t_atom_long> g_class_registrations;

// Freezes C's attribute table and its attributes' own tables: from then on
// they are read without locks.
void class_attrs_freeze(t_class *c);

extern "C" {

// The name space's table, made on first use, as it stands: a value may be
// the stub of a class whose set-up waits (class_stubs.h).
hashtab *class_namespace_table(t_symbol *name_space);

// Makes _class_namespace once; 0, or -1 when the table cannot be made.
long class_namespace_init(void);

// Fills one entry from selector text, function and type codes ending with 0
// (at most 7 kept, "class_addmethod: too many args!" beyond).
void messlist_init(messlist *m, const char *name, method fn, va_list args);

// A cleared class record (a copy of templ when given) whose constructor
// entry, when newmess is given, is a copy kept with the record.
t_class *class_record_new(const zovclass *templ, const messlist *newmess);

// A copy of the record named name, flagged CLASS_FLAG_ALIAS, with its own
// method list (whose header still names the source) and the source's
// tables; not registered. class_free frees only what is its own.
t_class *class_duplicate(t_class *src, t_symbol *name);

// The box registration step of class_register: the bundle's file name and
// path when an installation is open, then the registration, whose result
// is passed on.
t_zov_err box_class_register(t_class *c);

// The entry for a selector in the class's method table (the registered one,
// else the one being filled), or null. Lock-free once the class is
// registered; methods added under CLASS_FLAG_METHODTABLE_ONLY live only here.
messlist *class_methodtable_lookup(t_class *c, t_symbol *s);

// A count that grows each time any class gains or replaces a method or is
// freed, so a lookup remembered with the count it was made at is known
// still current.
t_atom_long class_methods_generation(void);

}
