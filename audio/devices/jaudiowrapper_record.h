// The wrapper record, shared by the class and its device callback only.
#pragma once

#include "audio/devices/jaudiowrapper.h"

#include "zov/object.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>

class WrapperCallback;

// The device's threads read the functions and the requested rate and size
// while the engine's messages change them: they are atomic, and no lock is
// taken.
struct t_jaudiowrapper {
    t_object ob;
    t_object *owner;
    juce::AudioIODeviceType *type; // one of the shared types
    juce::AudioIODevice *device;   // owned; may be null
    std::atomic<jaudiowrapper_iofn> io;
    std::atomic<jaudiowrapper_hardwarefn> hardware;
    WrapperCallback *callback; // owned
    std::atomic<double> samplerate;
    std::atomic<long> vectorsize;
    t_symbol *inputname;
    t_symbol *outputname;
};
