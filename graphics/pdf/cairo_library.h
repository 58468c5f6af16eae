// cairo, opened the first time a PDF page is made: it and the libraries
// behind it (pixman, the X render and shared-memory extensions) serve only
// the PDF export, so the program does not load them at start-up.
#pragma once

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>

// The calls the PDF context makes, each named as cairo's function without
// its "cairo_" prefix.
#define ZOV_CAIRO_CALLS(X) \
    X(clip) \
    X(close_path) \
    X(create) \
    X(curve_to) \
    X(destroy) \
    X(fill) \
    X(fill_extents) \
    X(font_face_destroy) \
    X(font_options_create) \
    X(font_options_destroy) \
    X(font_options_set_hint_metrics) \
    X(font_options_set_hint_style) \
    X(ft_font_face_create_for_pattern) \
    X(ft_scaled_font_lock_face) \
    X(ft_scaled_font_unlock_face) \
    X(image_surface_create) \
    X(image_surface_get_format) \
    X(image_surface_get_height) \
    X(image_surface_get_width) \
    X(image_surface_get_data) \
    X(image_surface_get_stride) \
    X(line_to) \
    X(mask) \
    X(matrix_init) \
    X(matrix_init_identity) \
    X(move_to) \
    X(new_path) \
    X(paint) \
    X(paint_with_alpha) \
    X(pattern_add_color_stop_rgba) \
    X(pattern_create_for_surface) \
    X(pattern_create_linear) \
    X(pattern_create_radial) \
    X(pattern_destroy) \
    X(pattern_set_extend) \
    X(pattern_set_filter) \
    X(pattern_set_matrix) \
    X(pdf_surface_create_for_stream) \
    X(pop_group_to_source) \
    X(push_group) \
    X(rectangle) \
    X(reset_clip) \
    X(restore) \
    X(save) \
    X(scaled_font_create) \
    X(scaled_font_destroy) \
    X(scaled_font_status) \
    X(set_dash) \
    X(set_fill_rule) \
    X(set_font_face) \
    X(set_font_matrix) \
    X(set_font_options) \
    X(set_line_width) \
    X(set_source) \
    X(set_source_rgba) \
    X(show_glyphs) \
    X(status) \
    X(stroke) \
    X(surface_destroy) \
    X(surface_finish) \
    X(surface_flush) \
    X(surface_mark_dirty) \
    X(surface_set_mime_data) \
    X(surface_status)

struct cairo_calls {
#define ZOV_CAIRO_CALL_FIELD(name) decltype(&::cairo_##name) name = nullptr;
    ZOV_CAIRO_CALLS(ZOV_CAIRO_CALL_FIELD)
#undef ZOV_CAIRO_CALL_FIELD
};

// Every call bound, or null when the library cannot be opened or lacks one
// of them. Opened once, by whichever thread asks first.
const cairo_calls *cairo_library();
