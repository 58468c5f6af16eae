// The `ostra.frame` box: marks its patcher for mirroring, starts the server,
// draws a tablet outline that follows the device's aspect and orientation,
// and a lamp lit while a client is connected. Main thread.
#pragma once

#include "zov/class.h"
#include "zov/clock.h"
#include "zov/jbox.h"
#include "zov/qelem.h"

#include <cstdint>
#include <vector>

struct t_ostra_frame;
using ostra_frame_done = void (*)(t_ostra_frame *x, double value);

struct ostra_frame_anim {
    bool active = false;
    double start = 0, duration = 0, delay = 0, from = 0, to = 0;
    double *target = nullptr;
    ostra_frame_done done = nullptr;
};

enum { OSTRA_ANIM_OPACITY, OSTRA_ANIM_ROTATION, OSTRA_ANIM_ZOOM, OSTRA_ANIM_COUNT };

struct t_ostra_frame {
    t_jbox box;
    double color[4];
    t_atom_long taborder;
    char has_taborder;
    t_symbol *tabname;
    t_atom_long draw_tab_name;
    t_atom_long ostra_focus;
    t_atom_long orientation;
    t_atom_long aspect;
    t_atom_long ostraweb_aspect;
    double ip_rotation;
    std::vector<int64_t> *connections;
    long device_orientation;
    double zoom, opacity;
    ostra_frame_anim anims[OSTRA_ANIM_COUNT];
    t_clock *clock;
    t_qelem *qelem;
    char first_paint;
};

// Makes and registers the class, once; answers it.
t_class *ostra_frame_initclass();

// Turns the drawn device to a device orientation (1..4), animated.
void ostra_frame_rotate_to(t_ostra_frame *x, long orientation);
// The first paint's fade: after a second, the outline fades and the screen
// fills the box.
void ostra_frame_fade_in(t_ostra_frame *x);
// One animation step at the scheduler's time `now`: answers whether any
// animation still runs.
bool ostra_frame_step(t_ostra_frame *x, double now);
