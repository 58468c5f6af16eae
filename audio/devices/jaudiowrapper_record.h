// The wrapper record, shared by the class and its device callback only.
#pragma once

#include "audio/devices/jaudiowrapper.h"

#include "zov/object.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include "audio/devices/wrapper_callback.h"

#include <atomic>
#include <memory>

// The device's threads read the functions and the requested rate and size
// while the engine's messages change them: they are atomic, and no lock is
// taken. The C++ members are constructed after object_alloc and destroyed by
// the class's free.
struct t_jaudiowrapper {
    t_object ob;
    t_object *owner;
    juce::AudioIODeviceType *type;               // one of the shared types
    std::unique_ptr<juce::AudioIODevice> device; // may be null
    std::atomic<jaudiowrapper_iofn> io;
    std::atomic<jaudiowrapper_hardwarefn> hardware;
    std::unique_ptr<WrapperCallback> callback;
    std::atomic<double> samplerate;
    std::atomic<long> vectorsize;
    t_symbol *inputname;
    t_symbol *outputname;
};
