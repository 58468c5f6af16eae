// The framework's entry: the settings' defaults, the engine object and the
// engine's own classes, before any box is made.
#include "platform/audio/dspobject.h"
#include "platform/audio/engine.h"
#include "platform/audio/objects/audio_objects.h"

extern "C" void z_sysinit(long)
{
    static bool done = false;
    if (done)
        return;
    done = true;
    audioengine_settings_get() = audioengine_settings{};
    dspobject_init();
    audioobjects_dac_initclass();
    audioobjects_snapshot_initclass();
    audioobjects_sfplay_initclass();
}
