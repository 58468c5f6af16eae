// Playback: a chain of toolkit sources on the object's reader, rendered a
// block at a time into a play buffer used as a ring of blocks and widened
// to the engine's doubles.
#include "audio/soundfiles/jsoundfile_record.h"

#include <algorithm>
#include <cstring>

namespace {

bool has_chain(t_jsoundfile *x)
{
    return x->parts->transport != nullptr;
}

// One piece that fits before the ring's end.
void render(t_jsoundfile *x, int frames, double **outputs, int at)
{
    jsoundfile_parts &p = *x->parts;
    p.channelInfo->numSamples = frames;
    p.resampler->getNextAudioBlock(*p.channelInfo);
    const int start = p.channelInfo->startSample;
    if (frames > 0)
        for (int k = 0; k < p.playBuffer->getNumChannels(); ++k) {
            const float *in = p.playBuffer->getReadPointer(k, start);
            double *out = outputs[k] + at;
            for (int i = 0; i < frames; ++i)
                out[i] = in[i];
        }
    p.channelInfo->startSample = start + frames;
    if (p.channelInfo->startSample >= p.playBuffer->getNumSamples())
        p.channelInfo->startSample -= p.playBuffer->getNumSamples();
}

} // namespace

void jsoundfile_buildchain(t_jsoundfile *x, long channels, long buffersize)
{
    jsoundfile_parts &p = *x->parts;
    if (channels < 0)
        channels = static_cast<long>(p.reader->numChannels);
    p.readerSource = std::make_unique<juce::AudioFormatReaderSource>(p.reader.get(), false);
    p.transport = std::make_unique<juce::AudioTransportSource>();
    // No read-ahead: without a thread of its own the transport reads in the
    // callback, and a read-ahead buffer would want one.
    p.transport->setSource(p.readerSource.get(), 0, nullptr, 0.0, 2);
    p.resampler = std::make_unique<juce::ResamplingAudioSource>(p.transport.get(), false, 2);
    // The resampler fills two channels at most: the others must be silence,
    // not whatever the memory held.
    p.playBuffer = std::make_unique<juce::AudioBuffer<float>>(static_cast<int>(channels), static_cast<int>(buffersize));
    p.playBuffer->clear();
    p.channelInfo = std::make_unique<juce::AudioSourceChannelInfo>(p.playBuffer.get(), 0, 0);
    p.transport->setPosition(0);
    if (x->blocksize)
        p.resampler->prepareToPlay(static_cast<int>(x->blocksize), x->samplerate);
}

void jsoundfile_start(t_jsoundfile *x)
{
    if (!has_chain(x))
        return;
    x->parts->transport->setPosition(0);
    x->parts->transport->start();
    x->started = 1;
}

void jsoundfile_stop(t_jsoundfile *x)
{
    if (has_chain(x))
        x->parts->transport->stop();
}

void jsoundfile_pause(t_jsoundfile *x)
{
    jsoundfile_stop(x);
}

void jsoundfile_resume(t_jsoundfile *x)
{
    if (has_chain(x))
        x->parts->transport->start();
}

void jsoundfile_loop(t_jsoundfile *x, long flag)
{
    if (!has_chain(x))
        return;
    x->parts->transport->setLooping(flag != 0);
    x->parts->readerSource->setLooping(flag != 0);
}

void jsoundfile_speed(t_jsoundfile *x, const double *ratio)
{
    if (has_chain(x) && ratio && *ratio >= 0)
        x->parts->resampler->setResamplingRatio(*ratio);
}

void jsoundfile_getposition(t_jsoundfile *x, double *position)
{
    if (!position)
        return;
    *position = 0;
    if (!has_chain(x))
        return;
    const double length = x->parts->transport->getLengthInSeconds();
    // The transport reads a little past the end before it stops.
    if (length > 0)
        *position = std::min(1.0, x->parts->transport->getCurrentPosition() / length);
}

void jsoundfile_preparetoplay(t_jsoundfile *x, uint32_t blocksize, const double *rate)
{
    x->blocksize = blocksize;
    if (rate)
        x->samplerate = static_cast<int32_t>(*rate);
    if (x->parts->resampler)
        x->parts->resampler->prepareToPlay(static_cast<int>(blocksize), rate ? *rate : x->samplerate);
}

void jsoundfile_playsamples(t_jsoundfile *x, uint32_t channels, uint32_t frames, double **outputs)
{
    jsoundfile_parts &p = *x->parts;
    if (!has_chain(x) || !p.playBuffer) {
        for (uint32_t k = 0; k < channels; ++k)
            std::fill(outputs[k], outputs[k] + frames, 0.0);
        return;
    }
    const int size = p.playBuffer->getNumSamples();
    if (p.playBuffer->getNumChannels() > 0 && size > 0) {
        // A block that would cross the ring's end is rendered in pieces.
        int done = 0;
        while (done < static_cast<int>(frames)) {
            const int n = std::min(static_cast<int>(frames) - done, size - p.channelInfo->startSample);
            render(x, n, outputs, done);
            done += n;
        }
    }
    if (!p.transport->isPlaying() && x->started && x->open) {
        x->started = 0;
        if (x->callback)
            x->callback(x->user);
    }
}

void jsoundfile_setcallback(t_jsoundfile *x, t_object *user, void (*callback)(t_object *))
{
    x->user = user;
    x->callback = callback;
}
