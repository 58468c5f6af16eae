// The signal engine inside the audio framework: the live audio objects, the
// compiled chain the audio thread runs, and the settings both read.
//
// Threads: the registry, compilation and every setting change belong to the
// main thread. The audio thread (or the offline renderer's caller) runs
// audioengine_tick, which reads only the chain published through an atomic
// pointer; swapping a chain out waits until no tick is running.
#pragma once

#include "zov/audio.h"

#include <cstdint>

struct audiochain;

struct audioengine_settings {
    double sr = 44100.0;
    long vs = 64;
    long iovs = 512;
    long inputs = 2;
    long outputs = 2;
};

// The settings the next compile uses (main thread).
audioengine_settings &audioengine_settings_get();

// The registry of objects set up with z_dsp_setup, in the order they were
// made; a change schedules a rebuild while audio runs.
void audioengine_register(t_object *x, long nsignals);
void audioengine_unregister(t_object *x);
bool audioengine_is_registered(t_object *x);

// Running state. Start compiles the chain of every top-level patcher; stop
// swaps in silence and frees the chain.
bool audioengine_running();
// With takeover, the vectors drive the scheduler while overdrive is on:
// before each tick the takeover record gets the audio time and its take
// action runs.
void audioengine_start(bool takeover = false);
void audioengine_stop();

// One rebuild at the next idle moment (graph changes while running); and
// the rebuild done now if one is waiting.
void audioengine_schedule_rebuild();
void audioengine_rebuild_if_pending();
// Compiles now and swaps the new chain in (main thread, while running).
void audioengine_rebuild();

// The patchers whose "isolateaudio" chains play: a dac~ in them got 1.
void audioengine_isolated_add(t_object *toppatcher);
void audioengine_isolated_remove(t_object *toppatcher);

// One vector: in and out are the device channels (nin and nout arrays of
// vs doubles). Channels no object drives come back zero.
void audioengine_tick(const double *const *in, long nin, double *const *out, long nout);

// The device channels of the running tick, for dac~ and the test input.
double *audioengine_output_channel(long index); // null past the last
const double *audioengine_input_channel(long index);

// Appends x's routine to the chain being compiled (inside its "dsp64").
void audiochain_add(audiochain *chain, t_object *x, t_perfroutine64 f, long flags, void *userparam);

// Counts of ticks run, for tests.
uint64_t audioengine_ticks();
// Percent of the audio time spent ticking, over the last second of audio.
float audioengine_cpu();
