// The web-view box's way to the audio engine: messages to the one
// "browseraudio" object, which forwards them to the engine's functions. The
// web view never links the engine itself.
#pragma once

#include "zov/audio.h"
#include "zov/object.h"

// Makes the bridge object (once; later calls keep the first). Null when its
// bundle cannot be found: the sizes below then give their defaults.
t_object *cweb_audiobridge_make();
// The bridge in use, null before one is made or set.
t_object *cweb_audiobridge();
// Puts another object in the bridge's place (tests), or none.
void cweb_audiobridge_set(t_object *bridge);

void cweb_audiobridge_initboxdspclass(t_class *c);
void cweb_audiobridge_setupbox(t_object *box, long nsignals);
void cweb_audiobridge_freebox(t_object *box);
void cweb_audiobridge_add(t_object *box, t_object *chain, t_perfroutine64 perform);
// The engine's vector size, 1024 when the bridge does not answer.
t_atom_long cweb_audiobridge_blksize();
// Its I/O block size, 2048 when the bridge does not answer.
t_atom_long cweb_audiobridge_ioblksize();
// Its sample rate, 0 when the bridge does not answer.
double cweb_audiobridge_sr();
