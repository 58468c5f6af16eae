// The model of dova.adsrui without a box: the envelope's values and their
// ranges, the warp between durations and horizontal positions, the handles'
// unit positions, hit testing and the drag rules. Unit coordinates run from
// (0, 0) at the top left to (1, 1) at the bottom right; a level v sits at
// y = 1 - v.
#pragma once

#include <cstddef>

/// The handles in the order hit testing visits them (adsrui::state).
enum adsrui_handle : int {
    adsrui_none = 0,
    adsrui_initial,
    adsrui_peak,
    adsrui_sustain_corner,
    adsrui_final,
    adsrui_attack_slope,
    adsrui_decay_slope,
    adsrui_release_slope,
};

/// The ten envelope values, numbered like the inlets and outlets (from 0).
enum adsrui_param : int {
    adsrui_attack_time = 0,
    adsrui_decay_time,
    adsrui_sustain,
    adsrui_release_time,
    adsrui_initial_level,
    adsrui_peak_level,
    adsrui_final_level,
    adsrui_attack_slope_value,
    adsrui_decay_slope_value,
    adsrui_release_slope_value,
    adsrui_param_count,
};

struct adsrui_domain {
    double lo, hi;
};

struct adsrui_values {
    double value[adsrui_param_count] = {0, 600, 1, 50, 0, 1, 0, 0, 1, 1};
    adsrui_domain attack_domain{0, 20000};
    adsrui_domain decay_domain{1.5, 20000};
    adsrui_domain release_domain{1.5, 20000};
    double sustain_exponent = 1;
    double domain_exponent = 4;
    bool enable_initial = true;
    bool enable_peak = true;
    bool enable_final = true;
    bool show_slopehandles = true;
};

struct adsrui_point {
    double x, y;
};

/// One value to write through its attribute (clamped and notified there).
struct adsrui_assignment {
    adsrui_param param;
    double value;
};

/// The attribute name of a value ("attack_time" ...).
const char *adsrui_param_name(adsrui_param p) noexcept;
/// The value named so, or adsrui_param_count.
adsrui_param adsrui_param_by_name(const char *name) noexcept;

/// The present range of a value: levels 0..1 (pinned by their enable
/// switches), durations their domains, slopes -1..1.
adsrui_domain adsrui_param_range(const adsrui_values &v, adsrui_param p) noexcept;
/// Clamps value into its range and stores it; answers whether the attribute
/// notifies: levels always, durations and slopes only when the value changed.
bool adsrui_assign(adsrui_values &v, adsrui_param p, double value) noexcept;
/// A domain as its setter keeps it: lo no more than hi and not negative.
adsrui_domain adsrui_domain_sanitise(double lo, double hi) noexcept;

/// Warped horizontal position of duration t in (lo, hi), 0 .. 1.
double adsrui_warp(double t, adsrui_domain d, double exponent) noexcept;
/// The duration at warped position w.
double adsrui_unwarp(double w, adsrui_domain d, double exponent) noexcept;
/// sustain^sustain_exponent, as shown.
double adsrui_shaped_sustain(const adsrui_values &v) noexcept;
/// Level of a segment from a to b with slope sigma at u in 0 .. 1.
double adsrui_segment_level(double a, double b, double sigma, double u) noexcept;

/// Unit position of a handle (adsrui::point_for_handle). A coordinate that
/// is not finite is taken as the inner edge it lies beyond (NaN: left or
/// bottom), so pixel and pointer conversions always get finite numbers.
adsrui_point adsrui_point_for_handle(const adsrui_values &v, adsrui_handle h) noexcept;
/// The start of the release (not a handle).
adsrui_point adsrui_release_start(const adsrui_values &v) noexcept;
/// The nearest handle to p for a box of width x height pixels; ties go to
/// the earlier handle (adsrui::closest_handle_for_point).
adsrui_handle adsrui_closest_handle(const adsrui_values &v, adsrui_point p, double width, double height) noexcept;
/// The assignments of one drag step of dx, dy unit (dy downwards), in the
/// order they are made; answers how many of out's two were written.
size_t adsrui_drag_delta(const adsrui_values &v, adsrui_handle h, double dx, double dy,
                         adsrui_assignment out[2]) noexcept;
/// The one-pixel movement of an arrow key code; false for other keys.
bool adsrui_arrow_movement(long keycode, double &dx, double &dy) noexcept;
