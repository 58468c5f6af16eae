/*
 * Paints an envelope editor: background, optional corner marks, a curve of three bendable segments
 * and a level sustain, then the handles on top. Unit coordinates become whole pixels inside a
 * margin through column_of and row_of. adsrui_pixels fixes the five curve points once per paint,
 * so the curve and the square handles agree on their positions. Nothing is kept between paints,
 * and the order of the drawing calls decides what covers what.
 */
#include "externals/host/adsrui_draw.h"

#include <cmath>
#include <initializer_list>

namespace {

constexpr double margin = 5;

long column_of(double x, double iw) noexcept
{
    // With a width of 210, iw is 200 and x = 0.25 gives 5 + 50 = column 55. Floor also rounds
    // negative positions downwards, where a bare cast would round towards zero.
    return static_cast<long>(std::floor(margin + x * iw));
}

long row_of(double y, double ih) noexcept
{
    return static_cast<long>(std::floor(margin + y * ih));
}

// Column by column from (xj, yj) to (xk, yk); the integer rows, not the
// exact levels, are the curve's ends.
void curve_to(t_jgraphics *g, long xj, long yj, long xk, long yk, double sigma)
{
    // The path must already stand at the start point. From column 10 to 14, n is 4 and u takes
    // 0.25, 0.5 and 0.75; the end is added after the loop. With n of 1 or less the loop is
    // skipped, so equal columns give a vertical line and no division by zero.
    const long n = xk - xj;
    for (long i = 1; i < n; ++i) {
        const double u = static_cast<double>(i) / static_cast<double>(n);
        jgraphics_line_to(g, static_cast<double>(xj) + 0.5 + static_cast<double>(i),
                          adsrui_segment_level(static_cast<double>(yj), static_cast<double>(yk), sigma, u) + 0.5);
    }
    jgraphics_line_to(g, static_cast<double>(xk) + 0.5, static_cast<double>(yk) + 0.5);
}

void finish_handle(t_jgraphics *g, const t_jrgba &color, bool filled)
{
    jgraphics_set_source_jrgba(g, &color);
    jgraphics_set_line_width(g, 1);
    // Filling with preserve keeps the path for the outline; the stroke then consumes it, so the
    // next handle starts afresh.
    if (filled)
        jgraphics_fill_preserve(g);
    jgraphics_stroke(g);
}

void corner_marks(t_jgraphics *g, double width, double height, const t_jrgba &color)
{
    // Whole sizes keep the marks on pixel centres: a width of 100.7 becomes 100, and the
    // right-hand mark runs from 99.5 to 91.5.
    const double w = std::floor(width), h = std::floor(height);
    jgraphics_set_line_cap(g, JGRAPHICS_LINE_CAP_SQUARE);
    jgraphics_set_line_join(g, JGRAPHICS_LINE_JOIN_ROUND);
    jgraphics_set_source_jrgba(g, &color);
    jgraphics_set_line_width(g, 1);
    // Each row holds the corner followed by the far ends of its two arms.
    const double corners[4][6] = {
        {0.5, 0.5, 8.5, 0.5, 0.5, 8.5},
        {w - 0.5, 0.5, w - 8.5, 0.5, w - 0.5, 8.5},
        {w - 0.5, h - 0.5, w - 8.5, h - 0.5, w - 0.5, h - 8.5},
        {0.5, h - 0.5, 0.5, h - 8.5, 8.5, h - 0.5},
    };
    for (const auto &c : corners) {
        jgraphics_move_to(g, c[0], c[1]);
        jgraphics_line_to(g, c[2], c[3]);
        jgraphics_move_to(g, c[0], c[1]);
        jgraphics_line_to(g, c[4], c[5]);
    }
    jgraphics_stroke(g);
}

} // namespace

adsrui_pixel_points adsrui_pixels(const adsrui_values &v, double width, double height) noexcept
{
    const double iw = width - 2 * margin, ih = height - 2 * margin;
    adsrui_pixel_points p{};
    const adsrui_handle points[5] = {adsrui_initial, adsrui_peak, adsrui_sustain_corner, adsrui_none, adsrui_final};
    for (int i = 0; i < 5; ++i) {
        // The adsrui_none entry marks the release start, which has no handle and gets its point
        // from a function of its own.
        const adsrui_point u = points[i] == adsrui_none ? adsrui_release_start(v) : adsrui_point_for_handle(v, points[i]);
        p.column[i] = column_of(u.x, iw);
        p.row[i] = row_of(u.y, ih);
    }
    // The release always starts two thirds across, on the sustain's row.
    p.column[3] = static_cast<long>(std::floor(margin + iw * 2 / 3));
    // Copying the rounded row keeps the sustain line exactly level.
    p.row[3] = p.row[2];
    return p;
}

adsrui_point adsrui_slope_centre(const adsrui_values &v, adsrui_handle h, double width, double height) noexcept
{
    // Rounded with the same helpers as the curve points, then moved to the pixel's centre.
    const adsrui_point u = adsrui_point_for_handle(v, h);
    return {static_cast<double>(column_of(u.x, width - 2 * margin)) + 0.5,
            static_cast<double>(row_of(u.y, height - 2 * margin)) + 0.5};
}

void adsrui_paint(t_jgraphics *g, double width, double height, const adsrui_values &v, const adsrui_look &look,
                  adsrui_handle hover, adsrui_handle drag)
{
    jgraphics_set_source_jrgba(g, &look.background);
    jgraphics_rectangle_rounded(g, 0, 0, width, height, 0, 0);
    jgraphics_fill(g);
    if (look.show_bounds)
        corner_marks(g, width, height, look.line);

    const adsrui_pixel_points p = adsrui_pixels(v, width, height);
    const double *x = v.value;
    // Set again because corner_marks leaves a square cap behind.
    jgraphics_set_line_cap(g, JGRAPHICS_LINE_CAP_ROUND);
    jgraphics_set_line_join(g, JGRAPHICS_LINE_JOIN_ROUND);
    jgraphics_move_to(g, static_cast<double>(p.column[0]) + 0.5, static_cast<double>(p.row[0]) + 0.5);
    jgraphics_set_source_jrgba(g, &look.line);
    jgraphics_set_line_width(g, 1.5);
    curve_to(g, p.column[0], p.row[0], p.column[1], p.row[1], x[adsrui_attack_slope_value]);
    curve_to(g, p.column[1], p.row[1], p.column[2], p.row[2], x[adsrui_decay_slope_value]);
    // The sustain is a straight line within the same path, so one stroke draws the whole envelope
    // with round joins.
    jgraphics_line_to(g, static_cast<double>(p.column[3]) + 0.5, static_cast<double>(p.row[3]) + 0.5);
    curve_to(g, p.column[3], p.row[3], p.column[4], p.row[4], x[adsrui_release_slope_value]);
    jgraphics_stroke(g);

    // The explicit reference return avoids copying a colour; both candidates outlive the call.
    const auto colour = [&](adsrui_handle h, const t_jrgba &plain) -> const t_jrgba & {
        return look.use_hover && h == hover ? look.hover : plain;
    };
    // Point 3, the release start, is left out because it cannot be grabbed.
    const struct {
        adsrui_handle h;
        int point;
    } squares[] = {{adsrui_initial, 0}, {adsrui_peak, 1}, {adsrui_sustain_corner, 2}, {adsrui_final, 4}};
    for (const auto &s : squares) {
        // Only the handle is hidden; the curve still begins at this point.
        if (s.h == adsrui_initial && !v.enable_initial)
            continue;
        // For column 55 the edges fall at 52.5 and 57.5, on pixel centres, which keeps the
        // one-pixel outline sharp.
        jgraphics_rectangle(g, static_cast<double>(p.column[s.point]) - 2.5, static_cast<double>(p.row[s.point]) - 2.5,
                            5, 5);
        finish_handle(g, colour(s.h, look.handle), s.h == drag);
    }
    if (!v.show_slopehandles)
        return;
    for (adsrui_handle h : {adsrui_attack_slope, adsrui_decay_slope, adsrui_release_slope}) {
        const adsrui_point c = adsrui_slope_centre(v, h, width, height);
        // A diamond drawn from the top through left, bottom and right, and closed by a line back
        // to the top.
        jgraphics_move_to(g, c.x, c.y - 2.5);
        jgraphics_line_to(g, c.x - 2.5, c.y);
        jgraphics_line_to(g, c.x, c.y + 2.5);
        jgraphics_line_to(g, c.x + 2.5, c.y);
        jgraphics_line_to(g, c.x, c.y - 2.5);
        finish_handle(g, colour(h, look.slope_handle), h == drag);
    }
}
