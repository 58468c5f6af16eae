// The swarm oscillator object loaded by name: ports, attributes, arguments
// and reference page, and its sound at 44.1 and 48 kHz: a unison sine
// swarm by default, bounded, and silent-steady at frequency 0.
#include "externals/devices/modulators/modulators_fixture.h"

#include "support/console_capture.h"

#include <cmath>

namespace {

using zov_test::modulator_objects;

constexpr const char *kName = "kel.dsp.swarm~";

class swarm_object : public modulator_objects {};

TEST_F(swarm_object, has_its_ports_attributes_arguments_and_reference_page)
{
    zov_test::console_capture console;
    t_object *o = object_of(box(kName));
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(console.texts().empty());
    ASSERT_EQ(inlet_count(o), 3);
    EXPECT_EQ(assist(o, 1, 0), "Frequency");
    EXPECT_EQ(assist(o, 1, 1), "Motion");
    EXPECT_EQ(assist(o, 1, 2), "Spacing");
    ASSERT_EQ(outlet_count(o), 1);
    EXPECT_EQ(assist(o, 2, 0), "mono channel");
    EXPECT_EQ(refpage_name(o), kName);

    const struct {
        const char *name, *label, *description;
        double value, high;
    } rows[] = {
        {"frequency", "Frequency", "Sets the oscillator frequency in Hz.", 440, 20500},
        {"motion", "Motion", "Sets the amount of random pitch modulation.", 0, 1},
        {"spacing", "Spacing", "Sets the spread and inharmonicity of the chord.", 0, 1},
    };
    const std::string page = read_file(*folder / (std::string("docs/") + kName + ".zovref.xml"));
    for (const auto &r : rows) {
        EXPECT_EQ(get(o, r.name), r.value) << r.name;
        EXPECT_EQ(label_of(o, r.name), r.label) << r.name;
        set(o, r.name, r.high * 3);
        EXPECT_EQ(get(o, r.name), r.high) << r.name;
        EXPECT_NE(page.find(r.description), std::string::npos) << r.name;
    }
    EXPECT_EQ(object_attr_getlong(o, gensym("shape")), 1);
    EXPECT_EQ(label_of(o, "shape"), "Oscillator shape");
    EXPECT_NE(page.find("<description>A swarm of oscillators with modulation and frequency spacing.</description>"),
              std::string::npos);
    EXPECT_NE(page.find("<metadata name='tag'>oscillator</metadata>"), std::string::npos);
    EXPECT_EQ(page.find("<method name='reset'>"), std::string::npos); // its block has no reset

    t_object *args = object_of(box(std::string(kName) + " 220 0.5"));
    EXPECT_EQ(get(args, "frequency"), 220);
    EXPECT_EQ(get(args, "motion"), 0.5);
    EXPECT_EQ(get(args, "spacing"), 0);
}

TEST_F(swarm_object, sounds_a_bounded_swarm_at_each_rate_and_stands_at_frequency_zero)
{
    for (double rate : {44100.0, 48000.0}) {
        SCOPED_TRACE(rate);
        zovaudio_stop();
        open(rate, 64);
        t_object *b = wired_to_outputs(kName);
        // The last chord's distinct ratios: the energy no longer hangs on
        // the random start phases, which can all but cancel a unison.
        set(object_of(b), "spacing", 1);
        zovaudio_start();
        const auto out = render(200);
        double peak = 0, energy = 0;
        for (double v : out[0]) {
            peak = std::max(peak, std::fabs(v));
            energy += v * v;
        }
        // Twelve unit voices at 1/sqrt(12) on two sets crossfaded: at most sqrt(12).
        EXPECT_LE(peak, std::sqrt(12.0) + 1e-3);
        EXPECT_GT(energy / static_cast<double>(out[0].size()), 0.01);

        set(object_of(b), "frequency", 0);
        render(20);
        const auto still = render(10);
        for (double v : still[0])
            ASSERT_EQ(v, still[0][0]);
        object_free(b);
    }
}

} // namespace
