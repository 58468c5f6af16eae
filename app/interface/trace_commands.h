// The Debug menu's messages of the application object: tracing on and off,
// the debugger's steps and the scheduler's stop and resume.
#pragma once

#include "zov/class.h"
#include "zov/types.h"

extern "C" {

// On: the count grows (from 0 at least) and the first switch-on takes the
// overdrive lock; off: the count shrinks, the lock is given back when it
// drops from 1, and it stays 1 while the debugger sits in a trace loop.
void trace_enable(long flag);
// The deferred check mark of "traceautostep".
void zov_updateautostep(t_object *receiver, t_symbol *s, long argc, t_atom *argv);

}

void interface_addtracecommands(t_class *c);
