// The five combex reverbs as bundles loaded by name: their tables, ports,
// arguments and pages, and their sound rendered offline against the combex
// block run here with the object's algorithm, mixed as the objects mix.
#include "externals/devices/combex_fixture.h"

#include "externals/dsp/blocks/combex/combex_algorithm.h"
#include "support/console_capture.h"

#include <map>
#include <utility>

namespace {

using namespace kelmara::blocks::combex;
using zov_test::combex_devices;

// Which block setter each attribute name calls.
using block_setter = void (CombexAlgorithm::*)(float) noexcept;
// Lets expected apply a table of names and values to the block without a branch for each name.
// Lookups use at(), which throws for an unknown name, so an attribute added to a reverb's rows or
// settings needs an entry here. "freeze" has none because its setter takes a bool and does not fit
// block_setter, and "mix" has none because the mixing is done outside the block.
const std::map<std::string, block_setter> &block_setters()
{
    static const std::map<std::string, block_setter> setters{
        {"decay", &CombexAlgorithm::setDecay},
        {"size", &CombexAlgorithm::setSize},
        {"damping", &CombexAlgorithm::setDamping},
        {"diffusion", &CombexAlgorithm::setDiffusion},
        {"mod", &CombexAlgorithm::setModulation},
        {"shape", &CombexAlgorithm::setShape},
        {"bassmult", &CombexAlgorithm::setBassMultiplier},
        {"basscrossover", &CombexAlgorithm::setBassCrossover},
        {"low_damping", &CombexAlgorithm::setQuartzLowDamping},
        {"distance", &CombexAlgorithm::setQuartzDistance},
        {"pitchshift", &CombexAlgorithm::setPitchShift},
        {"shimmer", &CombexAlgorithm::setShimmer},
        {"tides", &CombexAlgorithm::setTidesAmount},
        {"rate", &CombexAlgorithm::setTidesRate},
        {"waveform", &CombexAlgorithm::setTidesWaveform},
        {"phase", &CombexAlgorithm::setTidesPhaseOffset},
        {"lowmult", &CombexAlgorithm::setPrismLowDamping},
        {"highmult", &CombexAlgorithm::setPrismHighDamping},
        {"crossover", &CombexAlgorithm::setPrismCrossoverFrequency},
    };
    return setters;
}

using values = std::vector<std::pair<const char *, double>>;

// One reverb object as the tests see it. The same entry feeds the attribute, port and page checks
// and, through expected, the block that the object's sound is compared with, so a wrong default
// here fails both kinds of test.
struct reverb {
    const char *name;
    CombexReverbType type;
    // The algorithm's name as it is spelled in the digest of the reference page.
    const char *algorithm;
    // Every attribute after mix, in declaration order, with its default.
    std::vector<combex_devices::attribute_row> rows;
    // Labels of the inlets that follow the two audio inlets, in order. Some attributes have no
    // inlet, such as "freeze", so this is shorter than rows.
    std::vector<std::string> parameter_inlets;
    // Values other than the defaults, for the renders.
    values settings;
};

// The table is built on first use and shared by the tests. Its order matters in one place: the
// test for a new rate takes entry 3, the tides, by index.
const std::vector<reverb> &reverbs()
{
    static const std::vector<reverb> all{
        {"kel.dsp.darkhall~",
         DarkHall,
         "dark hall",
         {{"decay", "Decay", 3.5},
          {"size", "Size", 0},
          {"freeze", "Freeze", 0},
          {"damping", "Damping", 0.5},
          {"mod", "Modulation amount", 0.5},
          {"shape", "Shape", 0.5},
          {"bassmult", "Bass multiplier", 1},
          {"basscrossover", "Bass crossover", 440}},
         {"Decay", "Size", "Damping", "Modulation amount", "Shape"},
         {{"decay", 2}, {"size", 0.4}, {"damping", 0.3}, {"mod", 0.8}, {"shape", 0.7}, {"bassmult", 2},
          {"basscrossover", 300}}},
        {"kel.dsp.quartz~",
         Quartz,
         "quartz",
         {{"decay", "Decay", 3.5},
          {"size", "Size", 0},
          {"freeze", "Freeze", 0},
          {"damping", "Damping", 0.5},
          {"diffusion", "Diffusion", 0.5},
          {"mod", "Modulation amount", 0.5},
          {"low_damping", "Low damping", 0.5},
          {"distance", "Distance", 0.5}},
         {"Decay", "Size", "Damping", "Diffusion", "Modulation amount", "Distance"},
         {{"decay", 1.5}, {"size", 0.6}, {"damping", 0.2}, {"diffusion", 0.9}, {"mod", 0.3}, {"low_damping", 0.7},
          {"distance", 0.2}}},
        {"kel.dsp.shimmer~",
         Shimmer,
         "shimmer",
         {{"decay", "Decay", 3.5},
          {"size", "Size", 0},
          {"freeze", "Freeze", 0},
          {"damping", "Damping", 0.5},
          {"diffusion", "Diffusion", 0.5},
          {"mod", "Modulation amount", 0.5},
          {"pitchshift", "Pitch shift", 12},
          {"shimmer", "Shimmer", 0.5}},
         {"Decay", "Size", "Damping", "Diffusion", "Modulation amount"},
         {{"decay", 4}, {"size", 0.3}, {"damping", 0.6}, {"diffusion", 0.4}, {"mod", 0.7}, {"pitchshift", -7},
          {"shimmer", 0.8}}},
        {"kel.dsp.tides~",
         Tides,
         "tides",
         {{"decay", "Decay", 3.5},
          {"size", "Size", 0},
          {"freeze", "Freeze", 0},
          {"damping", "Damping", 0.5},
          {"tides", "Tides amount", 0.5},
          {"rate", "Modulation rate", 0},
          {"waveform", "Waveform", 0.5},
          {"phase", "Phase offset", 90}},
         {"Decay", "Size", "Damping"},
         {{"decay", 2.5}, {"size", 0.5}, {"damping", 0.4}, {"tides", 0.9}, {"rate", 3}, {"waveform", 0.2},
          {"phase", 45}}},
        {"kel.dsp.prism~",
         Prism,
         "prism",
         {{"decay", "Decay", 3.5},
          {"size", "Size", 0},
          {"freeze", "Freeze", 0},
          {"lowmult", "Low decay time multiplier", 1},
          {"highmult", "High decay time multiplier", 1},
          {"crossover", "Crossover frequency", 800}},
         {"Decay", "Size"},
         {{"decay", 2}, {"size", 0.2}, {"lowmult", 2.5}, {"highmult", 0.5}, {"crossover", 1200}}},
    };
    return all;
}

// A stereo test signal of n samples: a sine for the first 400 at most, then silence, so that what
// follows is the reverb's tail alone. The channels differ in level, frequency and phase, which
// makes swapped or summed channels visible.
std::vector<std::vector<double>> burst(size_t n)
{
    std::vector<std::vector<double>> x(2, std::vector<double>(n));
    for (size_t i = 0; i < 400 && i < n; ++i) {
        x[0][i] = 0.8 * std::sin(0.07 * static_cast<double>(i));
        x[1][i] = 0.5 * std::sin(0.021 * static_cast<double>(i) + 1.0);
    }
    return x;
}

// What the object should give: a new block at rate, its algorithm
// selected, the values applied, then mixed per sample in double.
std::vector<std::vector<double>> expected(double rate, const reverb &r, const values &v, double mix,
                                          const std::vector<std::vector<double>> &x)
{
    const auto b = std::make_unique<CombexAlgorithm>(static_cast<float>(rate));
    b->setType(r.type);
    // The table's defaults first, then the values set.
    for (const auto &row : r.rows)
        if (std::string(row.name) != "freeze")
            (b.get()->*block_setters().at(row.name))(static_cast<float>(row.value));
    // Later values override the defaults applied above, as attributes set on a new object do.
    // Freeze is handled apart because it goes to a bool setter; any nonzero value turns it on.
    for (const auto &[name, value] : v) {
        if (std::string(name) == "freeze")
            b->setFreezeEnabled(value != 0);
        else
            (b.get()->*block_setters().at(name))(static_cast<float>(value));
    }
    std::vector<std::vector<double>> out(2, std::vector<double>(x[0].size()));
    for (size_t i = 0; i < x[0].size(); ++i) {
        // The block works in float, but the mix is done in double against the unrounded input. The
        // tests compare exactly, so the form of the expression counts: with x 0.8, wet 0.2 and mix
        // 0.5 it gives (0.2 - 0.8) * 0.5 + 0.8 = 0.5, and another order of operations could round
        // differently in the last bit.
        const auto y = b->tick({static_cast<float>(x[0][i]), static_cast<float>(x[1][i])});
        out[0][i] = (static_cast<double>(y.left) - x[0][i]) * mix + x[0][i];
        out[1][i] = (static_cast<double>(y.right) - x[1][i]) * mix + x[1][i];
    }
    return out;
}

class combex_reverbs : public combex_devices {
protected:
    // x through a new object at rate; a third input signal, if given, into
    // the first parameter inlet.
    std::vector<std::vector<double>> play(double rate, const std::string &name, const values &v, double mix,
                                          const std::vector<std::vector<double>> &x,
                                          const std::vector<double> &decay_signal = {})
    {
        // Every call goes through the whole life of an object: audio stopped, opened at the rate
        // with vectors of 64, a new box made and set up, audio started, rendered, freed. No reverb
        // tail can pass from one call to the next. The attributes are set before the start, just
        // as expected sets its block up before the first tick.
        zovaudio_stop();
        open(rate, 64);
        t_object *b = wired(name);
        t_object *device = object_of(b);
        object_attr_setfloat(device, gensym("mix"), mix);
        for (const auto &[attr, value] : v)
            object_attr_setfloat(device, gensym(attr), value);
        // Inlets 0 and 1 carry the audio, so inlet 2 is the first parameter, which is decay for
        // all five reverbs. Without a signal the inlet stays unconnected and the attribute
        // decides.
        if (!decay_signal.empty())
            connect(box("zovtest.in~ 3"), 0, b, 2);
        zovaudio_start();
        // The length is given in whole vectors, so x should be a multiple of 64 samples long; a
        // remainder would not be rendered.
        auto out = render(static_cast<long>(x[0].size()) / 64, {x[0], x[1], decay_signal});
        object_free(b);
        return out;
    }
};

TEST_F(combex_reverbs, each_has_its_table_ports_and_page)
{
    for (const reverb &r : reverbs()) {
        t_object *device = object_of(box(r.name));
        ASSERT_NE(device, nullptr) << r.name;
        expect_attributes(device, {{"mix", "Dry/wet", 0.5}}, r.name);
        expect_attributes(device, r.rows, r.name);
        std::vector<std::string> inlets{"left channel", "right channel"};
        // The parameter inlets come after the two audio inlets, so darkhall has 2 + 5 = 7 and
        // prism 2 + 2 = 4.
        inlets.insert(inlets.end(), r.parameter_inlets.begin(), r.parameter_inlets.end());
        expect_inlets(device, inlets, r.name);
        EXPECT_EQ(assist(device, 2, 0), "left channel");
        EXPECT_EQ(assist(device, 2, 1), "right channel");
        EXPECT_EQ(refpage_name(device), r.name);
        // The answer for "reset" is compared with the answer for a name that no object defines, so
        // the check does not depend on what a failed lookup returns.
        EXPECT_NE(object_getmethod(device, gensym("reset")), object_getmethod(device, gensym("no_such_message")))
            << r.name;
        const std::string page = reference_page(r.name);
        EXPECT_NE(page.find(std::string("<digest>Dova's combex reverb, ") + r.algorithm + " algorithm</digest>"),
                  std::string::npos)
            << page;
        EXPECT_NE(page.find("<metadata name='tag'>effect</metadata>"), std::string::npos) << r.name;
        EXPECT_NE(page.find("Sets the dry/wet mix of the output signal."), std::string::npos) << r.name;
    }
    // Only the object's own algorithm's parameters are offered.
    t_object *prism = object_of(box("kel.dsp.prism~"));
    // These are attributes of the other reverbs; on the prism object a lookup by name has to find
    // nothing.
    for (const char *name : {"damping", "diffusion", "mod", "shape", "pitchshift"})
        EXPECT_EQ(object_attr_get(prism, gensym(name)), nullptr) << name;
}

TEST_F(combex_reverbs, positional_arguments_are_the_inlet_parameters_in_order)
{
    // Arguments fill the inlet parameters, not the attribute table, from left to right. Quartz
    // shows the difference: its sixth argument, 0.6, goes to distance, because low_damping has no
    // inlet. Tides has three parameter inlets, so its fourth argument, 5, is dropped and rate
    // stays at 0. Attributes written with @ are read after the arguments, and those not named keep
    // their defaults, such as shimmer's pitchshift of 12.
    const struct {
        const char *text;
        values want;
    } cases[] = {
        {"kel.dsp.darkhall~ 10 0.5 0.1 0.2 0.3 @mix 0.25 @bassmult 2",
         {{"decay", 10}, {"size", 0.5}, {"damping", 0.1}, {"mod", 0.2}, {"shape", 0.3}, {"mix", 0.25},
          {"bassmult", 2}}},
        {"kel.dsp.quartz~ 9 0.1 0.2 0.3 0.4 0.6",
         {{"decay", 9}, {"size", 0.1}, {"damping", 0.2}, {"diffusion", 0.3}, {"mod", 0.4}, {"distance", 0.6}}},
        {"kel.dsp.shimmer~ 8 0.2 0.3 0.4 0.6", {{"decay", 8}, {"size", 0.2}, {"damping", 0.3}, {"diffusion", 0.4},
                                              {"mod", 0.6}, {"pitchshift", 12}}},
        {"kel.dsp.tides~ 7 0.3 0.4 5", {{"decay", 7}, {"size", 0.3}, {"damping", 0.4}, {"rate", 0}}},
        {"kel.dsp.prism~ 6 0.4 @lowmult 3", {{"decay", 6}, {"size", 0.4}, {"lowmult", 3}, {"highmult", 1}}},
    };
    for (const auto &c : cases) {
        t_object *device = object_of(box(c.text));
        ASSERT_NE(device, nullptr) << c.text;
        // The comparison is exact, so the attribute has to hold the full double: 0.1 narrowed to
        // float would not read back equal.
        for (const auto &[name, value] : c.want)
            EXPECT_EQ(object_attr_getfloat(device, gensym(name)), value) << c.text << " " << name;
    }
}

TEST_F(combex_reverbs, values_are_clamped_and_a_name_is_no_switch)
{
    // Each row sets one value outside its range on a new object and gives the bound it should read
    // back as. Decay, for instance, runs from 0.1 to 60, so 100 becomes 60 and 0 becomes 0.1.
    const struct {
        const char *object, *name;
        double set, got;
    } clamps[] = {
        {"kel.dsp.darkhall~", "mix", 2, 1},          {"kel.dsp.darkhall~", "mix", -1, 0},
        {"kel.dsp.darkhall~", "decay", 100, 60},     {"kel.dsp.darkhall~", "decay", 0, 0.1},
        {"kel.dsp.darkhall~", "bassmult", 10, 4},    {"kel.dsp.darkhall~", "basscrossover", 10, 80},
        {"kel.dsp.quartz~", "distance", 2, 1},       {"kel.dsp.shimmer~", "pitchshift", -20, -12},
        {"kel.dsp.tides~", "rate", 30000, 20000},    {"kel.dsp.tides~", "phase", 200, 180},
        {"kel.dsp.prism~", "crossover", 100, 400},   {"kel.dsp.prism~", "highmult", 9, 5},
        {"kel.dsp.prism~", "size", -0.5, 0},
    };
    for (const auto &c : clamps) {
        t_object *device = object_of(box(c.object));
        object_attr_setfloat(device, gensym(c.name), c.set);
        EXPECT_EQ(object_attr_getfloat(device, gensym(c.name)), c.got) << c.object << " " << c.name << " " << c.set;
    }
    // A float at a parameter's inlet sets it, clamped.
    t_object *device = object_of(box("kel.dsp.tides~"));
    t_atom a;
    atom_setfloat(&a, 100);
    // Inlet 2 is decay, the first parameter after the two audio inlets, so 100 is stored as 60.
    // Inlet 4 further down is the third parameter, damping, and 0.25 is in range and kept.
    typedmess(inlet_nth(device, 2), gensym("float"), 1, &a);
    EXPECT_EQ(object_attr_getfloat(device, gensym("decay")), 60);
    atom_setfloat(&a, 0.25);
    typedmess(inlet_nth(device, 4), gensym("float"), 1, &a);
    EXPECT_EQ(object_attr_getfloat(device, gensym("damping")), 0.25);

    // Capturing has to begin before the bad value is sent, or its message would be missed. The
    // word is refused with a complaint on the console and freeze stays off.
    zov_test::console_capture console;
    object_attr_setsym(device, gensym("freeze"), gensym("loud"));
    EXPECT_EQ(object_attr_getlong(device, gensym("freeze")), 0);
    const auto texts = console.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "loud: bad number"), texts.end());
}

TEST_F(combex_reverbs, each_sounds_like_its_algorithm_mixed_at_each_rate)
{
    for (const double rate : {44100.0, 48000.0}) {
        for (const reverb &r : reverbs()) {
            // Three runs for each reverb and rate: the defaults at mix 0.5, then the other
            // settings partly wet at 0.7 and fully wet at 1.
            for (const auto &[v, mix] : {std::pair{values{}, 0.5}, std::pair{r.settings, 0.7},
                                         std::pair{r.settings, 1.0}}) {
                // 60 vectors are 3840 samples, of which 400 hold the burst, so most of the
                // comparison is spent on the tail.
                const auto x = burst(64 * 60);
                const auto out = play(rate, r.name, v, mix, x);
                const auto want = expected(rate, r, v, mix, x);
                for (size_t i = 0; i < x[0].size(); ++i) {
                    // Samples must match bit for bit. The assertion ends the test at the first
                    // difference, since the feedback in a reverb would carry one error into a
                    // flood of later ones.
                    ASSERT_EQ(out[0][i], want[0][i]) << r.name << " " << rate << " " << mix << " " << i;
                    ASSERT_EQ(out[1][i], want[1][i]) << r.name << " " << rate << " " << mix << " " << i;
                }
            }
        }
    }
}

TEST_F(combex_reverbs, no_mix_passes_the_input_exactly)
{
    const auto x = burst(64 * 20);
    for (const reverb &r : reverbs()) {
        // With mix 0 the formula (wet - x) * 0 + x leaves x as it was, in double. Whole buffers
        // can therefore be compared with ==, which also shows that the dry part is not rounded to
        // float on its way.
        const auto out = play(48000, r.name, r.settings, 0, x);
        EXPECT_EQ(out, x) << r.name;
    }
}

TEST_F(combex_reverbs, a_decay_signal_is_clamped_to_the_range)
{
    const auto x = burst(64 * 40);
    for (const char *name : {"kel.dsp.darkhall~", "kel.dsp.prism~"}) {
        // A signal of 100 has to sound like the attribute at its top, 60, and a signal of 0 like
        // its bottom, 0.1. The attribute itself is left at 3.5 in the driven runs, so an ignored
        // signal would match neither.
        const auto longest = play(44100, name, {{"decay", 60}}, 1, x);
        EXPECT_EQ(play(44100, name, {}, 1, x, std::vector<double>(x[0].size(), 100.0)), longest) << name;
        const auto shortest = play(44100, name, {{"decay", 0.1}}, 1, x);
        EXPECT_EQ(play(44100, name, {}, 1, x, std::vector<double>(x[0].size(), 0.0)), shortest) << name;
        // Without this the checks above could pass on a decay that makes no audible difference in
        // 40 vectors.
        EXPECT_NE(longest, shortest) << name;
    }
}

TEST_F(combex_reverbs, freeze_mutes_the_input_but_not_the_dry_part)
{
    const auto x = burst(64 * 20);
    for (const reverb &r : reverbs()) {
        // Freeze is on from the start, so the reverb has nothing stored and takes nothing in: the
        // wet part is zero. The mix then gives (0 - x) * 0.5 + x, which is exactly half the input.
        const auto out = play(44100, r.name, {{"freeze", 1}}, 0.5, x);
        for (size_t i = 0; i < x[0].size(); ++i) {
            ASSERT_EQ(out[0][i], 0.5 * x[0][i]) << r.name << " " << i;
            ASSERT_EQ(out[1][i], 0.5 * x[1][i]) << r.name << " " << i;
        }
    }
}

TEST_F(combex_reverbs, reset_cuts_the_running_algorithms_tail)
{
    const auto x = burst(64 * 20);
    for (const reverb &r : reverbs()) {
        // Indexed by the bool of the loop below: tails[0] is the tail left to ring, tails[1] the
        // one after a reset.
        std::vector<std::vector<double>> tails[2];
        for (const bool reset : {false, true}) {
            zovaudio_stop();
            open(44100, 64);
            t_object *b = wired(r.name);
            t_object *device = object_of(b);
            object_attr_setfloat(device, gensym("mix"), 1);
            zovaudio_start();
            // 20 vectors are 1280 samples and the burst ends at 400, so the input is already
            // silent and only the tail is running when the reset arrives. Audio is not stopped in
            // between, because a restart could itself change the state under test.
            render(20, x);
            if (reset)
                object_method_typed(device, gensym("reset"), 0, nullptr, nullptr);
            // Rendered without input, so whatever sounds in these 640 samples comes from the
            // reverb's memory.
            tails[reset] = render(10);
            object_free(b);
        }
        EXPECT_NE(tails[0], tails[1]) << r.name;
        // The shimmer keeps its shifter's taps and the tides their filter
        // states; the others clear all their signal memory.
        if (r.type == DarkHall || r.type == Quartz || r.type == Prism) {
            // Exact zeros are asked for, not just a quiet signal: a cleared memory with silent
            // input has nothing to give.
            EXPECT_EQ(tails[1], std::vector<std::vector<double>>(2, std::vector<double>(640))) << r.name;
        }
    }
}

TEST_F(combex_reverbs, a_new_rate_builds_a_new_block_with_the_same_algorithm)
{
    // Entry 3 is the tides, which keep their filter states through a reset. That makes them the
    // strict case: only a newly built block can match the one that expected makes.
    const reverb &r = reverbs()[3];
    const auto x = burst(64 * 30);
    t_object *b = wired(r.name);
    t_object *device = object_of(b);
    object_attr_setfloat(device, gensym("mix"), 1);
    for (const auto &[attr, value] : r.settings)
        object_attr_setfloat(device, gensym(attr), value);
    zovaudio_start();
    // Fills the first block with sound at the rate the fixture opened with, so that anything
    // carried over into the new block would show.
    render(30, x);
    zovaudio_stop();
    open(48000, 64);
    zovaudio_start();
    // The attributes are not set again after the change of rate, so the object itself has to pass
    // its values and its algorithm on to the new block.
    const auto out = render(30, x);
    EXPECT_EQ(out, expected(48000, r, r.settings, 1, x));
    object_free(b);
}

} // namespace
