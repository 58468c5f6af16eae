// The device callback of one wrapper: checks that a starting device runs at
// the requested rate and block size, tells the object bound to "dsp", and
// hands each block to the engine's block function while the check held.
// It also hears the device type's list changes.
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>

struct t_jaudiowrapper;

class WrapperCallback : public juce::AudioIODeviceCallback, public juce::AudioIODeviceType::Listener {
public:
    explicit WrapperCallback(t_jaudiowrapper *wrapper) noexcept;

    /** Audio thread: the block goes to the engine only after a matching start. */
    void audioDeviceIOCallbackWithContext(const float *const *inputs, int ninputs, float *const *outputs,
                                          int noutputs, int frames,
                                          const juce::AudioIODeviceCallbackContext &context) override;
    /** "notifyabouttostart" when rate and size match the request, else "sr" and "iovs". */
    void audioDeviceAboutToStart(juce::AudioIODevice *device) override;
    /** "notifystopped". */
    void audioDeviceStopped() override;
    /** Calls the engine's device-list function. */
    void audioDeviceListChanged() override;

    /** Whether the last start matched the request. */
    bool started() const noexcept { return started_.load(std::memory_order_acquire) != 0; }

private:
    t_jaudiowrapper *wrapper_;
    std::atomic<char> started_{0};
};
