// A device type the toolkit cannot offer here, for the audio device tests:
// its device lists and the devices it makes are set by the test, and its
// devices call back on the test's own thread (block()).
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <vector>

namespace zov_test {

// What the next device made by the type offers and how it runs.
struct fake_device_spec {
    juce::StringArray inputs{"in a", "in b"};
    juce::StringArray outputs{"out a", "out b"};
    juce::Array<double> rates{44100.0, 48000.0};
    juce::Array<int> sizes{256, 512};
    int default_size = 512;
    // The rate and size it runs at; 0 runs at the ones asked.
    double run_rate = 0;
    int run_size = 0;
};

class FakeAudioDevice : public juce::AudioIODevice {
public:
    FakeAudioDevice(const juce::String &name, const fake_device_spec &spec, int *alive)
        : juce::AudioIODevice(name, "Fake"), spec_(spec), alive_(alive)
    {
        ++*alive_;
    }
    ~FakeAudioDevice() override
    {
        close();
        --*alive_;
    }

    juce::StringArray getOutputChannelNames() override { return spec_.outputs; }
    juce::StringArray getInputChannelNames() override { return spec_.inputs; }
    juce::Array<double> getAvailableSampleRates() override { return spec_.rates; }
    juce::Array<int> getAvailableBufferSizes() override { return spec_.sizes; }
    int getDefaultBufferSize() override { return spec_.default_size; }

    juce::String open(const juce::BigInteger &inputs, const juce::BigInteger &outputs, double rate,
                      int size) override
    {
        ++opens;
        open_ = true;
        opened_inputs = inputs;
        opened_outputs = outputs;
        asked_rate = rate;
        asked_size = size;
        return {};
    }
    void close() override
    {
        stop();
        if (open_)
            ++closes;
        open_ = false;
    }
    bool isOpen() override { return open_; }
    // As the toolkit's devices do: the callback hears of the start at once.
    void start(juce::AudioIODeviceCallback *callback) override
    {
        if (!open_ || !callback || callback == callback_)
            return;
        stop();
        callback->audioDeviceAboutToStart(this);
        callback_ = callback;
    }
    void stop() override
    {
        if (auto *old = std::exchange(callback_, nullptr))
            old->audioDeviceStopped();
    }
    bool isPlaying() override { return callback_ != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override
    {
        return open_ ? (spec_.run_size ? spec_.run_size : asked_size) : 0;
    }
    double getCurrentSampleRate() override { return open_ ? (spec_.run_rate ? spec_.run_rate : asked_rate) : 0; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return opened_outputs; }
    juce::BigInteger getActiveInputChannels() const override { return opened_inputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    // One block as the audio thread would give it: the inputs hold their
    // channel number plus one, the outputs start at -1.
    void block(int frames)
    {
        if (!callback_)
            return;
        const int nin = spec_.inputs.size(), nout = spec_.outputs.size();
        in_.assign(static_cast<size_t>(nin * frames), 0.0f);
        out_.assign(static_cast<size_t>(nout * frames), -1.0f);
        std::vector<const float *> ins;
        std::vector<float *> outs;
        for (int c = 0; c < nin; ++c) {
            std::fill_n(in_.data() + c * frames, frames, static_cast<float>(c + 1));
            ins.push_back(in_.data() + c * frames);
        }
        for (int c = 0; c < nout; ++c)
            outs.push_back(out_.data() + c * frames);
        callback_->audioDeviceIOCallbackWithContext(ins.data(), nin, outs.data(), nout, frames, {});
    }
    float output(int channel, int frame, int frames) const
    {
        return out_[static_cast<size_t>(channel * frames + frame)];
    }

    int opens = 0, closes = 0;
    juce::BigInteger opened_inputs, opened_outputs;
    double asked_rate = -1;
    int asked_size = -1;

private:
    fake_device_spec spec_;
    int *alive_;
    bool open_ = false;
    juce::AudioIODeviceCallback *callback_ = nullptr;
    std::vector<float> in_, out_;
};

class FakeAudioDeviceType : public juce::AudioIODeviceType {
public:
    explicit FakeAudioDeviceType(const juce::String &name = "Fake") : juce::AudioIODeviceType(name) {}

    void scanForDevices() override { ++scans; }
    juce::StringArray getDeviceNames(bool inputs) const override { return inputs ? input_names : output_names; }
    int getDefaultDeviceIndex(bool inputs) const override { return inputs ? default_input : default_output; }
    int getIndexOfDevice(juce::AudioIODevice *, bool) const override { return -1; }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    // Like the toolkit's types: nothing for names it does not list.
    juce::AudioIODevice *createDevice(const juce::String &output, const juce::String &input) override
    {
        asked.push_back({output, input});
        if (!output_names.contains(output) && !input_names.contains(input))
            return nullptr;
        last = new FakeAudioDevice(output.isNotEmpty() ? output : input, spec, &alive);
        return last;
    }
    // Tells the listeners the device list changed.
    void changed() { callDeviceChangeListeners(); }
    // Back to the lists and the device of a new type; devices alive stay counted.
    void reset()
    {
        input_names = {"in dev", "in dev 2"};
        output_names = {"out dev", "out dev 2"};
        default_input = default_output = 0;
        spec = {};
        scans = 0;
        last = nullptr;
        asked.clear();
    }

    juce::StringArray input_names{"in dev", "in dev 2"};
    juce::StringArray output_names{"out dev", "out dev 2"};
    int default_input = 0, default_output = 0;
    fake_device_spec spec;
    int scans = 0;
    int alive = 0;                                          // devices made and not deleted
    FakeAudioDevice *last = nullptr;                        // the newest device made
    std::vector<std::pair<juce::String, juce::String>> asked; // output, input names asked for
};

}
