// The utility device as a bundle loaded by name: its attribute table, its
// refusals, and its sound at three rates against the utility block run here.
#include "externals/devices/dynamics_fixture.h"

#include "externals/dsp/blocks/utility/utility.h"
#include "externals/dsp/fast_math.h"
#include "support/console_capture.h"

namespace {

namespace util = kelmara::blocks::utility;
using zov_test::dynamics_devices;

// Turns dB into a gain factor: 0 gives 2^0 = 1, 6 gives about 1.995. expected() is compared
// exactly with the device, so this must round as the device's gain does; a more precise formula
// here could fail the test.
float db(double v) { return kelmara::dsp::fastExp2(static_cast<float>(v) * 0.1660964f); }

// These are the device's defaults, so settings{} describes a device that passes its input through.
// channelmode holds the number of a mode, and mid and side go out together as the midside list.
struct settings {
    double gain = 0, balance = 0, frequency = 120;
    bool audition = false, bass_mono = false, invert_l = false, invert_r = false, mute = false, dcblock = false,
         mono = false;
    long channelmode = 1;
    double mid = 1, side = 1;
};

class utility_device : public dynamics_devices {
protected:
    // Sets every field, defaults included, before the caller starts audio. The returned box is the
    // caller's to free. midside is a list attribute and is set as two atoms in one call, since a
    // single value is refused.
    t_object *made(const settings &s)
    {
        t_object *b = wired("kel.device.utility~");
        t_object *d = object_of(b);
        object_attr_setfloat(d, gensym("gain"), s.gain);
        object_attr_setfloat(d, gensym("balance"), s.balance);
        object_attr_setfloat(d, gensym("bass_mono_frequency"), s.frequency);
        const std::pair<const char *, bool> switches[] = {
            {"audition_bass_mono", s.audition}, {"bass_mono", s.bass_mono}, {"invert_phase_l", s.invert_l},
            {"invert_phase_r", s.invert_r},     {"mute", s.mute},           {"dcblock", s.dcblock},
            {"mono", s.mono}};
        for (const auto &[name, on] : switches)
            object_attr_setlong(d, gensym(name), on);
        object_attr_setlong(d, gensym("channelmode"), s.channelmode);
        t_atom ms[2];
        atom_setfloat(ms, s.mid);
        atom_setfloat(ms + 1, s.side);
        object_attr_setvalueof(d, gensym("midside"), 2, ms);
        return b;
    }

    std::vector<std::vector<double>> play(double rate, const settings &s, const std::vector<std::vector<double>> &x,
                                          const std::vector<double> &gain_signal = {})
    {
        zovaudio_stop();
        open(rate, 64);
        t_object *b = made(s);
        // Index 2 is the third inlet, Gain. Without a signal it stays unconnected, and the gain
        // attribute decides.
        if (!gain_signal.empty())
            connect(box("zovtest.in~ 3"), 0, b, 2);
        zovaudio_start();
        auto out = render(static_cast<long>(x[0].size()) / 64, {x[0], x[1], gain_signal});
        object_free(b);
        return out;
    }

    // Builds a new block for each call and gives it all the settings before the first sample, as
    // made() and play() do for the device. A field added to settings has to be handed over in both
    // places, or the two sides drift apart.
    static std::vector<std::vector<double>> expected(double rate, const settings &s,
                                                     const std::vector<std::vector<double>> &x)
    {
        util::Utility b(static_cast<float>(rate));
        b.setGain(db(s.gain), 0);
        b.setBalance(static_cast<float>(s.balance), 0);
        b.setBassMonoFrequency(static_cast<float>(s.frequency));
        b.setBassMonoAudition(s.audition);
        b.setBassMono(s.bass_mono);
        b.setPhaseInvertL(s.invert_l);
        b.setPhaseInvertR(s.invert_r);
        b.setMute(s.mute);
        b.setDcFilter(s.dcblock);
        b.setMono(s.mono);
        // The attribute's number is cast straight to the enum, so both must count the modes alike;
        // 3 is the one the device calls swap.
        b.setChannelMode(static_cast<util::UtilityChannelMode>(s.channelmode));
        b.setMidSideGains(static_cast<float>(s.mid), static_cast<float>(s.side), 0);
        return through(b, x);
    }

    static std::vector<double> midside(t_object *device) { return list_of(device, "midside"); }
};

TEST_F(utility_device, has_its_attributes_ports_and_reference_page)
{
    t_object *device = object_of(box("kel.device.utility~"));
    ASSERT_NE(device, nullptr);
    expect_attributes(device, {{"gain", "Gain", 0},
                               {"balance", "Balance", 0},
                               {"bass_mono_frequency", "Bass mono frequency", 120},
                               {"audition_bass_mono", "Bass mono audition", 0},
                               {"bass_mono", "Bass mono", 0},
                               {"invert_phase_l", "Invert left phase", 0},
                               {"invert_phase_r", "Invert right phase", 0},
                               {"mute", "Mute", 0},
                               {"dcblock", "DC block", 0},
                               {"mono", "Mono", 0},
                               {"channelmode", "Channel mode", 1}});
    // midside is a list, so it is read apart from the table of single numbers.
    EXPECT_EQ(midside(device), (std::vector<double>{1, 1}));
    EXPECT_EQ(inlet_count(device), 4);
    const std::vector<std::string> inlets{"left channel", "right channel", "Gain", "Balance"};
    for (long i = 0; i < 4; ++i)
        EXPECT_EQ(assist(device, 1, i), inlets[static_cast<size_t>(i)]);
    EXPECT_EQ(refpage_name(device), "kel.device.utility~");
    // The gain's floor of -70.6 dB is not silence: the factor there is still about 0.000295.
    expect_clamps(device, {{"gain", 10, 6},
                           {"gain", -100, -70.6},
                           {"balance", 2, 1},
                           {"balance", -2, -1},
                           {"bass_mono_frequency", 10, 50},
                           {"bass_mono_frequency", 1000, 500}});
}

TEST_F(utility_device, creation_arguments_are_gain_and_balance)
{
    t_object *device = object_of(box("kel.device.utility~ -6 0.5 @channelmode swap"));
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(object_attr_getfloat(device, gensym("gain")), -6);
    EXPECT_EQ(object_attr_getfloat(device, gensym("balance")), 0.5);
    EXPECT_EQ(object_attr_getlong(device, gensym("channelmode")), 3);
}

TEST_F(utility_device, bad_values_are_refused_and_change_nothing)
{
    t_object *device = object_of(box("kel.device.utility~"));
    ASSERT_NE(device, nullptr);
    t_atom ms[3];
    atom_setfloat(ms, 0.5);
    atom_setfloat(ms + 1, 2.0);
    atom_setfloat(ms + 2, 0.1);
    // All three values are taken, with 2.0 held to 1. As the list now differs from the default,
    // the refusal below can be told from a reset.
    object_attr_setvalueof(device, gensym("midside"), 3, ms);
    EXPECT_EQ(midside(device), (std::vector<double>{0.5, 1, 0.1}));
    zov_test::console_capture console;
    object_attr_setvalueof(device, gensym("midside"), 1, ms);
    EXPECT_EQ(midside(device), (std::vector<double>{0.5, 1, 0.1}));
    // 4 is outside the modes and is ignored, not held to the nearest one, so the mode stays at its
    // default of 1.
    object_attr_setlong(device, gensym("channelmode"), 4);
    EXPECT_EQ(object_attr_getlong(device, gensym("channelmode")), 1);
    object_attr_setsym(device, gensym("mute"), gensym("loud"));
    EXPECT_EQ(object_attr_getlong(device, gensym("mute")), 0);
    const auto texts = console.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "midside: 2 values expected"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "loud: bad number"), texts.end());
}

TEST_F(utility_device, a_short_midside_list_never_reaches_the_block)
{
    const auto x = stereo_signal(64 * 10, 0.5);
    zovaudio_stop();
    open(48000, 64);
    t_object *b = made(settings{});
    t_object *d = object_of(b);
    zovaudio_start();
    // Audio already runs when the short list comes, so the refusal is tried on a block in use. Had
    // the single 0 been applied, mid would have dropped to 0 and the output would no longer equal
    // the input.
    render(1, {x[0], x[1]});
    t_atom one[1];
    atom_setfloat(one, 0.0);
    object_attr_setvalueof(d, gensym("midside"), 1, one);
    // Starts again from the first sample of x. Comparing sample for sample works because at the
    // defaults the block adds no delay and nothing of the vector before is heard.
    const auto out = render(10, {x[0], x[1]});
    object_free(b);
    // Still both fields at 1: the input comes back as it went in.
    for (size_t i = 0; i < x[0].size(); ++i) {
        ASSERT_EQ(out[0][i], static_cast<double>(static_cast<float>(x[0][i]))) << i;
        ASSERT_EQ(out[1][i], static_cast<double>(static_cast<float>(x[1][i]))) << i;
    }
}

TEST_F(utility_device, sounds_like_the_block_at_each_rate)
{
    // loud and quiet take the two ends of the gain range, 6 and -70.6 dB.
    settings loud;
    loud.gain = 6;
    loud.balance = -0.3;
    settings quiet;
    quiet.gain = -70.6;
    settings bass;
    bass.bass_mono = true;
    bass.frequency = 300;
    bass.channelmode = 3;
    bass.dcblock = true;
    settings audition;
    audition.audition = true;
    audition.invert_r = true;
    settings left;
    left.channelmode = 0;
    // An inverted left channel, a mid of 0.2 and mono act together here, so the way they combine
    // is compared too, not just each alone.
    left.invert_l = true;
    left.mid = 0.2;
    left.mono = true;
    settings ms;
    ms.mid = 0.3;
    ms.side = 0.9;
    for (const double rate : {44100.0, 96000.0, 192000.0})
        for (const settings &s : {settings{}, loud, quiet, bass, audition, left, ms}) {
            const auto x = stereo_signal(64 * 60, 0.8);
            const auto out = play(rate, s, x);
            const auto want = expected(rate, s, x);
            for (size_t i = 0; i < x[0].size(); ++i) {
                ASSERT_EQ(out[0][i], want[0][i]) << rate << " gain " << s.gain << " " << i;
                ASSERT_EQ(out[1][i], want[1][i]) << rate << " gain " << s.gain << " " << i;
            }
        }
    // The runs above only show that device and reference agree, so db() is also held against known
    // factors, 10^(6/20) and 10^(-70.6/20).
    EXPECT_NEAR(db(6), 1.99526f, 1e-5);
    EXPECT_NEAR(db(-70.6), 0.000295f, 1e-6);
}

TEST_F(utility_device, mute_silences_a_driven_gain)
{
    settings s;
    s.mute = true;
    const auto x = stereo_signal(64 * 10, 0.8);
    // A constant 3.0 drives the gain inlet for the whole run. mute is set before audio starts, so
    // the output must be exactly 0 from the first sample, with no fade.
    const auto out = play(48000, s, x, std::vector<double>(x[0].size(), 3.0));
    for (const auto &channel : out)
        for (double v : channel)
            ASSERT_EQ(v, 0.0);
}

} // namespace
