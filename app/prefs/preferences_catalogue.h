// The catalogue of the application's own preferences (a hook of "zov").
#pragma once

#include "zov/class.h"
#include "zov/types.h"

extern "C" {

// Defines every built-in preference on the class, then the audio ones, then
// the preferences window's answers.
void preferences_zovclass(t_class *c);
void preferences_audio_define(void);

}
