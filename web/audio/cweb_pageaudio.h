// The page-audio part of a "veza~" box: its buffer, latency, requested
// sample rate and mute flag, and what the box's audio methods do with them.
// The box holds one record and hands it to these functions.
#pragma once

#include "web/audio/cw_audiobuffer.h"

#include "zov/audio.h"
#include "zov/object.h"

#include <atomic>

struct cweb_pageaudio {
    t_cw_audiobuffer *buffer = nullptr; // made by the first "dsp64" or stream start
    double latency = 0;                 // attribute "latency", milliseconds
    double samplerate = 0;              // the rate the page is asked for
    std::atomic<char> mute{0};          // read by the signal routine without the lock
};

// "dsp64": the box's routine joins the chain; the buffer is made (two
// channels of 1024-frame packets) or set up for the vector size, with the
// warning when the engine's rate is no longer the stream's; the latency is
// clamped and the box's "latency" attribute touched when it moved.
void cweb_pageaudio_dsp64(t_object *box, cweb_pageaudio *a, t_object *chain, double samplerate,
                          long maxvectorsize, t_perfroutine64 perform);
// The signal routine's work: a block of the buffer into the outputs.
void cweb_pageaudio_perform(cweb_pageaudio *a, double **outs, long numouts, long frames);
// The buffer's latency clamped again; the attribute follows it.
void cweb_pageaudio_enforcelatency(t_object *box, cweb_pageaudio *a);
// The "latency" setter: clamped when there is a buffer, stored as it is
// before one.
void cweb_pageaudio_setlatency(cweb_pageaudio *a, double latency);
// "getaudioparameters": whether to capture, and the rate to send at.
void cweb_pageaudio_getaudioparameters(const cweb_pageaudio *a, bool isaudio, long *capture, int *samplerate);
// "onaudiostreamstarted": the buffer the client writes to, null for a plain
// web view. An existing buffer restarts (and grows) for the new stream.
t_cw_audiobuffer *cweb_pageaudio_streamstarted(cweb_pageaudio *a, bool isaudio, long channels, long packetframes,
                                               long samplerate);
// "onaudiostreamstopped".
void cweb_pageaudio_streamstopped(t_cw_audiobuffer *buffer);
// Freeing: the box leaves the signal chain (the bridge's "freebox") before
// the buffer its routine reads goes.
void cweb_pageaudio_free(t_object *box, cweb_pageaudio *a);
