// The page-audio part of a "veza~" box.
#include "web/audio/cweb_pageaudio.h"

#include "web/audio/cweb_audiobridge.h"

#include "zov/attr.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <algorithm>

namespace {

// Joins the box's audio settings to the ring buffer, which either the signal chain or a page
// stream may create first. The signal routine places reading and then copies a block, while stream
// starts and stops control the writing side. The buffer decides which latency is possible, and the
// record's copy is brought into line afterwards, with the attribute touched only if the value
// differs.
void follow_latency(t_object *box, cweb_pageaudio *a)
{
    if (!a->buffer || a->buffer->latency_ms == a->latency)
        return;
    a->latency = a->buffer->latency_ms;
    object_attr_touch(box, gensym("latency"));
}

} // namespace

void cweb_pageaudio_dsp64(t_object *box, cweb_pageaudio *a, t_object *chain, double samplerate,
                          long maxvectorsize, t_perfroutine64 perform)
{
    cweb_audiobridge_add(box, chain, perform);
    if (a->buffer) {
        if (samplerate != static_cast<double>(a->buffer->samplerate)) {
            // Only the rate to request from the page changes here. The buffer keeps the running
            // stream's rate until a restart, so the warning repeats on later calls while the two
            // differ.
            a->samplerate = samplerate;
            object_warn(box,
                        "source sample rate (%ld) differs from audio sample rate, stop and restart audio stream to "
                        "correct",
                        static_cast<long>(a->buffer->samplerate));
        }
        cw_audiobuffer_setupread(a->buffer, maxvectorsize);
    } else {
        a->samplerate = samplerate;
        a->buffer = cw_audiobuffer_new(2, 1024, maxvectorsize, static_cast<t_atom_long>(samplerate), a->latency);
    }
    cweb_pageaudio_enforcelatency(box, a);
}

void cweb_pageaudio_perform(cweb_pageaudio *a, double **outs, long numouts, long frames)
{
    if (!a->buffer) {
        // Before a buffer exists the outputs still have to be cleared, or they would keep whatever
        // they held. A negative frame count is treated as zero.
        for (long c = 0; c < numouts; ++c)
            std::fill(outs[c], outs[c] + std::max(0L, frames), 0.0);
        return;
    }
    cw_audiobuffer_placeread(a->buffer);
    cw_audiobuffer_readpacket(a->buffer, outs, numouts, frames, a->mute.load(std::memory_order_relaxed));
}

void cweb_pageaudio_enforcelatency(t_object *box, cweb_pageaudio *a)
{
    if (a->buffer)
        cw_audiobuffer_enforcelatency(a->buffer);
    follow_latency(box, a);
}

void cweb_pageaudio_setlatency(cweb_pageaudio *a, double latency)
{
    a->latency = a->buffer ? cw_audiobuffer_setlatency(a->buffer, latency) : latency;
}

void cweb_pageaudio_getaudioparameters(const cweb_pageaudio *a, bool isaudio, long *capture, int *samplerate)
{
    if (capture)
        *capture = isaudio ? 1 : 0;
    // A stored rate of zero means none is known, so the caller's value stands.
    if (isaudio && samplerate && a->samplerate != 0 && a->samplerate != *samplerate)
        *samplerate = static_cast<int>(a->samplerate);
}

t_cw_audiobuffer *cweb_pageaudio_streamstarted(cweb_pageaudio *a, bool isaudio, long channels, long packetframes,
                                               long samplerate)
{
    if (!isaudio)
        return nullptr;
    if (a->buffer) {
        cw_audiobuffer_restart(a->buffer, packetframes, samplerate);
        return a->buffer;
    }
    // No vector size has been passed in on this path, so the bridge supplies it; a later "dsp64"
    // sets the real one.
    a->buffer = cw_audiobuffer_new(channels, packetframes, cweb_audiobridge_blksize(), samplerate, a->latency);
    return a->buffer;
}

void cweb_pageaudio_streamstopped(t_cw_audiobuffer *buffer)
{
    if (buffer)
        cw_audiobuffer_stopwrite(buffer);
}

void cweb_pageaudio_free(t_object *box, cweb_pageaudio *a)
{
    cweb_audiobridge_freebox(box);
    if (a->buffer)
        object_free(a->buffer);
    a->buffer = nullptr;
}
