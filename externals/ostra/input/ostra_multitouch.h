// The `ostra.multitouch` box: a touch surface of a remote device. The
// server applies the device's touches and gestures to its hidden input
// attributes on the scheduler; each becomes an outlet message, and the box
// draws the touches it holds.
#pragma once

#include "zov/class.h"
#include "zov/jbox.h"

#include <array>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

struct ostra_touch_slot {
    int64_t id = 0; // 0: free
    double x = 0, y = 0;
};
using ostra_touch_record = std::array<ostra_touch_slot, 12>;

// The touches by source key, in the order the sources first went down.
struct ostra_touch_table {
    std::mutex lock;
    std::vector<std::pair<t_symbol *, std::unique_ptr<ostra_touch_record>>> sources;
};

struct t_ostra_multitouch {
    t_jbox box;
    void *outlet;
    double color[4];
    t_atom_long local_circles, remote_circles, remote_gestures;
    t_atom_long hsegments, vsegments;
    t_atom_long swipe_enabled, swipe_touch_count, tap_enabled, tap_touch_count, tap_tap_count, rotate_enabled,
        pinch_enabled;
    ostra_touch_table *touches;
};

t_class *ostra_multitouch_initclass();
// Paints the box into g over w × h.
void ostra_multitouch_draw(t_ostra_multitouch *x, t_jgraphics *g, double w, double h);
