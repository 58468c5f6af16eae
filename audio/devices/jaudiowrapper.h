// The "nobox" classes "jaudiowrapper" (one audio device of a toolkit device
// type, driven by the audio engine) and "jaw_typelist" (the type names).
// Their messages take native arguments and are reached only by direct calls.
#pragma once

#include "zov/types.h"

extern "C" {

// The engine's block function: its object, the input channels, their count,
// the output channels, their count and the frames in each channel. Called on
// the device's audio thread.
typedef void (*jaudiowrapper_iofn)(t_object *owner, const float *const *inputs, long ninputs,
                                   float *const *outputs, long noutputs, long frames);
// The engine's function told that the type's device list changed.
typedef void (*jaudiowrapper_hardwarefn)(t_object *owner);

// Registers both classes and makes the shared device types (without
// scanning them); later calls do nothing. Main thread.
void jaudiowrapper_initclass(void);

}
