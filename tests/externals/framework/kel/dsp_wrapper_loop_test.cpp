// The wrapper's per-sample loops, called directly with any vector length:
// each ramping parameter's setter gets, sample by sample, the start value,
// then target - (L - 1 - j) x (target - start) / (L - 1), then the target;
// each signal-driven one its inlet's sample clamped (not a number gives
// the maximum), after the ramps. Checked for every number of ramping
// parameters the wrapper unrolls and beyond, and for vectors longer than
// the set-up announced.
#include "externals/framework/kel/device_fixture.h"

#include "kel.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr int kRamped = 6;
constexpr double kRate = 44100.0;
constexpr double kLevelMin = -0.5, kLevelMax = 2.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The ramped parameters' targets, each ramping from 0.
const std::vector<double> kTargets = {0.125, 1.0, 0.75, 0.5, 0.3, 0.9};

// One setter call: the parameter (0..5 the ramped ones, 6 the level), the
// samples ticked before it, the value.
struct call {
    int parameter;
    long tick;
    double value;
};

struct logging_block {
    explicit logging_block(float) {}
    float tick(float x)
    {
        ++ticks;
        return x;
    }
    void set(int parameter, double v) { calls.push_back(call{parameter, ticks, v}); }
    long ticks = 0;
    std::vector<call> calls;
};

class ramp_device : public orv::kel::dsp_wrapper<ramp_device, logging_block, 1, 1> {
public:
    ramp_device() : dsp_wrapper(static_cast<float>(kRate))
    {
        for (int k = 0; k < kRamped; ++k) {
            const std::string name = "p" + std::to_string(k);
            add_attribute(orv::kel::info{name, name, "Ramps"}, 0.0, {0.0, 1.0},
                          [this, k](double v) { block().set(k, v); });
        }
        add_inlet_attribute(orv::kel::info{"level", "Level", "Follows its inlet"}, 0.5, {kLevelMin, kLevelMax},
                            [this](double v) { block().set(kRamped, v); });
        add_io();
    }
    // The set-up a DSP compile makes; the new block's log starts empty.
    void setup(int announced)
    {
        set_signal_parameters(kRate, announced);
        (*messages().at("dspsetup"))(orv::min::atoms{}, -1);
        block().calls.clear();
    }
    void set(const std::string &name, double v)
    {
        attributes().at(name)->set(orv::min::atoms{orv::min::make_atom(v)}, false, false);
    }
    void connect_level(bool connected) { inlets().at(1)->update_signal_connection(connected); }
};

// What the loops must give: parameters 0..ramped-1 ramp from 0 to their
// targets, set before the first vector; the level follows the signal when
// driven. Vectors of the given lengths.
std::vector<call> expected_calls(int ramped, const std::vector<long> &vectors, const std::vector<double> *signal)
{
    const auto length = static_cast<long>(kRate * 0.005);
    const long steps = length - 1;
    std::vector<call> out;
    std::vector<bool> ramping(static_cast<size_t>(ramped), false);
    long tick = 0;
    for (long n : vectors) {
        for (int k = 0; k < ramped; ++k) {
            // A ramp whose steps ran out before this vector settles and
            // gives the target once more; one with steps left ramps on.
            const bool steps_left = tick < steps;
            if (ramping[k] && !steps_left)
                out.push_back(call{k, tick, kTargets[k]});
            ramping[k] = steps_left;
        }
        for (long i = 0; i < n; ++i, ++tick) {
            for (int k = 0; k < ramped; ++k) {
                if (!ramping[k])
                    continue;
                const double increment = (kTargets[k] - 0.0) / static_cast<double>(steps);
                const double v = tick == 0 ? 0.0
                                 : tick >= steps ? kTargets[k]
                                                 : kTargets[k] - static_cast<double>(steps - tick) * increment;
                out.push_back(call{k, tick, v});
            }
            if (signal) {
                const double x = (*signal)[static_cast<size_t>(tick)];
                out.push_back(call{kRamped, tick, x > kLevelMax || std::isnan(x) ? kLevelMax
                                                  : x < kLevelMin             ? kLevelMin
                                                                              : x});
            }
        }
    }
    return out;
}

std::string text(const call &c)
{
    return std::to_string(c.parameter) + " @" + std::to_string(c.tick);
}

void expect_calls(const std::vector<call> &got, const std::vector<call> &expected, const std::string &what)
{
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t j = 0; j < got.size(); ++j) {
        ASSERT_EQ(text(got[j]), text(expected[j])) << what << " call " << j;
        EXPECT_NEAR(got[j].value, expected[j].value, 1e-12) << what << " " << text(got[j]);
    }
}

// The level's signal: a slow rise from below the range to above it, with
// a sample that is not a number now and then.
std::vector<double> level_signal(long frames)
{
    std::vector<double> s(static_cast<size_t>(frames));
    for (long i = 0; i < frames; ++i)
        s[static_cast<size_t>(i)] = i % 37 == 5 ? kNaN : -1.0 + 3.5 * static_cast<double>(i) / static_cast<double>(frames);
    return s;
}

// Renders the vectors; channel 1 carries the level's signal.
void play(ramp_device &d, const std::vector<long> &vectors, const std::vector<double> &signal)
{
    long at = 0;
    for (long n : vectors) {
        std::vector<double> in(static_cast<size_t>(n), 0.25), level(signal.begin() + at, signal.begin() + at + n),
            out(static_cast<size_t>(n));
        double *ins[] = {in.data(), level.data()}, *outs[] = {out.data()};
        d(orv::min::audio_bundle{ins, 2, n}, orv::min::audio_bundle{outs, 1, n});
        for (double y : out)
            ASSERT_EQ(y, 0.25);
        at += n;
    }
}

// A new device set up announcing the given vector size, the first
// parameters set to their targets, played, its setters' calls checked.
void check_play(int ramped, bool driven, int announced, const std::vector<long> &vectors,
                const std::vector<double> &signal)
{
    const std::string what = std::to_string(ramped) + (driven ? " ramping, level driven" : " ramping") +
                             ", announced " + std::to_string(announced);
    ramp_device d;
    d.setup(announced);
    d.connect_level(driven);
    for (int k = 0; k < ramped; ++k)
        d.set("p" + std::to_string(k), kTargets[k]);
    play(d, vectors, signal);
    expect_calls(d.block().calls, expected_calls(ramped, vectors, driven ? &signal : nullptr), what);
}

class dsp_wrapper_loop_test : public zov_test::device_test {};

TEST_F(dsp_wrapper_loop_test, every_number_of_ramping_parameters_gives_each_setter_its_ramp)
{
    const std::vector<long> vectors(5, 64);
    const std::vector<double> signal = level_signal(5 * 64);
    for (int ramped = 1; ramped <= kRamped; ++ramped) {
        for (bool driven : {false, true})
            check_play(ramped, driven, 64, vectors, signal);
    }
}

TEST_F(dsp_wrapper_loop_test, vectors_longer_than_announced_tick_the_same_ramps_and_signals)
{
    // Announced 4; the longer vectors take the loop that steps each ramp
    // tick by tick, the others the one that works the ramps out first.
    const std::vector<long> vectors = {64, 4, 100, 3, 64, 4};
    long frames = 0;
    for (long n : vectors)
        frames += n;
    const std::vector<double> signal = level_signal(frames);
    for (int ramped : {1, 5}) {
        for (bool driven : {false, true})
            check_play(ramped, driven, 4, vectors, signal);
    }
    // Only a driven level: no ramp to work out, the signal still reaches it.
    check_play(0, true, 4, {64}, signal);
}

} // namespace

namespace {

// Worked out a vector at a time or ticked one by one, a ramp hands its
// setters the same values, bit for bit: vectors of every length up to
// nine cover each way the vector's values are split, and the ramp ends
// inside one of them.
TEST_F(dsp_wrapper_loop_test, ramps_worked_out_per_vector_equal_the_ticked_ones_bit_for_bit)
{
    const std::vector<long> vectors = {1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 21, 33, 64, 64};
    const std::vector<double> signal = level_signal(300);
    ramp_device per_vector, ticked;
    per_vector.setup(64);
    ticked.setup(1);
    for (ramp_device *d : {&per_vector, &ticked})
        for (int k = 0; k < kRamped; ++k)
            d->set("p" + std::to_string(k), kTargets[k]);
    play(per_vector, vectors, signal);
    play(ticked, vectors, signal);
    const std::vector<call> &a = per_vector.block().calls, &b = ticked.block().calls;
    ASSERT_EQ(a.size(), b.size());
    for (size_t j = 0; j < a.size(); ++j) {
        ASSERT_EQ(text(a[j]), text(b[j])) << "call " << j;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(a[j].value), std::bit_cast<std::uint64_t>(b[j].value)) << text(a[j]);
    }
}

} // namespace
