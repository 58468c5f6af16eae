// What the parts of "seq" share: the box's record and the calls into its
// sequence, a "jmidifile" object made by name (its class comes with the
// application, so a sequence may be missing).
#pragma once

#include "objects/midi/jmidifile_records.h"
#include "zov/class.h"
#include "zov/clock.h"
#include "zov/types.h"

struct t_midiseq {
    t_object ob;
    void *out_bytes;
    void *out_done;
    void *out_meta;
    t_object *seq; // null where "jmidifile" is not registered
    t_clock *clock;
    t_symbol *filename;
    char playing;
    char recording;
    char insysex;
    char overridetempo;
    long next;
    double current;
    double recstart;
    double recoffset;
    long lasttick;
    long tickcount;
    double tickmode; // -1: driven by "tick"
    double rate;
    double tempofactor;
    double timescale;
    double tempo;
    double seqtempo;
    char following; // the score follower's: cleared by whatever stops the sequencer
    char nometa;    // read files without their meta events
};

// A new sequence (keeping meta events unless told not to), or null.
t_object *midiseq_sequence_new(bool meta = true);
void midiseq_sequence_free(t_object *seq);
long midiseq_numevents(t_object *seq);
// 0 and the event, non-zero when there is none.
long midiseq_event(t_object *seq, long index, t_jmidifile_event *e);
// 0 and the first tempo in beats per minute, non-zero when none.
long midiseq_firsttempo(t_object *seq, double *tempo);
void midiseq_addbyte(t_object *seq, double ms, unsigned char byte);
void midiseq_clear(t_object *seq);
long midiseq_read(t_object *seq, const char *name, short path);
long midiseq_write(t_object *seq, const char *name, short path, long keeptracks);
long midiseq_setinitialdelay(t_object *seq, double ms);
long midiseq_delayevents(t_object *seq, double ms);
long midiseq_scaleevents(t_object *seq, double factor);

// (1024 / tempo factor) x (1024 / rate).
void midiseq_rescale(t_midiseq *x);
// Tells the observers of "tempo" when it moved from old.
void midiseq_tempo_touched(t_midiseq *x, double old);
// Tempo and sequence tempo 120, tempo factor 1024.
void midiseq_tempo_reset(t_midiseq *x);

// The deferred file messages and the dump.
void midiseq_read_msg(t_midiseq *x, t_symbol *s, long argc, t_atom *argv);
void midiseq_write_msg(t_midiseq *x, t_symbol *s, long argc, t_atom *argv);
void midiseq_dump_msg(t_midiseq *x);
// Reads the named file at creation.
void midiseq_read_named(t_midiseq *x, t_symbol *name);
// Reads the named file where the search path finds it: non-zero, with
// nothing posted, when it is not found.
long midiseq_locate(t_midiseq *x, t_symbol *name);

// What a box built on the sequencer shares with "seq": the record's start
// (bytes played to out_bytes, no done or meta outlet), the recording of
// incoming bytes, stopping, the sequencer's messages and freeing.
void midiseq_setup(t_midiseq *x, void *out_bytes);
void midiseq_int(t_midiseq *x, t_atom_long v);
void midiseq_stop(t_midiseq *x);
void midiseq_addmethods(t_class *c);
void midiseq_free(t_midiseq *x);
