// Event contexts.
#pragma once

#include "zov/eventcontext.h"

extern "C" {

// The pool behind the records; beyond it records come from the heap.
extern t_eventcontext g_eventcontextpool[256];

}

// The common end of a record: the thread's current record becomes its
// previous one (null for a null record) and the record is returned.
void eventcontext_end_imp(t_eventcontext *ec);
// 1 when a record of the calling thread's stack has the class, else 0.
long eventcontext_insideclass(t_atom_long evclass);
// Clears the object from every record of the calling thread's stack that
// names it; freeobject calls it once the object's ports are gone.
void eventcontext_clearobject(t_object *x);

// Start-up: clears the pool and begins the start-up context (class 1) on
// the calling thread. Only before any other thread holds a context.
void eventcontext_startup();
// Ends the start-up context when it is the calling thread's current one;
// 1 when it did, else 0.
long eventcontext_startup_end();
