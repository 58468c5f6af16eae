// The calls into a "jmidifile" sequence. Its methods are direct calls with
// native arguments, the same for every sequence: they are looked up once,
// from the first sequence made, so that playback costs no lookup.
#include "audio/midi/midiseq_state.h"

#include "core/object/messages/dispatch.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"

namespace {

using long_fn = long (*)(t_object *);
using flag_fn = long (*)(t_object *, long);
using event_fn = long (*)(t_object *, long, t_jmidifile_event *);
using tempo_fn = long (*)(t_object *, double *);
using byte_fn = long (*)(t_object *, const t_jmidifile_byte *);
using read_fn = long (*)(t_object *, const char *, short);
using write_fn = long (*)(t_object *, const char *, short, long);
using ms_fn = long (*)(t_object *, double);

// Wraps the methods of a sequence object in plain functions that accept a null sequence.
// midiseq_sequence_new fills this table from the first sequence it makes, and the wrappers then
// call through it without testing the pointers. A non-null sequence passed to them must therefore
// come from midiseq_sequence_new.
struct calls {
    long_fn numevents, clear;
    flag_fn includemeta;
    event_fn event;
    tempo_fn firsttempo;
    byte_fn addbyte;
    read_fn read;
    write_fn write;
    ms_fn setinitialdelay, delayevents, scaleevents;
};

calls s_calls;
bool s_found = false;

template <typename F> F lookup(t_object *seq, const char *name)
{
    // Nothing checks F against the method found: the type given must match its real arguments, or
    // the call is undefined.
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(zgetfn(seq, gensym(name))));
}

bool find_calls(t_object *seq)
{
    if (s_found)
        return true;
    // Collected in a local and published only when complete, so s_calls never holds a partial
    // table. A failure is not remembered, and the next sequence made tries again.
    calls c{};
    c.numevents = lookup<long_fn>(seq, "getnumevents");
    c.clear = lookup<long_fn>(seq, "clear");
    c.includemeta = lookup<flag_fn>(seq, "includemeta");
    c.event = lookup<event_fn>(seq, "getevent");
    c.firsttempo = lookup<tempo_fn>(seq, "getfirsttempoevent");
    c.addbyte = lookup<byte_fn>(seq, "addbyte");
    c.read = lookup<read_fn>(seq, "read");
    c.write = lookup<write_fn>(seq, "write");
    c.setinitialdelay = lookup<ms_fn>(seq, "setinitialdelay");
    c.delayevents = lookup<ms_fn>(seq, "delayevents");
    c.scaleevents = lookup<ms_fn>(seq, "scaleevents");
    if (!c.numevents || !c.clear || !c.includemeta || !c.event || !c.firsttempo || !c.addbyte || !c.read ||
        !c.write || !c.setinitialdelay || !c.delayevents || !c.scaleevents)
        return false;
    s_calls = c;
    s_found = true;
    return true;
}

}

t_object *midiseq_sequence_new(bool meta)
{
    auto *seq = static_cast<t_object *>(object_new(gensym("nobox"), gensym("jmidifile")));
    if (!seq)
        return nullptr;
    if (!find_calls(seq)) {
        // Freed directly, because midiseq_sequence_free would call s_calls.clear, which is still
        // null here.
        object_free(seq);
        return nullptr;
    }
    // Set at creation, ahead of any read into the sequence.
    s_calls.includemeta(seq, meta ? 1 : 0);
    return seq;
}

void midiseq_sequence_free(t_object *seq)
{
    if (!seq)
        return;
    s_calls.clear(seq);
    object_free(seq);
}

long midiseq_numevents(t_object *seq)
{
    // A missing sequence counts as empty, so loops over its events simply do not run.
    return seq ? s_calls.numevents(seq) : 0;
}

long midiseq_event(t_object *seq, long index, t_jmidifile_event *e)
{
    // The -1 for a missing sequence reads as "no event" to callers, which test for non-zero.
    return seq ? s_calls.event(seq, index, e) : -1;
}

long midiseq_firsttempo(t_object *seq, double *tempo)
{
    return seq ? s_calls.firsttempo(seq, tempo) : -1;
}

void midiseq_addbyte(t_object *seq, double ms, unsigned char byte)
{
    if (!seq)
        return;
    // One byte per call: the bytes of one message are passed in order with the same time. The
    // record is a local, valid only during the call.
    const t_jmidifile_byte b{ms, byte};
    s_calls.addbyte(seq, &b);
}

void midiseq_clear(t_object *seq)
{
    if (seq)
        s_calls.clear(seq);
}

long midiseq_read(t_object *seq, const char *name, short path)
{
    return seq ? s_calls.read(seq, name, path) : -1;
}

long midiseq_write(t_object *seq, const char *name, short path, long keeptracks)
{
    return seq ? s_calls.write(seq, name, path, keeptracks) : -1;
}

long midiseq_setinitialdelay(t_object *seq, double ms)
{
    return seq ? s_calls.setinitialdelay(seq, ms) : -1;
}

long midiseq_delayevents(t_object *seq, double ms)
{
    return seq ? s_calls.delayevents(seq, ms) : -1;
}

long midiseq_scaleevents(t_object *seq, double factor)
{
    // Shares the function type of the two delay calls, but its number is a plain factor, not
    // milliseconds.
    return seq ? s_calls.scaleevents(seq, factor) : -1;
}
