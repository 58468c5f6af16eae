/* The registration of the MIDI box classes. Valid C and C++. */
#ifndef ZOV_AUDIO_MIDI_MIDI_OBJECTS_H
#define ZOV_AUDIO_MIDI_MIDI_OBJECTS_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

ZOV_API void zov_internals_midi_init(void);

ZOV_EXTERN_C_END

#endif
