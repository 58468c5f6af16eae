/*
 * Turns envelope values into unit positions for drawing and hit testing, and pointer movement back
 * into values. Durations pass through a power warp that gives a segment a third of the width at
 * its longest; levels map straight to y, with sustain shaped by its exponent first. A drag step
 * starts from the warped position, adds the movement and inverts the warp, so a handle follows the
 * pointer. No state is kept between calls: the caller owns the values and applies the proposed
 * assignments, which is where they are clamped.
 */
#include "externals/host/adsrui_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Indexed by adsrui_param, so the order must follow that enum. Attribute notifications are matched
// against these same strings.
const char *const param_names[adsrui_param_count] = {
    "attack_time", "decay_time", "sustain", "release_time", "initial",
    "peak", "final", "attack_slope", "decay_slope", "release_slope",
};

// ln 1000: the exponential part of a segment spans 60 dB.
constexpr double curve_log = 6.90775537;

bool is_level(adsrui_param p) noexcept
{
    return p == adsrui_sustain || p == adsrui_initial_level || p == adsrui_peak_level || p == adsrui_final_level;
}

double edge_x(double x) noexcept
{
    if (std::isfinite(x))
        return x;
    return x > 0 ? 1.0 : 0.0;
}

double edge_y(double y) noexcept
{
    if (std::isfinite(y))
        return y;
    return y < 0 ? 0.0 : 1.0;
}

// A warped duration whose position would not be finite, as the edge its
// point is drawn at: the end of its third, or its start.
double finite_warp(double w) noexcept
{
    if (std::isfinite(w))
        return w;
    return w > 0 ? 3.0 : 0.0;
}

double warped(const adsrui_values &v, adsrui_param p, adsrui_domain d) noexcept
{
    return finite_warp(adsrui_warp(v.value[p], d, v.domain_exponent));
}

double shown_sustain(const adsrui_values &v) noexcept
{
    // Passing through y applies the same edge rule as the handle's position, so a drag starts from
    // where the corner is placed. With sustain 0 and exponent -1 the shaped value is infinite, y
    // becomes 0 and the result is 1.
    return 1.0 - edge_y(1.0 - adsrui_shaped_sustain(v));
}

double slope_handle_level(double a, double b, double sigma) noexcept
{
    const double m = std::fabs(sigma);
    // The two constants are the curve term of adsrui_segment_level at u = 0.5, which puts the
    // handle on the middle of the segment. From 1 to 0 it sits at about 0.032 with slope 1 and at
    // 0.5 with slope 0.
    const double k = sigma > 0 ? 0.03162277516256505 : 0.9683772248374349;
    return b + (a - b) * ((1 - m) * 0.5 + m * k);
}

double slope_step(double dy, double a, double b) noexcept
{
    // Taking the slope from 0 to 1 moves the handle almost half of a - b, hence the factor 2. On a
    // fall from 1 to 0, moving 0.1 down adds 0.2; on a rise from 0 to 1 it subtracts 0.2. Equal
    // levels would divide by zero, and slope has no effect on a flat segment.
    return a == b ? 0.0 : 2 * dy / (a - b);
}

} // namespace

const char *adsrui_param_name(adsrui_param p) noexcept
{
    return p >= 0 && p < adsrui_param_count ? param_names[p] : "";
}

adsrui_param adsrui_param_by_name(const char *name) noexcept
{
    for (int i = 0; i < adsrui_param_count; ++i)
        if (name && std::strcmp(name, param_names[i]) == 0)
            return static_cast<adsrui_param>(i);
    return adsrui_param_count;
}

adsrui_domain adsrui_param_range(const adsrui_values &v, adsrui_param p) noexcept
{
    switch (p) {
    case adsrui_attack_time: return v.attack_domain;
    case adsrui_decay_time: return v.decay_domain;
    case adsrui_release_time: return v.release_domain;
    case adsrui_initial_level: return v.enable_initial ? adsrui_domain{0, 1} : adsrui_domain{0, 0};
    case adsrui_peak_level: return v.enable_peak ? adsrui_domain{0, 1} : adsrui_domain{1, 1};
    case adsrui_final_level: return v.enable_final ? adsrui_domain{0, 1} : adsrui_domain{0, 0};
    case adsrui_sustain: return {0, 1};
    default: return {-1, 1};
    }
}

bool adsrui_assign(adsrui_values &v, adsrui_param p, double value) noexcept
{
    const adsrui_domain r = adsrui_param_range(v, p);
    const double clamped = std::clamp(value, r.lo, r.hi);
    // Compared after clamping: an attack of 0 set to -5 clamps to 0 and counts as unchanged.
    const bool changed = !(clamped == v.value[p]);
    v.value[p] = clamped;
    return changed || is_level(p);
}

adsrui_domain adsrui_domain_sanitise(double lo, double hi) noexcept
{
    double l = std::min(lo, hi);
    if (l < 0)
        l = 0;
    // Reversed bounds are not swapped but collapse to the lower one: (10, 5) becomes 5..5, while
    // (-5, 100) becomes 0..100.
    return {l, std::max(hi, l)};
}

double adsrui_warp(double t, adsrui_domain d, double exponent) noexcept
{
    const double k = d.hi != d.lo ? 1.0 / (d.hi - d.lo) : 1.0;
    return std::pow((t - d.lo) * k, 1.0 / exponent);
}

double adsrui_unwarp(double w, adsrui_domain d, double exponent) noexcept
{
    // A pinned domain has one duration, whatever the warp makes of w.
    if (d.hi == d.lo)
        return d.lo;
    // Inverse of adsrui_warp: in 0..20000 with exponent 4, w = 0.5 gives 0.0625 * 20000 = 1250.
    return d.lo + std::pow(w, exponent) * (d.hi - d.lo);
}

double adsrui_shaped_sustain(const adsrui_values &v) noexcept
{
    return std::pow(v.value[adsrui_sustain], v.sustain_exponent);
}

double adsrui_segment_level(double a, double b, double sigma, double u) noexcept
{
    const double m = std::fabs(sigma);
    // A positive slope makes most of its change early, a negative one late. Slope 0 takes the
    // second form with weight 0, which leaves a straight line.
    const double g = sigma > 0 ? std::exp(-curve_log * u) : 1.0 - std::exp(curve_log * (u - 1));
    return b + (a - b) * ((1 - m) * (1 - u) + m * g);
}

adsrui_point adsrui_point_for_handle(const adsrui_values &v, adsrui_handle h) noexcept
{
    const double wa = adsrui_warp(v.value[adsrui_attack_time], v.attack_domain, v.domain_exponent);
    const double wd = adsrui_warp(v.value[adsrui_decay_time], v.decay_domain, v.domain_exponent);
    const double wr = adsrui_warp(v.value[adsrui_release_time], v.release_domain, v.domain_exponent);
    const double s = adsrui_shaped_sustain(v);
    const double *x = v.value;
    adsrui_point p{0, 0};
    switch (h) {
    case adsrui_initial: p = {0, 1 - x[adsrui_initial_level]}; break;
    case adsrui_peak: p = {wa / 3, 1 - x[adsrui_peak_level]}; break;
    case adsrui_sustain_corner: p = {(wa + wd) / 3, 1 - s}; break;
    case adsrui_final: p = {2.0 / 3 + wr / 3, 1 - x[adsrui_final_level]}; break;
    // Slope handles sit halfway along their segment: the attack spans 0 to wa / 3, the decay runs
    // on to (wa + wd) / 3, and the release starts at a fixed 2/3.
    case adsrui_attack_slope:
        p = {wa / 6, 1 - slope_handle_level(x[adsrui_initial_level], x[adsrui_peak_level], x[adsrui_attack_slope_value])};
        break;
    case adsrui_decay_slope:
        p = {(2 * wa + wd) / 6, 1 - slope_handle_level(x[adsrui_peak_level], s, x[adsrui_decay_slope_value])};
        break;
    case adsrui_release_slope:
        p = {2.0 / 3 + wr / 6, 1 - slope_handle_level(s, x[adsrui_final_level], x[adsrui_release_slope_value])};
        break;
    case adsrui_none: break;
    }
    return {edge_x(p.x), edge_y(p.y)};
}

adsrui_point adsrui_release_start(const adsrui_values &v) noexcept
{
    return {2.0 / 3, edge_y(1 - adsrui_shaped_sustain(v))};
}

adsrui_handle adsrui_closest_handle(const adsrui_values &v, adsrui_point p, double width, double height) noexcept
{
    adsrui_handle best = adsrui_none;
    double best_distance = std::numeric_limits<double>::max();
    const int last = v.show_slopehandles ? adsrui_release_slope : adsrui_final;
    // Disabling the initial level removes its handle. Peak and final stay reachable with their
    // level pinned, since they also carry the attack and release times.
    for (int i = v.enable_initial ? adsrui_initial : adsrui_peak; i <= last; ++i) {
        const adsrui_point q = adsrui_point_for_handle(v, static_cast<adsrui_handle>(i));
        const double ex = (p.x - q.x) * width, ey = (p.y - q.y) * height;
        const double d = ex * ex + ey * ey;
        if (d < best_distance)
            best = static_cast<adsrui_handle>(i);
        best_distance = std::min(best_distance, d);
    }
    return best;
}

size_t adsrui_drag_delta(const adsrui_values &v, adsrui_handle h, double dx, double dy,
                         adsrui_assignment out[2]) noexcept
{
    const double *x = v.value;
    const double e = v.domain_exponent;
    const double s = shown_sustain(v);
    const auto duration = [&](adsrui_param p, adsrui_domain d) {
        // One unit of x is three units of warp. The floor at 0 matters because pow(-0.1, 4) is
        // positive, so the duration would grow again past the left end.
        return adsrui_assignment{p, adsrui_unwarp(std::max(warped(v, p, d) + 3 * dx, 0.0), d, e)};
    };
    switch (h) {
    case adsrui_initial:
        out[0] = {adsrui_initial_level, x[adsrui_initial_level] - dy};
        return 1;
    case adsrui_peak:
        out[0] = {adsrui_peak_level, x[adsrui_peak_level] - dy};
        out[1] = duration(adsrui_attack_time, v.attack_domain);
        return 2;
    case adsrui_sustain_corner:
        out[0] = {adsrui_sustain, std::pow(std::max(s - dy, 0.0), 1.0 / v.sustain_exponent)};
        out[1] = duration(adsrui_decay_time, v.decay_domain);
        return 2;
    case adsrui_final:
        out[0] = {adsrui_final_level, x[adsrui_final_level] - dy};
        out[1] = duration(adsrui_release_time, v.release_domain);
        return 2;
    case adsrui_attack_slope:
        out[0] = {adsrui_attack_slope_value,
                  x[adsrui_attack_slope_value] + slope_step(dy, x[adsrui_initial_level], x[adsrui_peak_level])};
        return 1;
    case adsrui_decay_slope:
        out[0] = {adsrui_decay_slope_value, x[adsrui_decay_slope_value] + slope_step(dy, x[adsrui_peak_level], s)};
        return 1;
    case adsrui_release_slope:
        out[0] = {adsrui_release_slope_value,
                  x[adsrui_release_slope_value] + slope_step(dy, s, x[adsrui_final_level])};
        return 1;
    case adsrui_none: break;
    }
    return 0;
}

bool adsrui_arrow_movement(long keycode, double &dx, double &dy) noexcept
{
    switch (keycode) {
    case -9: dx = 0; dy = -1; return true;
    case -10: dx = 0; dy = 1; return true;
    case -11: dx = -1; dy = 0; return true;
    case -12: dx = 1; dy = 0; return true;
    default: return false;
    }
}
