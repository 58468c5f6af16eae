/* The MIDI output box classes, registered on first use. Valid C and C++. */
#ifndef ZOV_AUDIO_MIDI_MIDIOUT_OBJECTS_H
#define ZOV_AUDIO_MIDI_MIDIOUT_OBJECTS_H

#include "zov/class.h"

ZOV_EXTERN_C_BEGIN

ZOV_API t_class *noteout_getclass(void);
ZOV_API t_class *ctlout_getclass(void);
ZOV_API t_class *polyout_getclass(void);
ZOV_API t_class *bendout_getclass(void);
ZOV_API t_class *touchout_getclass(void);
ZOV_API t_class *pgmout_getclass(void);
ZOV_API t_class *midiout_getclass(void);

ZOV_EXTERN_C_END

#endif
