// The drawing half of dova.adsrui, as flat steps over a drawing context:
// the envelope's points snapped to pixel centres inside a 5-pixel margin,
// and the paint of background, corner marks, line and handles.
#pragma once

#include "externals/host/adsrui_model.h"

#include "zov/jgraphics.h"

/// The colours of one paint, already chosen by the attribute "active".
struct adsrui_look {
    t_jrgba background;
    t_jrgba line;
    t_jrgba handle;
    t_jrgba slope_handle;
    t_jrgba hover;
    bool use_hover; // "active": the hovered handle takes the hover colour
    bool show_bounds;
};

/// The pixel (column, row) of P0 initial .. P4 final, drawn at +0.5.
struct adsrui_pixel_points {
    long column[5];
    long row[5];
};

/// The envelope's five points for a box of width x height.
adsrui_pixel_points adsrui_pixels(const adsrui_values &v, double width, double height) noexcept;
/// The centre of a slope handle's diamond (a pixel centre).
adsrui_point adsrui_slope_centre(const adsrui_values &v, adsrui_handle h, double width, double height) noexcept;
/// Paints the whole box over (0, 0, width, height).
void adsrui_paint(t_jgraphics *g, double width, double height, const adsrui_values &v, const adsrui_look &look,
                  adsrui_handle hover, adsrui_handle drag);
