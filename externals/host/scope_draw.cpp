/*
 * Paints the scope in separate steps that keep no state between calls: the background and grid,
 * then the columns as one path, then a fade over raw pixel bytes. The look structs carry the
 * settings in. scope_decay_factor turns elapsed time into the fixed-point k that scope_decay_blend
 * multiplies by.
 */
#include "externals/host/scope_draw.h"

#include <cmath>

void scope_draw_background(t_jgraphics *g, double width, double height, const scope_background_look &look)
{
    jgraphics_set_source_jrgba(g, &look.background);
    jgraphics_rectangle_rounded(g, 0, 0, width, height, look.rounded, look.rounded);
    jgraphics_fill(g);
    // Puts odd-width lines on pixel centres.
    const double o = std::fmod(look.grid_line_width * 0.5, 1.0);
    jgraphics_set_source_jrgba(g, &look.grid_color);
    jgraphics_set_line_width(g, look.grid_line_width);
    // Here "horizontal" spaces the lines along the width. Fewer than two divisions have no inner
    // line, and the test also keeps a zero count out of the division.
    if ((look.grid == scope_grid_horizontal || look.grid == scope_grid_both) && look.horizontal_divisions >= 2) {
        // Whole-pixel steps give the lines the same sub-pixel offset; a width of 100 in 3
        // divisions puts them at 33 and 66, less o.
        const double step = std::round(width / static_cast<double>(look.horizontal_divisions));
        for (long i = 1; i < look.horizontal_divisions; ++i) {
            jgraphics_move_to(g, i * step - o, 0);
            jgraphics_line_to(g, i * step - o, height);
            jgraphics_stroke(g);
        }
    }
    if ((look.grid == scope_grid_vertical || look.grid == scope_grid_both) && look.vertical_divisions >= 2) {
        const double step = std::round(height / static_cast<double>(look.vertical_divisions));
        for (long i = 1; i < look.vertical_divisions; ++i) {
            jgraphics_move_to(g, 0, i * step - o);
            jgraphics_line_to(g, width, i * step - o);
            jgraphics_stroke(g);
        }
    }
}

void scope_draw_waveform(t_jgraphics *g, double width, double height, const std::vector<scope_column> &columns,
                         const scope_waveform_look &look)
{
    const size_t n = columns.size();
    // Also keeps n - 1 below from wrapping round.
    if (n == 0)
        return;
    jgraphics_set_source_jrgba(g, &look.line);
    jgraphics_set_line_width(g, look.line_width);
    // An empty range gives scale 0, a flat line on the bottom edge. With range -1 to 1 and height
    // 100, the value 1 maps to 0, 0 to 50 and -1 to 100.
    const double scale = look.high == look.low ? 0.0 : 1.0 / (look.high - look.low);
    const auto y = [&](double v) { return height - height * scale * (v - look.low); };
    const double per_x = static_cast<double>(n) * (1.0 / (width + 1));
    double p = 0;
    for (long x = 0; x <= width; ++x) {
        size_t index = static_cast<size_t>(static_cast<double>(x) * per_x + 0.5);
        // Rounding can step past the end: 50 columns over width 99 give 49.5 + 0.5 = 50 at x = 99.
        if (index > n - 1)
            index = n - 1;
        const double y_high = y(columns[index].first);
        const double y_low = y(columns[index].second);
        // Starting from the end nearer to the previous point avoids crossing the column twice.
        const bool high_near = std::fabs(y_high - p) <= std::fabs(y_low - p);
        const double near = high_near ? y_high : y_low;
        const double far = high_near ? y_low : y_high;
        if (x == 0)
            jgraphics_move_to(g, -1, near);
        switch (look.smooth) {
        case scope_smooth_off:
            jgraphics_line_to(g, x, near);
            jgraphics_line_to(g, x, far);
            p = far;
            break;
        case scope_smooth_type2:
            p = (y_high + y_low) / 2;
            jgraphics_line_to(g, x, p);
            break;
        default:
            jgraphics_line_to(g, x, far);
            p = far;
            break;
        }
    }
    jgraphics_stroke(g);
}

uint32_t scope_decay_factor(double decay_time, int64_t elapsed_ms) noexcept
{
    // Written negated so that a decay time that is not a number also gives 0.
    if (!(decay_time > 0))
        return 0;
    double f = (decay_time - static_cast<double>(elapsed_ms)) / decay_time;
    // 50 of 200 ms gives 0.75, so 49152; the clamp keeps a negative value out of the unsigned
    // conversion.
    f = f < 0 ? 0 : f > 1 ? 1 : f;
    return static_cast<uint32_t>(f * 65536.0);
}

void scope_decay_blend(unsigned char *decay, const unsigned char *wave, size_t bytes, uint32_t k) noexcept
{
    for (size_t i = 0; i < bytes; ++i) {
        // With k = 65536 the byte is unchanged, and 255 * 65536 still fits 32 bits.
        const uint32_t faded = (static_cast<uint32_t>(decay[i]) * k) >> 16;
        decay[i] = static_cast<unsigned char>(wave[i] > faded ? wave[i] : faded);
    }
}
