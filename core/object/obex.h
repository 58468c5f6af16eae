// Object extension tables and their records, the placeholder first inlet
// and the "dll" chain nodes.
#pragma once

#include "core/object/inlet.h"
#include "zov/obex.h"

struct hashtab;

// Placeholder first inlets share the inlet record.
using obex_inlet = t_inlet;

// The object's extension record, or null; makes nothing.
t_obex_record *object_obex_record(void *x);
// The record, making the table when missing; null when the object cannot
// have one.
t_obex_record *object_obex_record_enforce(void *x);
// Frees a table taken off its object, record first.
void obex_table_free(hashtab *t);

// Makes the classes "obex_container" and "dll" (start-up, once).
void obex_initclasses();
t_class *obex_container_class();
t_class *dll_class();
