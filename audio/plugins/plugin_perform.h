// Preparing the hosted plug-in and running it on the engine's buffers with
// MIDI in and out through lock-free rings.
#pragma once

#include "audio/plugins/jpluginwrapper_record.h"

#include "zov/lockfreequeue.h"

extern "C" {

void jpluginwrapper_setsamplerateandvectorsize(t_jpluginwrapper *x, long samplerate, long vectorsize);
void jpluginwrapper_prepare(t_jpluginwrapper *x, long samplerate, long vectorsize, long doubleprecision);
long jpluginwrapper_canperform64(t_jpluginwrapper *x);
long jpluginwrapper_usingperform64(t_jpluginwrapper *x);
void jpluginwrapper_perform(t_jpluginwrapper *x, float **channels, long nchannels, long frames,
                            t_lockfreequeue *midiin, t_lockfreequeue *sysexin, t_lockfreequeue *midiout);
void jpluginwrapper_perform64(t_jpluginwrapper *x, double **channels, long nchannels, long frames,
                              t_lockfreequeue *midiin, t_lockfreequeue *sysexin, t_lockfreequeue *midiout);
// Moves the queue's system-exclusive messages into the MIDI buffer.
void sysexeventbuf_tojucemidibuffer(t_lockfreequeue *queue, juce::MidiBuffer *buffer);

}

// The ring elements.
struct jpluginwrapper_shortevent {
    unsigned char bytes[4]; // status, two data bytes, zero
    int32_t offset;         // sample offset within the block
};
struct jpluginwrapper_sysexevent {
    unsigned char inlinebytes[240];
    unsigned char *heap; // the message when it does not fit; freed by the consumer
    int32_t length;
    int32_t offset;
};
static_assert(sizeof(jpluginwrapper_shortevent) == 8);
static_assert(sizeof(jpluginwrapper_sysexevent) == 256);
