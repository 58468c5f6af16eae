// The parameter table the three objects share, declared on a stand-in for
// the device wrapper: the order, texts, defaults and ranges of each mode's
// table, the rates' rule, the guards of the two enumerations and the mode
// the block hook sets.
#include "externals/devices/kel.dsp.phaser_flanger/phaser_flanger_core.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace kelmara::blocks::phaser;
using orv::kel::info;

// Records what the table declares, as the wrapper would be asked to.
struct stand_in {
    // One declared attribute. Of the three setters only the one that fits the kind is filled: flag
    // for a switch, whole for an integer or an enumeration, real for a float or an inlet.
    // Dereferencing one of the other two is undefined, so a test has to pick by kind.
    struct row {
        std::string name, title, description, kind;
        double value = 0, low = 0, high = 0;
        std::vector<std::string> labels;
        std::optional<orv::kel::setter<double>> real;
        std::optional<orv::kel::setter<int32_t>> whole;
        std::optional<orv::kel::setter<bool>> flag;
    };

    // Reads current anew on each call, so a block that a test swaps in is the one handed out from
    // then on.
    Phaser &block() noexcept { return *current; }
    void set_block_hook(std::function<void(double, int)> fn) { hook = std::move(fn); }

    void add_attribute(info i, bool d, orv::kel::setter<bool> fn)
    {
        rows.push_back({i.name, i.title, i.description, "switch", d ? 1.0 : 0.0, 0, 1, {}, {}, {}, fn});
    }
    void add_attribute(info i, int32_t d, std::pair<int32_t, int32_t> r, orv::kel::setter<int32_t> fn)
    {
        rows.push_back({i.name, i.title, i.description, "integer", double(d), double(r.first), double(r.second), {}, {},
                        fn, {}});
    }
    // The constraint keeps this overload to enumerations, so a plain bool, int32_t or double
    // default cannot land here. The check argument has a default and no name: a caller may pass
    // one, but it leaves no trace in the row.
    template <typename E>
        requires std::is_enum_v<E>
    void add_attribute(info i, E d, std::vector<std::string> names, orv::kel::setter<int32_t> fn,
                       orv::kel::enum_check = orv::kel::enum_check::names)
    {
        // The highest valid value is one less than the number of labels: the ten waveform names
        // give 0 to 9, the two stereo names 0 to 1.
        const double n = double(names.size()) - 1;
        rows.push_back({i.name, i.title, i.description, "enumeration", double(d), 0, n, names, {}, fn, {}});
    }
    void add_attribute(info i, double d, orv::kel::range r, orv::kel::setter<double> fn)
    {
        rows.push_back({i.name, i.title, i.description, "float", d, r.first, r.second, {}, fn, {}, {}});
    }
    // Takes the same arguments as a float attribute and differs only in the recorded kind, which
    // is how a test can tell that the value was declared with an inlet.
    void add_inlet_attribute(info i, double d, orv::kel::range r, orv::kel::setter<double> fn)
    {
        rows.push_back({i.name, i.title, i.description, "inlet", d, r.first, r.second, {}, fn, {}, {}});
    }

    // Returns the first row of that name. A name that was never declared throws, which fails the
    // test at once instead of handing back a setter that does not exist. The reference holds only
    // while no further row is added.
    row &at(const std::string &name)
    {
        for (row &r : rows)
            if (r.name == name)
                return r;
        throw std::out_of_range(name);
    }

    // Held by pointer so that a test can put a new block in its place, as the hook test does.
    std::unique_ptr<Phaser> current = std::make_unique<Phaser>(48000.0f);
    std::function<void(double, int)> hook;
    std::vector<row> rows;
};

template <PhaserFlangerMode Mode> struct device : stand_in {
    orv::kel::phaser_flanger_core<device, Phaser, Mode, 2, 2> core{*this};
};

// The kind comes before the title here, while a recorded row keeps the title second and the kind
// fourth. Rows are written by position, so a swap of the two texts would compile.
struct expected_row {
    const char *name, *kind, *title;
    double value, low, high;
};

void expect_table(const std::vector<stand_in::row> &rows, const std::vector<expected_row> &want)
{
    // The sizes must agree before the loop indexes both lists. A mismatch leaves this function
    // only; the calling test goes on to its next statement.
    ASSERT_EQ(rows.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(rows[i].name, want[i].name) << i;
        EXPECT_EQ(rows[i].kind, want[i].kind) << want[i].name;
        EXPECT_EQ(rows[i].title, want[i].title) << want[i].name;
        // Compared exactly, as doubles. A default that had passed through a float would fail: 0.2
        // would come back as about 0.200000003.
        EXPECT_EQ(rows[i].value, want[i].value) << want[i].name;
        EXPECT_EQ(rows[i].low, want[i].low) << want[i].name;
        EXPECT_EQ(rows[i].high, want[i].high) << want[i].name;
        EXPECT_FALSE(rows[i].description.empty()) << want[i].name;
    }
}

// The rows after the mode's own ones, the same in all three.
std::vector<expected_row> shared_tail()
{
    // For a switch the value is 0 or 1, and for an enumeration it is the position of the default
    // label, so waveform 1 is "Triangle".
    return {{"invert", "switch", "Invert feedback", 0, 0, 1},
            {"duty", "float", "Duty cycle", 0, 0, 1},
            {"stereo_phase", "float", "LFO stereo phase", 180, 0, 360},
            {"spin", "float", "LFO spin", 0, 0, 1},
            {"envelope", "switch", "Envelope follower", 1, 0, 1},
            {"env_amount", "float", "Envelope amount", 0, -1, 1},
            {"env_attack", "float", "Envelope attack", 0.006, 0.0001, 0.03},
            {"env_release", "float", "Envelope release", 0.2, 0.0001, 0.4},
            {"lfo_2_freq", "float", "Modulation frequency 2", 0.2, 0.001, 5},
            {"lfo_blend", "float", "LFO 2 blend", 0, 0, 1},
            {"bass_freq", "float", "Safe bass frequency", 100, 5, 3000},
            {"warmth", "float", "Warmth", 0, 0, 1},
            {"waveform", "enumeration", "LFO waveform", 1, 0, 9},
            {"stereo", "enumeration", "LFO stereo mode", 0, 0, 1}};
}

// Puts a mode's own rows between three leading rows and the fourteen of the tail. The phaser's
// four give 21 rows in all; the single delay time of the other two gives 18.
std::vector<expected_row> table(std::vector<expected_row> own)
{
    std::vector<expected_row> rows{{"mod_freq", "float", "Modulation frequency", 0.2, 0.001, 5},
                                   {"mod", "inlet", "Modulation amount", 1, 0, 1},
                                   {"feedback", "inlet", "Feedback", 0, 0, 1}};
    rows.insert(rows.end(), own.begin(), own.end());
    const auto tail = shared_tail();
    rows.insert(rows.end(), tail.begin(), tail.end());
    return rows;
}

TEST(phaser_flanger_core, each_mode_declares_its_table_in_order)
{
    // Building the device is enough to fill its rows; no further call is needed before the
    // comparison.
    device<PhaserFlangerMode::phaser> phaser;
    expect_table(phaser.rows, table({{"center", "inlet", "Center frequency", 1000, 70, 18500},
                                     {"spread", "inlet", "Spread", 0.5, 0, 1},
                                     {"blend", "inlet", "Modulation blend", 0.5, 0, 1},
                                     {"notches", "integer", "Notches", 4, 1, 42}}));
    // The position of a label is the value it stands for, so the order matters as much as the
    // words: "Saw down" is 6 and "Square" is 7.
    EXPECT_EQ(phaser.at("waveform").labels,
              (std::vector<std::string>{"Sine", "Triangle", "Analog triangle", "Triangle 8-step", "Triangle 16-step",
                                        "Saw up", "Saw down", "Square", "Random", "Random sample-and-hold"}));
    EXPECT_EQ(phaser.at("stereo").labels, (std::vector<std::string>{"phase", "spin"}));
    device<PhaserFlangerMode::flanger> flanger;
    expect_table(flanger.rows, table({{"time", "inlet", "Delay time", 2.5, 0.1, 20}}));
    device<PhaserFlangerMode::doubler> doubler;
    expect_table(doubler.rows, table({{"time", "inlet", "Delay time", 80, 20, 150}}));
    EXPECT_EQ(doubler.at("time").description, "Sets the delay line time (in milliseconds).");
}

TEST(phaser_flanger_core, the_hook_puts_each_new_block_in_the_mode)
{
    device<PhaserFlangerMode::doubler> d;
    ASSERT_TRUE(d.hook);
    // The first block is destroyed here, after the core was built. The hook therefore has to ask
    // for the block when it runs, since a reference kept from construction would dangle.
    d.current = std::make_unique<Phaser>(44100.0f);
    d.hook(44100.0, 64);
    EXPECT_EQ(d.block().mode(), PhaserFlangerMode::doubler);
    device<PhaserFlangerMode::phaser> p;
    p.hook(48000.0, 64);
    EXPECT_EQ(p.block().mode(), PhaserFlangerMode::phaser);
}

TEST(phaser_flanger_core, mod_freq_sets_both_rates_and_lfo_2_freq_the_second_only)
{
    device<PhaserFlangerMode::phaser> d;
    // A reference into the block, valid because this test never replaces it. The lambda below
    // copies both rates afresh at each call.
    const auto &m = d.block().modulationSource();
    const auto rates = [&] { return std::make_pair(m.lfo.rate, m.lfo2Frequency); };
    (*d.at("lfo_2_freq").real)(3.0);
    // The first rate has not been set by this test, so 0.2 is what a newly built device starts
    // with.
    EXPECT_EQ(rates(), std::make_pair(0.2f, 3.0f));
    (*d.at("mod_freq").real)(1.5);
    EXPECT_EQ(rates(), std::make_pair(1.5f, 1.5f));
    (*d.at("lfo_2_freq").real)(0.5);
    // Setting mod_freq has just overwritten the earlier 3.0 with 1.5, so a separate second rate
    // lasts only if lfo_2_freq is set after mod_freq.
    EXPECT_EQ(rates(), std::make_pair(1.5f, 0.5f));
}

TEST(phaser_flanger_core, setters_reach_the_block)
{
    device<PhaserFlangerMode::phaser> p;
    (*p.at("notches").whole)(17);
    EXPECT_EQ(p.block().allpassCore().allpassNumber(), 17u);
    (*p.at("blend").real)(1.0);
    EXPECT_FLOAT_EQ(p.block().allpassCore().qualityFactor()[0], 0.1f);
    (*p.at("spread").real)(0.0);
    EXPECT_FLOAT_EQ(p.block().allpassCore().qualityFactor()[0], 2.0f);
    (*p.at("stereo_phase").real)(90.0);
    // The attribute is in degrees and the block keeps a fraction of a turn: 90 / 360 = 0.25, which
    // a float holds exactly.
    EXPECT_EQ(p.block().modulationSource().lfo.stereoOffset, 0.25f);
    (*p.at("env_amount").real)(-0.5);
    EXPECT_EQ(p.block().modulationSource().envelopeAmount, -0.5f);
    (*p.at("envelope").flag)(false);
    EXPECT_FALSE(p.block().modulationSource().envelopeOn);
}

TEST(phaser_flanger_core, enumeration_values_past_the_labels_are_ignored)
{
    device<PhaserFlangerMode::phaser> d;
    const auto &lfo = d.block().modulationSource().lfo;
    auto &waveform = *d.at("waveform").whole;
    auto &stereo = *d.at("stereo").whole;
    // 7 is not the default of 1, so the checks below can tell a value that was ignored from one
    // that reset the shape.
    waveform(7);
    EXPECT_EQ(lfo.shape, 7);
    // 10 is the first value past the ten labels. The setter is called directly here, so the guard
    // tested is its own and not one in front of it.
    for (const int32_t bad : {10, -1, 1000})
        waveform(bad);
    EXPECT_EQ(lfo.shape, 7);
    stereo(1);
    EXPECT_TRUE(lfo.spinEnabled);
    for (const int32_t bad : {2, -1})
        stereo(bad);
    EXPECT_TRUE(lfo.spinEnabled);
    // A valid value still gets through after the refused ones.
    stereo(0);
    EXPECT_FALSE(lfo.spinEnabled);
}

} // namespace
