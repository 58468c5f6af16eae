/*
 * Stands between a device's threads and the engine. A starting device reports its actual rate and
 * size, which are compared with the wrapper's request; the outcome, kept in an atomic flag,
 * decides whether audio blocks are passed on. On a mismatch the engine is told the actual values
 * instead.
 */
#include "audio/devices/wrapper_callback.h"
#include "audio/devices/jaudiowrapper_record.h"

#include "zov/dispatch.h"
#include "zov/logging.h"
#include "zov/symbol.h"

#include <cmath>

namespace {

// The engine object may be absent (a program without the audio engine).
void tell_dsp(const char *message, long value = 0)
{
    if (void *dsp = gensym("dsp")->s_thing)
        object_method(dsp, gensym(message), reinterpret_cast<void *>(static_cast<t_ptr_int>(value)));
}

} // namespace

WrapperCallback::WrapperCallback(t_jaudiowrapper *wrapper) noexcept : wrapper_(wrapper)
{
}

void WrapperCallback::audioDeviceIOCallbackWithContext(const float *const *inputs, int ninputs,
                                                       float *const *outputs, int noutputs, int frames,
                                                       const juce::AudioIODeviceCallbackContext &)
{
    jaudiowrapper_iofn io = wrapper_->io.load(std::memory_order_acquire);
    // A block that is not passed on returns with the output buffers untouched.
    if (started() && io)
        io(wrapper_->owner, inputs, ninputs, outputs, noutputs, frames);
}

void WrapperCallback::audioDeviceAboutToStart(juce::AudioIODevice *device)
{
    const double rate = device->getCurrentSampleRate();
    const int size = device->getCurrentBufferSizeSamples();
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "WrapperCallback::audioDeviceAboutToStart: sr=%.1f deviceBlockSize=%d",
                  rate, size);
    // Small rounding by the driver is accepted: 44099 for a requested 44100 matches, 44098 does
    // not.
    const bool rate_matches = std::fabs(rate - wrapper_->samplerate.load()) < 2;
    const bool size_matches = size == wrapper_->vectorsize.load();
    if (rate_matches && size_matches) {
        tell_dsp("notifyabouttostart");
        started_.store(1, std::memory_order_release);
        return;
    }
    // Cleared before the messages, so no block reaches the engine while it adapts to the new
    // values.
    started_.store(0, std::memory_order_release);
    if (!rate_matches)
        tell_dsp("sr", static_cast<long>(rate));
    if (!size_matches)
        tell_dsp("iovs", size);
}

void WrapperCallback::audioDeviceStopped()
{
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "WrapperCallback::audioDeviceStopped");
    tell_dsp("notifystopped");
}

void WrapperCallback::audioDeviceListChanged()
{
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "WrapperCallback::audioDeviceListChanged");
    if (jaudiowrapper_hardwarefn hardware = wrapper_->hardware.load(std::memory_order_acquire))
        hardware(wrapper_->owner);
}
