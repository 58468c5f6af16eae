// Perform copies no samples: the plug-in works in place on the engine's
// channels, with silent spare channels past them when the instance has more.
#include "audio/plugins/plugin_perform.h"

#include "zov/sysmem.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace {

// Ring entries carry no length, so it is derived from the status byte. 0xC5 and 0xD5 both mask to
// 0xC0 and give 2, the program change and channel pressure messages; 0x90 gives 3 and the clock
// byte 0xF8 gives 1.
int event_length(unsigned char status) noexcept
{
    if (status >= 0xF8 && status <= 0xFC)
        return 1;
    if ((status & 0xE0) == 0xC0)
        return 2;
    return 3;
}

// Short events go in before system-exclusive ones. The buffer sorts by sample offset and keeps
// insertion order for equal offsets, so at the same sample the short event comes first.
void fill_midi(t_lockfreequeue *midiin, t_lockfreequeue *sysexin, juce::MidiBuffer &midi)
{
    if (midiin) {
        jpluginwrapper_shortevent e;
        while (lockfreequeue_pop(midiin, &e) == 0)
            midi.addEvent(e.bytes, event_length(e.bytes[0]), e.offset);
    }
    sysexeventbuf_tojucemidibuffer(sysexin, &midi);
}

void drain_midi(const juce::MidiBuffer &midi, t_lockfreequeue *midiout)
{
    if (midi.isEmpty() || !midiout)
        return;
    for (const auto meta : midi) {
        // Zeroed so that a message of one or two bytes leaves the rest of the array at zero.
        jpluginwrapper_shortevent e{};
        // The limit of 3 keeps the copy inside the four-byte array.
        std::memcpy(e.bytes, meta.data, static_cast<size_t>(std::min(meta.numBytes, 3)));
        e.offset = meta.samplePosition;
        lockfreequeue_push(midiout, &e);
    }
}

// The channel pointers for the plug-in: the engine's, then spare ones up to
// the instance's total, cleared for this block. Null when the block is
// longer than the spare channels hold.
template <typename T>
T **channels_for(std::vector<T *> &pointers, std::vector<T> &spare, int sparechannels, int spareframes,
                 T **channels, long nchannels, long frames) noexcept
{
    // The engine already supplies enough channels, so its own pointer array serves and the spare
    // memory stays untouched.
    if (nchannels >= sparechannels)
        return channels;
    if (frames > spareframes)
        return nullptr;
    for (long c = 0; c < nchannels; ++c)
        pointers[static_cast<size_t>(c)] = channels[c];
    // Spare channels lie spareframes apart, whatever the block length. With 2 engine channels, a
    // total of 4 and 512 spare frames, channel 2 starts at 0 and channel 3 at 512.
    for (long c = nchannels; c < sparechannels; ++c) {
        T *channel = spare.data() + static_cast<size_t>(c - nchannels) * static_cast<size_t>(spareframes);
        // Cleared for each block, since the plug-in works in place and may have written here last
        // time.
        std::fill(channel, channel + frames, T(0));
        pointers[static_cast<size_t>(c)] = channel;
    }
    return pointers.data();
}

template <typename T>
void perform(t_jpluginwrapper *x, T **channels, long nchannels, long frames, t_lockfreequeue *midiin,
             t_lockfreequeue *sysexin, t_lockfreequeue *midiout, std::vector<T *> &pointers, std::vector<T> &spare)
{
    // Raised before the instance is read: freeing takes the instance out
    // first and then waits for this flag.
    x->performing.store(1);
    juce::AudioPluginInstance *instance = x->plugin.load();
    // A failed test skips the block: the engine's channels stay as they are and queued MIDI waits
    // in its rings.
    bool run = instance && x->prepared.load() && nchannels >= 0 && frames > 0;
    // The float version runs on any instance, the double one only where it is supported. The null
    // test in run comes first and guards this call.
    if constexpr (std::is_same_v<T, double>)
        run = run && instance->supportsDoublePrecisionProcessing();
    if (run) {
        if (T **use = channels_for(pointers, spare, x->sparechannels, x->spareframes, channels, nchannels, frames)) {
            // Matches the length of the pointer array in both cases: 2 engine channels against a
            // total of 4 give 4, and 6 against 4 give 6.
            const int count = std::max(static_cast<int>(nchannels), x->sparechannels);
            // The buffer only refers to these channels, so what the plug-in writes lands directly
            // in the engine's memory.
            juce::AudioBuffer<T> buffer(use, count, static_cast<int>(frames));
            juce::MidiBuffer midi;
            fill_midi(midiin, sysexin, midi);
            instance->processBlock(buffer, midi);
            drain_midi(midi, midiout);
        }
    }
    // Reached on every path. Were the flag left raised, prepare would wait for ever.
    x->performing.store(0);
}

// Call only while nothing performs: assign may move the memory that the pointers refer to. Both
// precisions are sized here, so either perform entry can run without allocating on the audio
// thread.
void prepare_spare(t_jpluginwrapper *x, juce::AudioPluginInstance &instance, long vectorsize)
{
    const int total = std::max(instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    // At least one frame, so a vector size of zero or less still gives a valid size.
    const int frames = static_cast<int>(std::max(vectorsize, 1L));
    x->sparechannels = total;
    x->spareframes = frames;
    const size_t size = static_cast<size_t>(total) * static_cast<size_t>(frames);
    x->floatchannels.assign(static_cast<size_t>(total), nullptr);
    x->doublechannels.assign(static_cast<size_t>(total), nullptr);
    x->sparefloat.assign(size, 0.0f);
    x->sparedouble.assign(size, 0.0);
}

void prepare(t_jpluginwrapper *x, long samplerate, long vectorsize, juce::AudioProcessor::ProcessingPrecision p)
{
    juce::AudioPluginInstance *instance = jpluginwrapper_instance(x);
    if (!instance)
        return;
    // Double precision only where the instance has it: set on one without
    // it, the format would expect doubles from the float "perform".
    if (!instance->supportsDoublePrecisionProcessing())
        p = juce::AudioProcessor::singlePrecision;
    instance->setProcessingPrecision(p);
    // Nothing may perform while the spare channels are remade.
    x->prepared.store(0);
    // The prepared flag is lowered before this wait: a perform call that starts later skips its
    // block, and one already running is waited out. In the other order a new call could slip in
    // between.
    while (x->performing.load())
        juce::Thread::yield();
    // Follows the choice of precision, because a processor may allocate for that precision here.
    instance->prepareToPlay(static_cast<double>(samplerate), static_cast<int>(vectorsize));
    prepare_spare(x, *instance, vectorsize);
    x->parametercount = static_cast<int32_t>(instance->getParameters().size());
    x->programcount = instance->getNumPrograms();
    // Raised last, so that perform sees only finished spare channels and a prepared instance.
    x->prepared.store(1);
}

} // namespace

// Keeps the precision the instance has now; only jpluginwrapper_prepare asks for another.
void jpluginwrapper_setsamplerateandvectorsize(t_jpluginwrapper *x, long samplerate, long vectorsize)
{
    if (juce::AudioPluginInstance *instance = jpluginwrapper_instance(x))
        prepare(x, samplerate, vectorsize, instance->getProcessingPrecision());
}

// The precision is a request: an instance without double support is prepared for single.
void jpluginwrapper_prepare(t_jpluginwrapper *x, long samplerate, long vectorsize, long doubleprecision)
{
    prepare(x, samplerate, vectorsize,
            doubleprecision ? juce::AudioProcessor::doublePrecision : juce::AudioProcessor::singlePrecision);
}

long jpluginwrapper_canperform64(t_jpluginwrapper *x)
{
    juce::AudioPluginInstance *instance = jpluginwrapper_instance(x);
    return instance && instance->supportsDoublePrecisionProcessing() ? 1 : 0;
}

// Tells what the instance is set to now, not what it could do; jpluginwrapper_canperform64 answers
// that.
long jpluginwrapper_usingperform64(t_jpluginwrapper *x)
{
    juce::AudioPluginInstance *instance = jpluginwrapper_instance(x);
    return instance && instance->isUsingDoublePrecision() ? 1 : 0;
}

void jpluginwrapper_perform(t_jpluginwrapper *x, float **channels, long nchannels, long frames,
                            t_lockfreequeue *midiin, t_lockfreequeue *sysexin, t_lockfreequeue *midiout)
{
    perform(x, channels, nchannels, frames, midiin, sysexin, midiout, x->floatchannels, x->sparefloat);
}

void jpluginwrapper_perform64(t_jpluginwrapper *x, double **channels, long nchannels, long frames,
                              t_lockfreequeue *midiin, t_lockfreequeue *sysexin, t_lockfreequeue *midiout)
{
    perform(x, channels, nchannels, frames, midiin, sysexin, midiout, x->doublechannels, x->sparedouble);
}

void sysexeventbuf_tojucemidibuffer(t_lockfreequeue *queue, juce::MidiBuffer *buffer)
{
    if (!queue || !buffer || lockfreequeue_isempty(queue))
        return;
    jpluginwrapper_sysexevent e;
    while (lockfreequeue_pop(queue, &e) == 0) {
        // addEvent copies the bytes, so the heap block can be freed at once. Popping the element
        // made this function its owner, and skipping the free would leak it.
        buffer->addEvent(e.heap ? e.heap : e.inlinebytes, e.length, e.offset);
        if (e.heap)
            sysmem_freeptr(e.heap);
    }
}
