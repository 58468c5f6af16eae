// The device types every wrapper chooses from: the toolkit's device manager
// and the types its createAudioDeviceTypes gives, with their name symbols.
// Made once, never scanned here; main thread only.
#pragma once

#include "zov/types.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

// Makes the manager, the types and their names; later calls do nothing
// until device_types_delete.
void device_types_make();
// Deletes the types from the last to the first, then the manager.
void device_types_delete();

long device_types_count();
// The type at that index, or null.
juce::AudioIODeviceType *device_types_get(long index);
// The shared array of the types' name symbols, in the same order.
t_symbol **device_types_names();

// Test seam: appends a type to the shared list as if the toolkit offered it.
void device_types_add(std::unique_ptr<juce::AudioIODeviceType> type);
