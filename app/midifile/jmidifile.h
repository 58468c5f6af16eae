// The internal class "jmidifile": standard MIDI files read into one timed
// event list, MIDI byte streams assembled into messages, and the events
// written back as files of type 0 or 1. Its users make it by name in the
// "nobox" name space and call these as plain functions.
#pragma once

#include "objects/midi/jmidifile_records.h"
#include "zov/types.h"

struct t_jmidifile;

extern "C" {

// Registers the class once; later calls do nothing.
void jmidifile_register(void);

t_jmidifile *jmidifile_new(void);
void jmidifile_free(t_jmidifile *x);

long jmidifile_read(t_jmidifile *x, const char *name, short path);
long jmidifile_write(t_jmidifile *x, const char *name, short path, long type);
long jmidifile_getfirsttempoevent(t_jmidifile *x, double *tempo);
long jmidifile_getnumevents(t_jmidifile *x);
long jmidifile_geteventatindex(t_jmidifile *x, long index, t_jmidifile_event *event);
long jmidifile_delayevents(t_jmidifile *x, double ms);
long jmidifile_scaleevents(t_jmidifile *x, double factor);
long jmidifile_clear(t_jmidifile *x);
long jmidifile_setinitialdelay(t_jmidifile *x, double ms);
long jmidifile_addbyte(t_jmidifile *x, const t_jmidifile_byte *b);
long jmidifile_includemeta(t_jmidifile *x, long flag);

}
