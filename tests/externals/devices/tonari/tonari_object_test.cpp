// The spectral resonator device as a bundle loaded by name: its parameter
// table and ports, clamped and refused values, its latency-matched dry
// path, and its sound against the block run in-process.
#include "externals/devices/spectral_fixture.h"

#include "externals/dsp/blocks/morvex/morvex.h"
#include "externals/dsp/fast_math.h"
#include "support/console_capture.h"
#include "tests/externals/dsp/reference.h"
#include "zov/legacy.h"

#include <random>

namespace {

namespace morvex = kelmara::blocks::morvex;
using zov_test::kel_devices;

// m_box is the one box a test owns through start(): the test frees it and sets it to null, or
// leaves it to TearDown(). Boxes made with box() directly are not tracked here.
class tonari_device : public kel_devices {
protected:
    // Returns the device inside the wired box, while m_box keeps the box itself, which is what
    // must be freed. Audio is left stopped, so a test sets its attributes before zovaudio_start().
    // m_box is overwritten, so a test that calls this twice frees the old box in between.
    t_object *start(double rate, const std::string &text = "kel.device.tonari~")
    {
        zovaudio_stop();
        open(rate, 64);
        m_box = wired(text);
        return object_of(m_box);
    }
    void TearDown() override
    {
        if (m_box)
            object_free(m_box);
        kel_devices::TearDown();
    }
    static std::vector<double> noise(size_t n, unsigned seed)
    {
        std::mt19937 g(seed);
        std::uniform_real_distribution<double> u(-0.3, 0.3);
        std::vector<double> x(n);
        for (double &v : x)
            v = u(g);
        return x;
    }
    // The device's settings as its setters give them to a block of its own.
    struct settings {
        // These match the device's defaults, so a test names only what it changes. Designated
        // initialisers must follow this order of declaration.
        float mix = 1, gain = 0, stretch = 0, shift = 0, decay = 0.222f, hf_damp = 0, lf_damp = 0;
        unsigned voices = 1;
        float harmonics = 256, frequency = 440;
    };
    static std::unique_ptr<morvex::Morvex> block_as_device(const settings &s)
    {
        auto m = std::make_unique<morvex::Morvex>(48000.0f);
        m->setPitchMode(morvex::PitchModes::Fixed);
        m->setMonoPolyMode(morvex::MonoPolyModes::Mono);
        m->setDryWet(s.mix);
        // The gain is in dB and the block takes a factor: 0 gives 2^0 = 1, -3 gives about 0.708.
        m->setInputSend(kelmara::dsp::fastExp2(s.gain * 0.1660964f));
        m->setPartialStretch(s.stretch);
        m->setShift(s.shift);
        // The decay is written straight into each processor, and updateDecayTimes() then works out
        // the factors from it, so the call must come after the write. Both processors need it, or
        // the two channels would ring differently.
        for (morvex::MorvexProcessor *p : {m->leftProcessor, m->rightProcessor}) {
            p->decayTime = s.decay;
            p->updateDecayTimes();
        }
        m->setHighFreqDamp(s.hf_damp);
        m->setLowFreqDamp(s.lf_damp);
        m->setUnison(s.voices);
        m->setUnisonAmount(0.0f);
        m->setNumHarmonics(s.harmonics);
        m->setFrequencyHz(s.frequency);
        // Modulation is off, as in a device whose mod_type is 0; the rate and amount are the
        // device's defaults too.
        m->setModMode(morvex::ModulationModes::None);
        m->setModRate(0.1f);
        m->setPitchModAmount(0.0f);
        return m;
    }
    t_object *m_box = nullptr;
};

TEST_F(tonari_device, has_its_parameters_ports_and_reference_page)
{
    t_object *device = object_of(box("kel.device.tonari~"));
    ASSERT_NE(device, nullptr);
    const struct {
        const char *name;
        const char *title;
        double value;
        const char *category;
    } rows[] = {
        {"mix", "Dry/wet", 1, ""},
        {"gain", "Post gain", 0, ""},
        {"stretch", "Partial stretch", 0, ""},
        {"shift", "Pitch shift", 0, ""},
        {"decay", "Decay time", 0.222, ""},
        {"hf_damp", "High frequency damping", 0, ""},
        {"lf_damp", "Low frequency damping", 0, ""},
        {"voices", "Unison voices", 1, ""},
        {"unison", "Unison amount", 0, ""},
        {"harmonics", "Harmonics", 256, ""},
        {"frequency", "Frequency", 440, ""},
        {"mod_type", "Modulation mode", 0, "Modulation"},
        {"mod_rate", "Modulation rate", 0.1, "Modulation"},
        {"pitch_mod", "Pitch modulation", 0, "Modulation"},
    };
    for (const auto &r : rows) {
        // The values are compared as doubles: 0.222 or 0.1 kept as a float would come back too far
        // off to pass.
        EXPECT_DOUBLE_EQ(object_attr_getfloat(device, gensym(r.name)), r.value) << r.name;
        t_object *a = static_cast<t_object *>(object_attr_get(device, gensym(r.name)));
        ASSERT_NE(a, nullptr) << r.name;
        EXPECT_STREQ(object_attr_getsym(a, gensym("label"))->s_name, r.title) << r.name;
        // The symbol may be null for an attribute without a category, and is then read as the
        // empty string the rows give.
        t_symbol *category = object_attr_getsym(a, gensym("category"));
        EXPECT_STREQ(category ? category->s_name : "", r.category) << r.name;
    }
    EXPECT_EQ(inlet_count(device), 2);
    EXPECT_EQ(assist(device, 1, 0), "left channel");
    EXPECT_EQ(assist(device, 1, 1), "right channel");
    EXPECT_EQ(assist(device, 2, 0), "left channel");
    EXPECT_EQ(assist(device, 2, 1), "right channel");
    EXPECT_EQ(refpage_name(device), "kel.device.tonari~");
}

TEST_F(tonari_device, refuses_engines_older_than_9)
{
    // The version outlives this test, so it is saved and put back for those that follow. The
    // checks in the loop are EXPECTs: an ASSERT would return before the restore.
    const long ours = zovversion();
    // The two sides of the limit: 0x08FF must still be refused, 0x0900 is the first accepted.
    for (const long version : {0x08FFL, 0x0900L}) {
        zovversion_set(version);
        zov_test::console_capture console;
        t_object *x = make("kel.device.tonari~");
        EXPECT_EQ(x != nullptr, version >= 0x900) << std::hex << version;
        if (!x)
            EXPECT_EQ(console.texts(), std::vector<std::string>{"Kelmara DSP objects require Zov 9 or later"});
        else
            object_free(x);
    }
    zovversion_set(ours);
}

TEST_F(tonari_device, clamps_numbers_and_ignores_unknown_modes)
{
    t_object *device = object_of(box("kel.device.tonari~ @voices 4 @mod_type Chorus"));
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(object_attr_getlong(device, gensym("voices")), 4);
    EXPECT_EQ(object_attr_getlong(device, gensym("mod_type")), 1);
    // Numbers are held to the range, 9 voices to 8 and a shift of -60 to -48, but a mode outside
    // it is ignored: mod_type is 1 from the creation text and stays 1 for 4 and for -1, then 3 is
    // taken. The mod_type rows depend on that order.
    const struct {
        const char *name;
        double set, got;
    } values[] = {{"voices", 0, 1},         {"voices", 9, 8},         {"harmonics", 300, 256},
                  {"harmonics", 0, 1},      {"frequency", 5, 20},     {"frequency", 30000, 20000},
                  {"decay", 0, 0.001},      {"decay", 50, 20},        {"gain", 30, 24},
                  {"shift", -60, -48},      {"stretch", 2, 1},        {"pitch_mod", 5, 4},
                  {"mod_type", 4, 1},       {"mod_type", -1, 1},      {"mod_type", 3, 3}};
    for (const auto &v : values) {
        object_attr_setfloat(device, gensym(v.name), v.set);
        EXPECT_DOUBLE_EQ(object_attr_getfloat(device, gensym(v.name)), v.got) << v.name << " " << v.set;
    }
    // Leaves the mode at 2, the value that the last row of names below expects to find untouched.
    object_attr_setsym(device, gensym("mod_type"), gensym("Wandering"));
    EXPECT_EQ(object_attr_getlong(device, gensym("mod_type")), 2);
    // A name is no number: posted, and read as 0 (held to the range); a
    // name that is no label leaves the mode as it was, with an error.
    const struct {
        const char *name;
        long got;
        const char *posted;
    } names[] = {{"voices", 1, "loud: bad number"},
                 {"harmonics", 1, "loud: bad number"},
                 {"mod_type", 2, "mod_type: no value named \"loud\""}};
    for (const auto &[name, got, posted] : names) {
        // A new capture in each pass, so a message posted for the row before cannot satisfy this
        // one.
        zov_test::console_capture console;
        object_attr_setsym(device, gensym(name), gensym("loud"));
        EXPECT_EQ(object_attr_getlong(device, gensym(name)), got) << name;
        const auto texts = console.texts();
        EXPECT_NE(std::find(texts.begin(), texts.end(), posted), texts.end()) << name;
    }
}

TEST_F(tonari_device, with_no_mix_delays_the_input_by_1536_samples_at_each_rate)
{
    // The delay is a fixed count of samples, not a time: 1536 are about 34.8 ms at 44.1 kHz but 16
    // ms at 96 kHz.
    for (const double rate : {44100.0, 48000.0, 96000.0}) {
        t_object *device = start(rate);
        object_attr_setfloat(device, gensym("mix"), 0.0);
        zovaudio_start();
        // Of these 3840 samples the first 1536 out must be zero and the other 2304 equal the input
        // rounded to float. The seeds differ, so swapped channels would show.
        const auto l = noise(64 * 60, 1), r = noise(64 * 60, 2);
        const auto out = render(60, {l, r});
        for (size_t i = 0; i < l.size(); ++i) {
            ASSERT_EQ(out[0][i], i < 1536 ? 0.0 : static_cast<double>(static_cast<float>(l[i - 1536]))) << rate << " " << i;
            ASSERT_EQ(out[1][i], i < 1536 ? 0.0 : static_cast<double>(static_cast<float>(r[i - 1536]))) << rate << " " << i;
        }
        object_free(m_box);
        // Without this, TearDown() would free the same box again after the last pass.
        m_box = nullptr;
    }
}

TEST_F(tonari_device, sounds_like_its_block_given_the_same_settings)
{
    t_object *device = start(48000);
    object_attr_setfloat(device, gensym("mix"), 0.8);
    object_attr_setfloat(device, gensym("gain"), -3.0);
    object_attr_setfloat(device, gensym("frequency"), 300.0);
    object_attr_setfloat(device, gensym("decay"), 1.5);
    object_attr_setfloat(device, gensym("stretch"), 0.1);
    object_attr_setfloat(device, gensym("shift"), 2.0);
    object_attr_setfloat(device, gensym("hf_damp"), 0.7);
    object_attr_setlong(device, gensym("harmonics"), 40);
    zovaudio_start();
    const auto l = noise(64 * 300, 3), r = noise(64 * 300, 4);
    const auto out = render(300, {l, r});

    auto m = block_as_device({.mix = 0.8f, .gain = -3.0f, .stretch = 0.1f, .shift = 2.0f, .decay = 1.5f,
                              .hf_damp = 0.7f, .harmonics = 40.0f, .frequency = 300.0f});
    // worst is the largest difference over both channels; peak, from the block's left channel,
    // makes sure the match is not one of silence with silence.
    double worst = 0, peak = 0;
    std::vector<double> wet(l.size());
    for (size_t i = 0; i < l.size(); ++i) {
        const auto y = m->tick({static_cast<float>(l[i]), static_cast<float>(r[i])});
        worst = std::max({worst, std::fabs(out[0][i] - y.left), std::fabs(out[1][i] - y.right)});
        peak = std::max(peak, std::fabs(static_cast<double>(y.left)));
        wet[i] = out[0][i];
    }
    EXPECT_GT(peak, 0.1);
    EXPECT_LT(worst, 1e-6);
    // It rings at the stretched harmonics of 300 Hz: (1.1 h + 1) · 300.
    const auto at = [&](double hz) {
        // Skips 4096 samples, well past the 1536 of latency, and takes 8192 under a Hann window,
        // which keeps a strong partial from leaking into the gaps. One DFT bin is about 5.9 Hz
        // wide here.
        std::vector<double> w(wet.begin() + 4096, wet.begin() + 4096 + 8192);
        for (size_t i = 0; i < w.size(); ++i)
            w[i] *= 0.5 - 0.5 * std::cos(2 * 3.141592653589793 * double(i) / double(w.size()));
        return std::abs(dsp_reference::dft(w, 2 * 3.141592653589793 * hz / 48000.0));
    };
    // h = 1 gives 2.1 · 300 = 630 Hz and h = 2 gives 3.2 · 300 = 960 Hz; 2.6 · 300 = 780 Hz lies
    // between the two, away from both partials.
    EXPECT_GT(at(300.0 * 2.1), 10 * at(300.0 * 2.6));
    EXPECT_GT(at(300.0 * 3.2), 10 * at(300.0 * 2.6));
}

TEST_F(tonari_device, ramps_of_decay_and_damping_sound_as_a_recompute_every_sample)
{
    // Each ramp crosses the start of a hop, where the partials that sound
    // are processed; the reference recomputes every group's factors on
    // every sample of a ramp, from the values the 5 ms ramp steps through.
    t_object *device = start(48000);
    object_attr_setfloat(device, gensym("frequency"), 110.0);
    object_attr_setlong(device, gensym("voices"), 2);
    object_attr_setfloat(device, gensym("decay"), 1.0);
    zovaudio_start();
    const auto l = noise(64 * 200, 6), r = noise(64 * 200, 7);
    const auto part = [](const std::vector<double> &x, size_t from, size_t n) {
        return std::vector<double>(x.begin() + static_cast<long>(from), x.begin() + static_cast<long>(from + n));
    };
    struct ramp {
        const char *name;
        size_t vector; // the first vector it steps in
        double from, to;
    };
    // Vector 103 begins at sample 6592, and the reference follows a ramp for 256 samples, to 6847.
    // hf_damp and lf_damp ramp together there. The last row starts from 0.9, where the first one
    // ended, so the two must be changed together.
    const ramp ramps[] = {{"hf_damp", 103, 0, 0.9}, {"lf_damp", 103, 0, 0.7}, {"decay", 120, 1.0, 0.3},
                          {"hf_damp", 151, 0.9, 0.2}};
    std::vector<std::vector<double>> out(2);
    size_t done = 0;
    // Renders up to a ramp's vector, then sets its target, so the change falls between two
    // vectors. Traced: 103 vectors, hf_damp, lf_damp with nothing rendered between as until equals
    // done, 17 vectors, decay, 31 vectors, hf_damp, and an extra pass of 49 vectors to reach 200.
    for (size_t i = 0; i <= std::size(ramps); ++i) {
        const size_t until = i < std::size(ramps) ? ramps[i].vector : 200;
        if (until > done) {
            const auto y = render(static_cast<long>(until - done), {part(l, 64 * done, 64 * (until - done)),
                                                                    part(r, 64 * done, 64 * (until - done))});
            for (int c = 0; c < 2; ++c)
                out[c].insert(out[c].end(), y[c].begin(), y[c].end());
            done = until;
        }
        if (i < std::size(ramps))
            object_attr_setfloat(device, gensym(ramps[i].name), ramps[i].to);
    }

    // The value a ramp hands its setter k samples in: the start, then 239
    // equal steps to the target, set for the four vectors it lasts.
    const auto stepped = [](const ramp &p, size_t k) {
        // For decay from 1.0 to 0.3 the increment is -0.7 / 239, about -0.00293: k = 0 gives 1.0,
        // k = 1 about 0.99707 and k = 239 the target. These 240 samples are 5 ms at 48 kHz.
        // Counting back from the target makes the end exact.
        const double increment = (p.to - p.from) / 239.0;
        return k == 0 ? p.from : k <= 239 ? p.to - static_cast<double>(239 - k) * increment : p.to;
    };
    const auto reference = [&](bool ramped) {
        auto m = block_as_device({.decay = 1.0f, .voices = 2, .frequency = 110.0f});
        std::vector<std::vector<double>> y(2, std::vector<double>(l.size()));
        for (size_t i = 0; i < l.size(); ++i) {
            for (const ramp &p : ramps) {
                const size_t first = 64 * p.vector;
                // Outside its 256 samples a ramp writes nothing and the fields keep the last
                // value, its target. With ramped false nothing is written at all, so the block
                // runs on with its start values.
                if (!ramped || i < first || i >= first + 256)
                    continue;
                const auto v = static_cast<float>(stepped(p, i - first));
                for (morvex::MorvexProcessor *q : {m->leftProcessor, m->rightProcessor}) {
                    if (p.name == std::string("decay"))
                        q->decayTime = v;
                    else if (p.name == std::string("hf_damp"))
                        q->highFreqDamp = morvex::MorvexProcessor::V(v);
                    else
                        q->lowFreqDamp = morvex::MorvexProcessor::V(v);
                    q->updateDecayTimes();
                }
            }
            const auto s = m->tick({static_cast<float>(l[i]), static_cast<float>(r[i])});
            y[0][i] = s.left;
            y[1][i] = s.right;
        }
        return y;
    };
    const auto worst = [&](const std::vector<std::vector<double>> &y) {
        double w = 0;
        for (int c = 0; c < 2; ++c)
            for (size_t i = 0; i < l.size(); ++i)
                w = std::max(w, std::fabs(out[c][i] - y[c][i]));
        return w;
    };
    // This check needs the next one: a reference without ramps must be over 100 times further off,
    // or a device that ignored the changes might pass as well.
    EXPECT_LT(worst(reference(true)), 1e-4);
    EXPECT_GT(worst(reference(false)), 1e-2); // the ramps are heard
}

TEST_F(tonari_device, is_heard_with_its_defaults_from_the_first_vector_at_each_rate)
{
    // Defaults, not the block's own start values (110 Hz, decay 0): the
    // resonance at 440 Hz and its harmonics is there from the start, and
    // the block built again for a new rate follows the attribute too.
    for (const double rate : {48000.0, 96000.0}) {
        // The returned device goes unused because no attribute is set: what is heard comes from
        // the defaults alone.
        start(rate);
        zovaudio_start();
        const auto x = noise(64 * 300, 5);
        const auto out = render(300, {x, x});
        std::vector<double> w(out[0].begin() + 4096, out[0].begin() + 4096 + 8192);
        for (size_t i = 0; i < w.size(); ++i)
            w[i] *= 0.5 - 0.5 * std::cos(2 * 3.141592653589793 * double(i) / double(w.size()));
        const auto at = [&](double hz) { return std::abs(dsp_reference::dft(w, 2 * 3.141592653589793 * hz / rate)); };
        // Each harmonic is compared with the point halfway to the next, such as 440 Hz with 660 Hz
        // and 1760 Hz with 1980 Hz. At 96 kHz a bin is about 11.7 Hz wide, so the 220 Hz between
        // them is still ample.
        for (const double h : {1.0, 2.0, 4.0})
            EXPECT_GT(at(440 * h), 10 * at(440 * (h + 0.5))) << rate << " " << h;
        object_free(m_box);
        m_box = nullptr;
    }
}

} // namespace
