/* The MIDI input box classes and the scheduler hooks that feed them.
   Valid C and C++. */
#ifndef ZOV_AUDIO_MIDI_MIDIIN_OBJECTS_H
#define ZOV_AUDIO_MIDI_MIDIIN_OBJECTS_H

#include "zov/class.h"

ZOV_EXTERN_C_BEGIN

ZOV_API t_class *notein_getclass(void);
ZOV_API t_class *ctlin_getclass(void);
ZOV_API t_class *polyin_getclass(void);
ZOV_API t_class *bendin_getclass(void);
ZOV_API t_class *touchin_getclass(void);
ZOV_API t_class *pgmin_getclass(void);
ZOV_API t_class *midiin_getclass(void);
ZOV_API t_class *xmidiin_getclass(void);
ZOV_API t_class *sysexin_getclass(void);
ZOV_API t_class *rtin_getclass(void);
/* Makes the bindings and installs the three hooks in the scheduler. */
ZOV_API void midiin_installhooks(void);

ZOV_EXTERN_C_END

#endif
