/* The MIDI byte boxes midiparse and midiformat, registered on first use.
   Valid C and C++. */
#ifndef ZOV_AUDIO_MIDI_MIDIPARSE_OBJECTS_H
#define ZOV_AUDIO_MIDI_MIDIPARSE_OBJECTS_H

#include "zov/class.h"

ZOV_EXTERN_C_BEGIN

ZOV_API t_class *midiparse_getclass(void);
ZOV_API t_class *midiformat_getclass(void);

ZOV_EXTERN_C_END

#endif
