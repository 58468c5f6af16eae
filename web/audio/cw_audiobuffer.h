// The page-audio ring buffer of a "veza~" box: the browser's audio thread
// writes planar float packets, the box's signal routine reads blocks a
// configurable latency behind. Every field below the mutex is guarded by it.
#pragma once

#include "zov/object.h"
#include "zov/systhread.h"

struct t_cw_audiobuffer {
    t_object ob;
    t_systhread_mutex mutex;
    float **channels;           // numchannels arrays of capacity samples
    t_atom_long numchannels;    // fixed at creation
    t_atom_long writepos;       // frames
    t_atom_long readpos;        // frames
    t_atom_long packetframes;   // announced by the page stream
    t_atom_long blockframes;    // the engine's vector size
    t_atom_long capacity;       // frames per channel array
    double latency_ms;          // the latency in force
    t_atom_long lowframes;      // the larger of blockframes and packetframes
    double low_ms;
    t_atom_long highframes;     // 3 x lowframes
    double high_ms;
    t_atom_long samplerate;     // of the page stream, Hz
    t_atom_long packets_written;
    t_atom_long blocks_read;
    t_atom_long targetframes;   // distance kept between writing and reading
    t_atom_long writing;        // the stream is sending packets
};

// Registers the "nobox" class "cw_audiobuffer" (once).
void cw_audiobuffer_initclass();

// A buffer of channels arrays for packets of packetframes frames read in
// blocks of blockframes at samplerate, latency_ms clamped to what those
// allow. The I/O block size comes from the audio bridge.
t_cw_audiobuffer *cw_audiobuffer_new(t_atom_long channels, t_atom_long packetframes, t_atom_long blockframes,
                                     t_atom_long samplerate, double latency_ms);
// The class's destructor (object_free calls it).
void cw_audiobuffer_free(t_cw_audiobuffer *x);

// "writepacket": frames samples of each of the stream's channels, planar.
// The copy takes the smaller of the stream's and the buffer's channel count
// and at most capacity frames.
void cw_audiobuffer_writepacket(t_cw_audiobuffer *x, float **data, long frames, long channels);
// "stopwrite": the outlets give silence until the next packet.
void cw_audiobuffer_stopwrite(t_cw_audiobuffer *x);

// Reads frames samples into numouts outputs (silence while muted or not
// writing, advancing whenever the stream writes); outputs past the buffer's
// channels, and frames past its capacity, are zero.
void cw_audiobuffer_readpacket(t_cw_audiobuffer *x, double **outs, long numouts, long frames, long muted);
// Sets reading up for a new vector size: the limits follow it, the arrays
// grow when it needs more, reading restarts targetframes behind writing.
void cw_audiobuffer_setupread(t_cw_audiobuffer *x, t_atom_long blockframes);
// Before the first block after a set-up: reading goes targetframes behind
// writing once a packet has come, else to the start.
void cw_audiobuffer_placeread(t_cw_audiobuffer *x);
// A new stream at packetframes and samplerate: the arrays cleared (grown
// when the new packets need more), writing restarts targetframes ahead.
void cw_audiobuffer_restart(t_cw_audiobuffer *x, t_atom_long packetframes, t_atom_long samplerate);

// Asks for a latency: clamped, it sets targetframes and reading up again.
// Returns the latency in force.
double cw_audiobuffer_setlatency(t_cw_audiobuffer *x, double latency_ms);
// Clamps the latency in force after the limits changed; true when it moved.
bool cw_audiobuffer_enforcelatency(t_cw_audiobuffer *x);

// The rules, exposed for the box and its tests.
// Frames for a latency request, the request clamped to [low_ms, high_ms].
t_atom_long cw_audiobuffer_clamp(const t_cw_audiobuffer *x, double *latency_ms);
// The larger of ioframes and the frames in whole blocks (at least one).
t_atom_long cw_audiobuffer_target(t_atom_long frames, t_atom_long ioframes, t_atom_long blockframes);
// At least eight times lowframes in multiples of 4096, computed in 32 bits.
t_atom_long cw_audiobuffer_capacityneed(t_atom_long lowframes);
