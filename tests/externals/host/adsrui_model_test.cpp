// The envelope editor's model without a box: values and their ranges, the
// handles' positions against references computed here from the warp, hit
// testing with its ties, and the drag rules.
#include "externals/host/adsrui_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zov_test {
namespace {

// Handle positions are fractions of the box, 0 to 1 on both axes, so only hit testing needs a
// size.
constexpr double box_w = 184, box_h = 68;

// Written out here rather than taken from the model, so a mistake in the model's own warp cannot
// cancel itself out. It needs hi above lo and a nonzero e: the decay time 600 in 1.5 to 20000 with
// exponent 4 gives (598.5 / 19998.5) to the power 0.25, about 0.416.
double reference_warp(double t, double lo, double hi, double e)
{
    return std::pow((t - lo) / (hi - lo), 1 / e);
}

TEST(adsrui_model, default_handles_sit_where_the_warp_puts_them)
{
    const adsrui_values v;
    const double wa = 0;
    // The literals repeat the model's default decay and release settings, so changing a default
    // there means changing them here too.
    const double wd = reference_warp(600, 1.5, 20000, 4);
    const double wr = reference_warp(50, 1.5, 20000, 4);
    // Each duration spans at most a third of the width and y runs downwards, so level 1 is y 0.
    // Attack and decay follow one another, while the release starts at two thirds whatever they
    // are: with wr about 0.222 the final handle sits near x 0.741. The decay slope is 1 too, but
    // between two equal levels it cannot bend anything.
    const struct {
        adsrui_handle h;
        double x, y;
    } rows[] = {
        {adsrui_initial, 0, 1},
        {adsrui_peak, wa / 3, 0},
        {adsrui_sustain_corner, (wa + wd) / 3, 0},
        {adsrui_final, 2.0 / 3 + wr / 3, 1},
        {adsrui_attack_slope, wa / 6, 0.5},              // straight line half way
        {adsrui_decay_slope, (2 * wa + wd) / 6, 0},       // between equal levels
        {adsrui_release_slope, 2.0 / 3 + wr / 6, 1 - 0.03162277516256505},
        {adsrui_none, 0, 0},
    };
    for (const auto &r : rows) {
        const adsrui_point p = adsrui_point_for_handle(v, r.h);
        EXPECT_NEAR(p.x, r.x, 1e-12) << r.h;
        EXPECT_NEAR(p.y, r.y, 1e-12) << r.h;
    }
    EXPECT_DOUBLE_EQ(adsrui_release_start(v).x, 2.0 / 3);
}

TEST(adsrui_model, segment_follows_its_slope)
{
    // All rows fall from level 1 to level 0. A positive slope drops early, a negative one holds
    // and drops late, and -1 mirrors 1: 0.0316 against 1 - 0.0316. The last two rows show that a
    // fully bent curve stops 0.001 short of the level at its flat end, so exact end levels must
    // not be expected there.
    const struct {
        double sigma, u, expected;
    } rows[] = {
        {0, 0, 1}, {0, 0.5, 0.5}, {0, 1, 0},
        {1, 0.5, 0.03162277516256505}, {-1, 0.5, 0.9683772248374349},
        {1, 1, 0.001}, {-1, 0, 0.999},
    };
    for (const auto &r : rows)
        EXPECT_NEAR(adsrui_segment_level(1, 0, r.sigma, r.u), r.expected, 1e-9) << r.sigma << " " << r.u;
}

TEST(adsrui_model, nearest_handle_wins_and_ties_go_to_the_earlier)
{
    const adsrui_values d;
    // The tie points below are halves of these positions, taken from the model so that both
    // distances come out equal.
    const double corner_x = adsrui_point_for_handle(d, adsrui_sustain_corner).x;
    const double slope_x = adsrui_point_for_handle(d, adsrui_decay_slope).x;
    adsrui_values no_initial;
    no_initial.enable_initial = false;
    no_initial.value[adsrui_initial_level] = 0;
    adsrui_values no_slopes;
    no_slopes.show_slopehandles = false;
    adsrui_values neither = no_initial;
    neither.show_slopehandles = false;
    // No row is out of reach: (1, 1) still picks the final handle, about a quarter of the width
    // away. In the first tie, (0, 0.5) is half a height from both the initial handle at (0, 1) and
    // the peak at (0, 0), and the one earlier in the enum wins. A slope handle has to be strictly
    // nearer than the peak to be chosen.
    const struct {
        const char *name;
        const adsrui_values *v;
        adsrui_point p;
        adsrui_handle expected;
    } rows[] = {
        {"slope handle on its curve", &d, {0.05, 0.5}, adsrui_attack_slope},
        {"tie initial peak", &no_slopes, {0, 0.5}, adsrui_initial},
        {"tie peak slope", &d, {slope_x / 2, 0}, adsrui_peak},
        {"slope strictly nearer", &d, {slope_x, 0}, adsrui_decay_slope},
        {"tie peak corner", &no_slopes, {corner_x / 2, 0}, adsrui_peak},
        {"far corner of the box", &d, {1, 1}, adsrui_final},
        {"disabled initial never hovered", &no_initial, {0, 1}, adsrui_attack_slope},
        {"disabled initial no slopes", &neither, {0, 1}, adsrui_peak},
        {"top middle", &no_slopes, {0.5, 0}, adsrui_sustain_corner},
    };
    for (const auto &r : rows)
        EXPECT_EQ(adsrui_closest_handle(*r.v, r.p, box_w, box_h), r.expected) << r.name;
}

// Applies a drag step as the object does, through the attributes' clamping;
// answers the parameters that notified, in order.
std::vector<adsrui_param> drag(adsrui_values &v, adsrui_handle h, double dx, double dy)
{
    // One step yields at most two assignments, as for the peak, which moves a level and a
    // duration.
    adsrui_assignment a[2];
    std::vector<adsrui_param> sent;
    const size_t n = adsrui_drag_delta(v, h, dx, dy, a);
    for (size_t i = 0; i < n; ++i)
        if (adsrui_assign(v, a[i].param, a[i].value))
            sent.push_back(a[i].param);
    return sent;
}

TEST(adsrui_model, drags_move_values_within_their_ranges)
{
    {
        adsrui_values v;
        // Two box widths overshoot the attack's third of the box, so the time stops at the top of
        // its domain. The level is assigned first and notifies although dy is 0.
        EXPECT_EQ(drag(v, adsrui_peak, 2, 0), (std::vector<adsrui_param>{adsrui_peak_level, adsrui_attack_time}));
        EXPECT_EQ(v.value[adsrui_attack_time], 20000);
        // Held at its limit: the level still notifies, the duration does not.
        EXPECT_EQ(drag(v, adsrui_peak, 1, 0), (std::vector<adsrui_param>{adsrui_peak_level}));
        drag(v, adsrui_peak, -5, 0);
        EXPECT_EQ(v.value[adsrui_attack_time], 0);
    }
    {
        adsrui_values v;
        v.sustain_exponent = 2;
        v.value[adsrui_sustain] = 0.5;
        // The position uses the shaped level: 0.5 squared is 0.25, so y is 0.75. Dragging up to y
        // 0.5 has to undo the shape, which gives the square root of 0.5 and not 0.75.
        EXPECT_DOUBLE_EQ(adsrui_point_for_handle(v, adsrui_sustain_corner).y, 0.75);
        drag(v, adsrui_sustain_corner, 0, -0.25);
        EXPECT_DOUBLE_EQ(v.value[adsrui_sustain], std::sqrt(0.5));
    }
    {
        adsrui_values v;
        v.value[adsrui_peak_level] = 0;
        // Initial and peak are both 0, so the segment has no height against which a vertical
        // movement could be measured.
        EXPECT_TRUE(drag(v, adsrui_attack_slope, 0, 0.3).empty());
        EXPECT_EQ(v.value[adsrui_attack_slope_value], 0);
    }
    {
        adsrui_values v; // initial 0, peak 1: down by a quarter is -0.5
        drag(v, adsrui_attack_slope, 0, 0.25);
        EXPECT_DOUBLE_EQ(v.value[adsrui_attack_slope_value], -0.5);
        // Far more than the range that is left, so the slope stops at its lower limit.
        drag(v, adsrui_attack_slope, 0, 5);
        EXPECT_EQ(v.value[adsrui_attack_slope_value], -1);
    }
    {
        adsrui_values v;
        v.enable_peak = false;
        // Setting the switch directly changes no value; the pin to 1 is applied on assignment, and
        // the drag below then moves only the time.
        adsrui_assign(v, adsrui_peak_level, 0.2);
        EXPECT_EQ(v.value[adsrui_peak_level], 1);
        drag(v, adsrui_peak, 0.1, 0.5);
        EXPECT_EQ(v.value[adsrui_peak_level], 1);
        EXPECT_GT(v.value[adsrui_attack_time], 0);
    }
    adsrui_values v;
    adsrui_assignment a[2];
    EXPECT_EQ(adsrui_drag_delta(v, adsrui_none, 1, 1, a), 0u);
}

TEST(adsrui_model, durations_and_slopes_notify_only_on_change)
{
    // Every row starts from fresh defaults. Durations and slopes compare the clamped value with
    // the stored one, so -4 becomes 1.5 and notifies because 600 was held. Levels notify even when
    // nothing changes, as with sustain 1 and final -1, which clamps to the 0 already there.
    const struct {
        adsrui_param p;
        double value;
        bool notifies;
        double stored;
    } rows[] = {
        {adsrui_decay_time, 600, false, 600},
        {adsrui_decay_time, 700, true, 700},
        {adsrui_decay_time, -4, true, 1.5},
        {adsrui_attack_slope_value, 0, false, 0},
        {adsrui_attack_slope_value, 3, true, 1},
        {adsrui_sustain, 1, true, 1},
        {adsrui_final_level, -1, true, 0},
        {adsrui_initial_level, 0.5, true, 0.5},
    };
    for (const auto &r : rows) {
        adsrui_values v;
        EXPECT_EQ(adsrui_assign(v, r.p, r.value), r.notifies) << adsrui_param_name(r.p) << " " << r.value;
        EXPECT_EQ(v.value[r.p], r.stored) << adsrui_param_name(r.p);
    }
}

TEST(adsrui_model, domains_are_sanitised)
{
    // Negative ends rise to 0, and a low end above the high one comes down to it: (5, 2) becomes
    // (2, 2).
    const struct {
        double lo, hi, elo, ehi;
    } rows[] = {{5, 2, 2, 2}, {-3, 10, 0, 10}, {-5, -2, 0, 0}, {100, 1000, 100, 1000}};
    for (const auto &r : rows) {
        const adsrui_domain d = adsrui_domain_sanitise(r.lo, r.hi);
        EXPECT_EQ(d.lo, r.elo) << r.lo << " " << r.hi;
        EXPECT_EQ(d.hi, r.ehi) << r.lo << " " << r.hi;
    }
    adsrui_values v; // equal ends: pinned, and the corner sits at its segment's start
    v.decay_domain = {2, 2};
    adsrui_assign(v, adsrui_decay_time, 600);
    EXPECT_EQ(v.value[adsrui_decay_time], 2);
    EXPECT_EQ(adsrui_point_for_handle(v, adsrui_sustain_corner).x, adsrui_point_for_handle(v, adsrui_peak).x);
}

TEST(adsrui_model, degenerate_exponents_give_finite_positions_at_the_edges)
{
    // Zero makes 1 / e infinite, and a negative exponent turns a value at the bottom of its range
    // into an infinite power.
    for (double e : {0.0, -1.0, -0.25}) {
        adsrui_values v;
        v.domain_exponent = e;
        v.sustain_exponent = e;
        v.value[adsrui_sustain] = 0;
        v.release_domain = {3, 3};
        adsrui_assign(v, adsrui_release_time, 3);
        // Relies on the handles being consecutive in the enum. The values carry over, so each
        // handle is dragged from where the previous ones left them.
        for (int h = adsrui_initial; h <= adsrui_release_slope; ++h) {
            const adsrui_point p = adsrui_point_for_handle(v, static_cast<adsrui_handle>(h));
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << e << " handle " << h;
            adsrui_assignment a[2];
            const size_t n = adsrui_drag_delta(v, static_cast<adsrui_handle>(h), 0.01, 0.01, a);
            for (size_t i = 0; i < n; ++i) {
                adsrui_assign(v, a[i].param, a[i].value);
                const adsrui_domain r = adsrui_param_range(v, a[i].param);
                // A NaN fails both comparisons, so this also catches values that are not numbers.
                EXPECT_TRUE(v.value[a[i].param] >= r.lo && v.value[a[i].param] <= r.hi) << e << " handle " << h;
            }
        }
    }
    adsrui_values v; // attack 0 with a negative exponent lies beyond the right edge
    v.domain_exponent = -1;
    // The clamp is to the whole box, not to the attack's third of it.
    EXPECT_EQ(adsrui_point_for_handle(v, adsrui_peak).x, 1);
    v.sustain_exponent = -1;
    v.value[adsrui_sustain] = 0; // shaped sustain infinite: the top edge
    EXPECT_EQ(adsrui_point_for_handle(v, adsrui_sustain_corner).y, 0);
}

TEST(adsrui_model, arrow_keys_move_one_pixel)
{
    const struct {
        long key;
        bool arrow;
        double dx, dy;
    } rows[] = {{-9, true, 0, -1}, {-10, true, 0, 1}, {-11, true, -1, 0}, {-12, true, 1, 0}, {65, false, 7, 7}, {-13, false, 7, 7}};
    for (const auto &r : rows) {
        // The 7s are marks: a key that is no arrow must leave both outputs untouched.
        double dx = 7, dy = 7;
        EXPECT_EQ(adsrui_arrow_movement(r.key, dx, dy), r.arrow) << r.key;
        EXPECT_EQ(dx, r.dx);
        EXPECT_EQ(dy, r.dy);
    }
}

} // namespace
} // namespace zov_test
