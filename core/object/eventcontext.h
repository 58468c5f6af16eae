// Event contexts.
#pragma once

#include "zov/eventcontext.h"

// The common end of a record: the thread's current record becomes its
// previous one (null for a null record) and the record is returned.
void eventcontext_end_imp(t_eventcontext *ec);
// 1 when a record of the calling thread's stack has the class, else 0.
long eventcontext_insideclass(t_atom_long evclass);
