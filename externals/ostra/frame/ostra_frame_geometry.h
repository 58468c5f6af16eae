// The frame's shape: the device aspect ratios, the size rule, refitting the
// box to an orientation, and the turn animation's arithmetic. Pure.
#pragma once

#include "zov/jgraphics.h"

enum { OSTRA_ASPECT_APP = 0, OSTRA_ASPECT_FREE = 6 };

// Long side over short side for the aspect, with the web client's
// adjustment; 0 for "Free" or an unknown aspect. Single precision.
float ostra_frame_ratio(long aspect, long orientation, long ostraweb);
// Resizing: both sides at least 20 (at most 2048); unless the aspect is
// free, orientation 0 sets the height from the width, any other the width
// from the height.
void ostra_frame_oksize(long aspect, long orientation, long ostraweb, t_rect *r);
// After an attribute change: the box turned to the orientation, then its
// proportions set. Nothing for a free aspect.
void ostra_frame_refit(long aspect, long orientation, long ostraweb, t_rect *r);
// Turning the box for a device orientation (3, 4 landscape; 1, 2 portrait);
// answers whether it changed.
bool ostra_frame_refit_device(long orientation, t_rect *r);

// The drawn turn for a device orientation.
double ostra_frame_target_turn(long orientation);
// Where a turn from `current` to `target` ends: the short way round.
double ostra_frame_turn_end(double current, double target);
// 3t² − 2t³ of t clamped to 0..1.
double ostra_frame_smoothstep(double t);
// A value wrapped into 0..1; exactly 1 stays 1.
double ostra_frame_wrap(double v);
