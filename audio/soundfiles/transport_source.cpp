// The toolkit's transport source, which the sound-file player plays its
// reader through. It belongs to the toolkit's device module, whose system
// devices the plug-in library leaves out; compiled here, with the toolkit's
// library, every build has it once (the device library is built without it).
#include <juce_audio_devices/juce_audio_devices.h>

#include <juce_audio_devices/sources/juce_AudioTransportSource.cpp>
