// A compiled signal chain: the buffers of every signal outlet and the
// operations one vector runs, in order. Built on the main thread, then only
// read by the thread that ticks it.
#pragma once

#include "zov/audio.h"

#include <memory>
#include <vector>

struct audiochain_op {
    enum kind_t { ZERO, SUM, PERFORM } kind;
    explicit audiochain_op(kind_t k) : kind(k) {}
    double *target = nullptr;             // ZERO, SUM: the buffer written
    std::vector<const double *> sources;  // SUM: added into target
    t_object *object = nullptr;           // PERFORM
    t_perfroutine64 routine = nullptr;
    std::vector<double *> ins, outs;
    long flags = 0;
    void *userparam = nullptr;
};

// What the object in "dsp64" hands to dsp_add64: its channels.
struct audiochain_node_io {
    t_object *object = nullptr;
    std::vector<double *> ins, outs;
};

struct audiochain {
    long vs = 64;
    t_object *chainobject = nullptr;           // what "dsp64" and routines see
    std::vector<std::unique_ptr<double[]>> buffers;
    std::vector<audiochain_op> ops;
    std::vector<t_object *> members;           // objects with a routine here
    audiochain_node_io *compiling = nullptr;   // set around each "dsp64"
};

// A new zeroed buffer of vs doubles owned by the chain.
double *audiochain_buffer(audiochain &chain);
// Runs every operation once.
void audiochain_run(const audiochain &chain);
// The chain holds a routine of x.
bool audiochain_has(const audiochain &chain, t_object *x);
