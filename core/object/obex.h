// Object extension tables and their records, the placeholder first inlet
// and the "dll" chain nodes.
#pragma once

#include "zov/obex.h"

struct hashtab;

// The leading fields of every inlet, the placeholder included; the inlet
// module keeps the same layout.
struct obex_inlet {
    messlist *o_messlist;
    t_ptr_uint o_magic;
    t_object *i_receiver;
    t_object *i_owner;
    t_symbol *i_sym;
    method i_fn;
    obex_inlet *i_next;
    void *i_connections;
    short i_position;
    hashtab *i_obex; // the owner's extension table while this inlet heads its list
};

// The object's extension record, or null; makes nothing.
t_obex_record *object_obex_record(void *x);
// The record, making the table when missing; null when the object cannot
// have one.
t_obex_record *object_obex_record_enforce(void *x);

// Makes the classes "obex_container" and "dll" (start-up, once).
void obex_initclasses();
t_class *obex_container_class();
t_class *dll_class();
