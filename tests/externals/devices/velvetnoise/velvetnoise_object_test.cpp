// The velvet noise generator as a bundle loaded by name: its port, its
// parameter and page, and the statistics of what it renders offline (one
// impulse per slot, signs balanced within binomial bounds), with the
// generators seeded from the system.
#include "externals/devices/combex_fixture.h"

#include "support/console_capture.h"

namespace {

using zov_test::combex_devices;

class velvet_noise : public combex_devices {
protected:
    // n vectors of a new generator at rate, spacing set as given; a signal,
    // if given, drives the spacing inlet.
    std::vector<double> play(double rate, double spacing, long vectors, const std::vector<double> &driven = {})
    {
        zovaudio_stop();
        open(rate, 64);
        t_object *b = box("kel.dsp.velvetnoise~");
        t_object *dac = box("dac~ 1");
        object_attr_setfloat(object_of(b), gensym("spacing"), spacing);
        connect(b, 0, dac, 0);
        if (!driven.empty())
            connect(box("zovtest.in~ 1"), 0, b, 0);
        zovaudio_start();
        auto out = render(vectors, {driven})[0];
        object_free(b);
        return out;
    }
};

// Counts of impulses per complete slot of s samples, and of their signs.
struct slot_count {
    long slots = 0, bad_slots = 0, positive = 0, negative = 0, other_values = 0;
};
slot_count count_slots(const std::vector<double> &y, size_t s)
{
    slot_count c;
    for (size_t start = 0; start + s <= y.size(); start += s) {
        long in_slot = 0;
        for (size_t i = start; i < start + s; ++i) {
            if (y[i] == 1.0)
                ++c.positive, ++in_slot;
            else if (y[i] == -1.0)
                ++c.negative, ++in_slot;
            else if (y[i] != 0.0)
                ++c.other_values;
        }
        ++c.slots;
        c.bad_slots += in_slot != 1;
    }
    return c;
}

// Within 5 standard deviations of n fair coin flips.
void expect_balanced(long positive, long negative, const std::string &what)
{
    const double n = static_cast<double>(positive + negative);
    EXPECT_LE(std::abs(static_cast<double>(positive) - n / 2), 5 * std::sqrt(n / 4))
        << what << " +" << positive << " -" << negative;
}

TEST_F(velvet_noise, has_its_port_parameter_and_page)
{
    t_object *device = object_of(box("kel.dsp.velvetnoise~"));
    ASSERT_NE(device, nullptr);
    expect_attributes(device, {{"spacing", "Impulse spacing", 1000}}, "velvet");
    expect_inlets(device, {"Impulse spacing"}, "velvet");
    EXPECT_EQ(assist(device, 2, 0), "mono channel");
    EXPECT_EQ(refpage_name(device), "kel.dsp.velvetnoise~");
    // The block has nothing to reset: "reset" is as unknown as any name.
    EXPECT_EQ(object_getmethod(device, gensym("reset")), object_getmethod(device, gensym("no_such_message")));
    const std::string page = reference_page("kel.dsp.velvetnoise~");
    EXPECT_NE(page.find("<metadata name='tag'>utility</metadata>"), std::string::npos) << page;
    EXPECT_NE(page.find("It is a good candidate for noise convolution."), std::string::npos) << page;
    EXPECT_NE(page.find("Sets the average spacing between impulses."), std::string::npos) << page;

    EXPECT_EQ(object_attr_getfloat(object_of(box("kel.dsp.velvetnoise~ 250")), gensym("spacing")), 250);
    const struct {
        double set, got;
    } clamps[] = {{1, 5}, {200000, 100000}, {-3, 5}};
    for (const auto &c : clamps) {
        object_attr_setfloat(device, gensym("spacing"), c.set);
        EXPECT_EQ(object_attr_getfloat(device, gensym("spacing")), c.got) << c.set;
    }
}

TEST_F(velvet_noise, one_impulse_of_either_sign_in_every_slot)
{
    const struct {
        double rate, spacing;
        long vectors;
    } cases[] = {{44100, 1000, 4000}, {48000, 1000, 4000}, {44100, 5, 2000}, {48000, 37, 2000}, {44100, 1000.9, 400}};
    for (const auto &c : cases) {
        const auto y = play(c.rate, c.spacing, c.vectors);
        const auto s = static_cast<size_t>(c.spacing);
        const slot_count n = count_slots(y, s);
        const std::string what = std::to_string(c.rate) + " " + std::to_string(c.spacing);
        EXPECT_EQ(n.other_values, 0) << what;
        EXPECT_EQ(n.bad_slots, 0) << what << " of " << n.slots;
        expect_balanced(n.positive, n.negative, what);
    }
}

TEST_F(velvet_noise, impulses_fall_anywhere_in_their_slot)
{
    // Over 2,000 slots of 8 every place in the slot is used, each near an
    // eighth of the time.
    const auto y = play(44100, 8, 250);
    std::vector<long> at(8);
    for (size_t i = 0; i < y.size(); ++i)
        at[i % 8] += y[i] != 0.0;
    const double slots = static_cast<double>(y.size() / 8), p = 1.0 / 8;
    for (size_t k = 0; k < 8; ++k)
        EXPECT_LE(std::abs(static_cast<double>(at[k]) - slots * p), 5 * std::sqrt(slots * p * (1 - p))) << k;
}

TEST_F(velvet_noise, a_driven_spacing_restarts_the_slots_and_keeps_the_average)
{
    // Every sample draws a new place: an impulse comes with probability
    // 1 / spacing, so 64,000 samples at 100 give about 640.
    const long vectors = 1000;
    const double spacing = 100;
    const auto y = play(44100, 1000, vectors, std::vector<double>(static_cast<size_t>(vectors * 64), spacing));
    long positive = 0, negative = 0;
    for (double v : y) {
        ASSERT_TRUE(v == 0.0 || v == 1.0 || v == -1.0) << v;
        positive += v == 1.0;
        negative += v == -1.0;
    }
    const double n = static_cast<double>(y.size()), p = 1 / spacing;
    EXPECT_LE(std::abs(static_cast<double>(positive + negative) - n * p), 5 * std::sqrt(n * p * (1 - p)))
        << positive + negative;
    expect_balanced(positive, negative, "driven");
    // A signal below the range acts as 5: far more impulses.
    const auto low = play(44100, 1000, 100, std::vector<double>(6400, 0.0));
    long impulses = 0;
    for (double v : low)
        impulses += v != 0.0;
    EXPECT_GT(impulses, 6400 / 5 / 2);
}

TEST_F(velvet_noise, two_generators_give_different_trains)
{
    const auto a = play(44100, 50, 100);
    const auto b = play(44100, 50, 100);
    EXPECT_NE(a, b);
}

} // namespace
