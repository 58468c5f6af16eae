// The owner of the audio mixer of a view's top patcher, as the audio items
// find it: stored on the top patcher when its mixer is made.
#pragma once

#include "zov/object.h"

// The mixer owner of the view's top patcher, or null.
t_object *toolbar_mixer_owner(t_object *view);

// Audio of the view's patcher alone: its top patcher isolates audio or the
// mixer owner (may be null) serves it exclusively.
bool toolbar_audio_is_local(t_object *view, t_object *mixer);
