/* The registration of the MIDI box classes. Valid C and C++. */
#ifndef ZOV_AUDIO_MIDI_MIDI_OBJECTS_H
#define ZOV_AUDIO_MIDI_MIDI_OBJECTS_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

// The classes, then the scheduler's MIDI input hooks.
ZOV_API void zov_internals_midi_init(void);
// The classes alone; each runs its registration hooks.
ZOV_API void zov_internals_midi_classes(void);

ZOV_EXTERN_C_END

#endif
