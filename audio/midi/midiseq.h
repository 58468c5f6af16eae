/* The MIDI sequencer box "seq". Valid C and C++. */
#ifndef ZOV_AUDIO_MIDI_MIDISEQ_H
#define ZOV_AUDIO_MIDI_MIDISEQ_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

ZOV_API void midiseq_initclass(void);
/* The "#N" constructor "seq" (arguments as the box's). */
ZOV_API void *midiseq_new(t_symbol *s, long argc, t_atom *argv);

ZOV_EXTERN_C_END

#endif
