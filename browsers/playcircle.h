// The preview play circle ("playcircle"): a grey ring, a progress arc that
// sweeps once in 15 seconds while playing, and a play or pause icon that a
// click toggles. No outlets.
#pragma once

#include "zov/clock.h"
#include "zov/jbox.h"
#include "zov/qelem.h"
#include "zov/types.h"

class PlayCircleComponent;

extern "C" {

typedef struct _playcircle {
    t_jbox box;
    PlayCircleComponent *component; // of the last view made
    t_object *view;
    t_clock *ticker;
    t_qelem *refresher;
    double progress;
} t_playcircle;

ZOV_API void playcircle_initclass(void);

}

namespace zov_browsers {

// What the circle draws in a box of w × h.
struct playcircle_figure {
    double cx, cy, rx, ry; // the ring and the arc's ellipse
    double sweep;          // the arc's angle from 0 (2π: the full ellipse)
    double x, y, width, height; // the icon's box
};

playcircle_figure playcircle_layout(int w, int h, double progress);

}
