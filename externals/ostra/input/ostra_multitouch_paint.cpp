/*
 * Paints in layers, each over the last: background and outline, region lines, then a numbered
 * circle for each held touch. The table's lock is held while the circles are drawn.
 */
#include "ostra_multitouch.h"

#include "zov/boxcolor.h"
#include "zov/jgraphics.h"

#include <cmath>
#include <string>

namespace {

// Region lines across the box: n − 1 of them, at equal steps.
void region_lines(t_jgraphics *g, long n, double length, double across, bool vertical)
{
    // With n = 4 and a length of 200 the lines fall at 50, 100 and 150; the edges get none. The
    // callers pass n above 1, so the division is never by zero.
    const double step = 1.0 / (double)n;
    double at = 0;
    for (long k = 1; k < n; ++k) {
        at += step;
        if (vertical) {
            jgraphics_move_to(g, at * length, 0);
            jgraphics_line_to(g, at * length, across);
        } else {
            jgraphics_move_to(g, 0, at * length);
            jgraphics_line_to(g, across, at * length);
        }
        jgraphics_stroke(g);
    }
}

} // namespace

void ostra_multitouch_draw(t_ostra_multitouch *x, t_jgraphics *g, double w, double h)
{
    jgraphics_rectangle(g, 1, 1, w - 2, h - 2);
    jgraphics_set_source_rgba(g, x->color[0], x->color[1], x->color[2], x->color[3]);
    // Keeps the path after filling, so that the stroke below can outline the same rectangle.
    jgraphics_fill_preserve(g);
    jgraphics_set_source_rgba(g, 0, 0, 0, 1);
    jgraphics_set_line_width(g, 1);
    jgraphics_stroke(g);
    if (x->hsegments > 1)
        region_lines(g, (long)x->hsegments, w, h, true);
    if (x->vsegments > 1)
        region_lines(g, (long)x->vsegments, h, w, false);
    if (!x->local_circles || !x->touches)
        return;
    std::lock_guard<std::mutex> hold(x->touches->lock);
    long source = 0;
    for (auto &[key, record] : x->touches->sources) {
        t_jrgba fill{0.8, 0.8, 0.8, 1};
        // The first source stays grey and the second takes colour index 1. The index counts
        // sources without held touches too, so a source keeps its colour.
        if (source > 0)
            set_jrgba_from_boxcolor_index(source, &fill);
        ++source;
        for (size_t i = 0; i < record->size(); ++i) {
            const ostra_touch_slot &slot = (*record)[i];
            if (!slot.id)
                continue;
            const double cx = slot.x * w, cy = slot.y * h;
            jgraphics_arc(g, cx, cy, 20, 0, 2 * M_PI);
            jgraphics_set_source_rgba(g, fill.red, fill.green, fill.blue, fill.alpha);
            jgraphics_fill_preserve(g);
            jgraphics_set_source_rgba(g, 0.6, 0.6, 0.6, 0.6);
            jgraphics_set_line_width(g, 2);
            jgraphics_stroke(g);
            const std::string number = std::to_string(i + 1);
            double tw = 0, th = 0;
            jgraphics_text_measure(g, number.c_str(), &tw, &th);
            jgraphics_set_source_rgba(g, 0, 0, 0, 1);
            // Centres the number across the circle and puts the baseline below the middle: 3 units
            // for a text height of 10.
            jgraphics_move_to(g, cx - tw / 2, cy + 0.3 * th);
            jgraphics_show_text(g, number.c_str());
        }
    }
}
