// The drawing half of dova.scope~, as flat steps over a drawing context:
// the background with its grid, the waveform path of the captured columns,
// and the decay pass that fades the trail in the locked pixels.
#pragma once

#include "externals/host/scope_capture.h"

#include "zov/jgraphics.h"

#include <cstddef>
#include <cstdint>
#include <vector>

/// The attribute "grid".
enum scope_grid { scope_grid_off = 0, scope_grid_horizontal = 1, scope_grid_vertical = 2, scope_grid_both = 3 };
/// The attribute "smooth".
enum scope_smooth { scope_smooth_off = 0, scope_smooth_type1 = 1, scope_smooth_type2 = 2 };

struct scope_background_look {
    t_jrgba background;
    t_jrgba grid_color;
    double rounded;
    long grid;
    long horizontal_divisions;
    long vertical_divisions;
    double grid_line_width;
};

struct scope_waveform_look {
    t_jrgba line;
    double line_width;
    double low, high; // the attribute "range"
    long smooth;
};

/// Rounded fill and grid over (0, 0, width, height).
void scope_draw_background(t_jgraphics *g, double width, double height, const scope_background_look &look);
/// The columns (maximum, minimum) as one stroked path across the width.
void scope_draw_waveform(t_jgraphics *g, double width, double height, const std::vector<scope_column> &columns,
                         const scope_waveform_look &look);
/// The part of the trail kept after elapsed_ms of a decay of decay_time ms,
/// as a 16-bit fixed-point factor (0 for a decay time of 0 or less).
uint32_t scope_decay_factor(double decay_time, int64_t elapsed_ms) noexcept;
/// decay = max(wave, decay * k >> 16) for every byte.
void scope_decay_blend(unsigned char *decay, const unsigned char *wave, size_t bytes, uint32_t k) noexcept;
