// The multi-stage distortion device as a bundle loaded by name: its 78
// parameters with their texts, defaults and limits, the "mod" message's
// checks, and its sound rendered offline against the block run in-process
// with the device's values (every generator from the fixed seed).
#include "externals/devices/distortion_fixture.h"

#include "externals/devices/grull/blocks/devices/grull/grull.h"

namespace {

using kelmara::blocks::grull::Grull;
using kelmara::blocks::grull::ModulationSources;
using kelmara::blocks::grull::Vec4;

class grull_device : public zov_test::distortion_devices {
protected:
    // This hides the fixture's own static method, so that one has to be called by hand. It comes
    // first because the copy below needs the folder it prepares.
    static void SetUpTestSuite()
    {
        distortion_devices::SetUpTestSuite();
        // The build folder comes from the environment; without the variable the path is taken from
        // the working directory. The copy is recursive so that a bundle which is a folder arrives
        // with its contents.
        const char *build = std::getenv("ZOV_TEST_BINARY_DIR");
        const std::string from = std::string(build ? build : ".") + "/app/bin/externals/kel.device.grull~.zvo";
        zov_test::fs::copy(from, *folder / "bundles" + "/kel.device.grull~.zvo",
                           zov_test::fs::copy_options::recursive);
    }

    // Sends the message as a patch would, with any number of arguments, none included. The cast
    // only drops the const that the call's signature does not accept, and no result is asked for.
    void mod(t_object *device, const std::vector<t_atom> &args)
    {
        object_method_typed(device, gensym("mod"), static_cast<long>(args.size()), const_cast<t_atom *>(args.data()),
                            nullptr);
    }
    static t_atom sym(const char *s)
    {
        t_atom a;
        atom_setsym(&a, gensym(s));
        return a;
    }
    // Kept apart from whole() because the message tells the two kinds of number from each other: a
    // whole 1 is refused as an amount where 1.0 is taken.
    static t_atom real(double v)
    {
        t_atom a;
        atom_setfloat(&a, v);
        return a;
    }
    static t_atom whole(long v)
    {
        t_atom a;
        atom_setlong(&a, v);
        return a;
    }
};

struct row {
    std::string name, title, category;
    double value;
};

// Eight general rows, thirteen for each of the three stages and thirty-one others make the 78
// parameters. These are the device's defaults, which differ from those of a bare block: the high
// crossover is 2000 Hz here and 1200 Hz there.
std::vector<row> expected_rows()
{
    std::vector<row> rows{{"mix", "Dry/wet", "", 1},
                          {"input_gain", "Input gain", "Input", 0},
                          {"tone_amount", "Tone amount", "Input", 0},
                          {"tone_frequency", "Tone frequency", "Input", 180},
                          {"tone_color_compensation", "Tone color compensation", "Input", 1},
                          {"blend", "Blend", "Input", 0.5},
                          {"crossover_low", "Low crossover frequency", "Multi-band filter", 200},
                          {"crossover_high", "High crossover frequency", "Multi-band filter", 2000}};
    for (int n = 1; n <= 3; ++n) {
        const std::string N = std::to_string(n), shaper = "Stage " + N + " shaper", filter = "Stage " + N + " filter";
        // Only the first stage starts switched on, with its shaper and its filter; a bare block
        // has all three on.
        const double on = n == 1 ? 1 : 0;
        rows.push_back({"enable_stage_" + N, "Enable stage " + N, "Stages", on});
        rows.push_back({"enable_shaper_" + N, "Enable shaper " + N, "Shapers", on});
        rows.push_back({"shaper_type_" + N, "Shaper " + N + " type", shaper, 0});
        rows.push_back({"shaper_amount_" + N, "Shaper " + N + " amount", shaper, 0});
        rows.push_back({"shaper_bias_" + N, "Shaper " + N + " bias", shaper, 0});
        rows.push_back({"shaper_level_" + N, "Shaper " + N + " level", shaper, 0});
        rows.push_back({"enable_filter_" + N, "Enable filter " + N, filter, on});
        rows.push_back({"filter_type_" + N, "Filter " + N + " type", filter, 0});
        // The names do not follow one pattern: this one has no underscores, as is the case with
        // lfo1waveform. They are looked up exactly as spelled here.
        rows.push_back({"filterpre" + N, "Stage " + N + " filter pre", filter, 0});
        rows.push_back({"filter_frequency_" + N, "Filter " + N + " frequency", filter, 16000});
        // The default is a float. Widened to double it is about 0.1000000015 and not 0.1, and the
        // test compares for equality, so the expected value has to take the same way.
        rows.push_back({"filter_resonance_" + N, "Filter " + N + " resonance", filter, static_cast<double>(0.1f)});
        rows.push_back({"filter_morph_" + N, "Filter " + N + " morph", filter, 0});
        rows.push_back({"filter_peak_gain_" + N, "Filter " + N + " peak gain", filter, 0});
    }
    const std::vector<row> rest{
        {"feedback_delay", "Feedback delay", "Feedback", static_cast<double>(1.0f / 55.0f)}, // 0.0181818176
        {"feedback_amount", "Feedback amount", "Feedback", 0},
        {"feedback_invert", "Invert feedback", "Feedback", 0},
        {"feedback_frequency", "Feedback frequency", "Feedback", 1000},
        {"feedback_width", "Feedback filter width", "Feedback", 8},
        {"feedback_gate", "Feedback gate", "Feedback", 1},
        {"envelope_gain", "Envelope gain", "Envelope", 0},
        {"envelope_attack", "Envelope attack time", "Envelope", static_cast<double>(0.001f)},
        {"envelope_release", "Envelope release time", "Envelope", static_cast<double>(0.1f)},
        {"envelope_threshold", "Envelope threshold", "Envelope", static_cast<double>(-70.6f)},
        {"envelope_filter_frequency", "Envelope filter frequency", "Envelope", 1000},
        {"envelope_filter_width", "Envelope filter width", "Envelope", 8},
        {"noise_frequency", "Noise frequency", "Noise", 1},
        {"noise_smoothing", "Noise smoothing", "Noise", static_cast<double>(0.05f)},
        {"compressor_amount", "Compressor amount", "Output", 0.25},
        {"compressor_highpass", "Compressor sidechain HP filter", "Output", 1},
        {"output_gain", "Output gain", "Output", 0},
        {"lfo_morph_1", "LFO 1 morph", "LFO 1", 0},
        {"lfo_smooth_1", "LFO 1 smooth", "LFO 1", 0},
        {"lfo_frequency_1", "LFO 1 frequency", "LFO 1", 1},
        {"lfo1ratemode", "LFO 1 rate mode", "LFO 1", 0},
        {"lfo1waveform", "LFO 1 waveform", "LFO 1", 1},
        {"lfo_morph_2", "LFO 2 morph", "LFO 2", 0},
        {"lfo_smooth_2", "LFO 2 smooth", "LFO 2", 0},
        {"lfo_frequency_2", "LFO 2 frequency", "LFO 2", 1},
        {"lfo2ratemode", "LFO 2 rate mode", "LFO 2", 0},
        {"lfo2waveform", "LFO 2 waveform", "LFO 2", 1},
        {"routing", "Routing", "Input", 0},
        {"noise_rate_mode", "Noise rate mode", "Noise", 0},
        {"noise_type", "Noise type", "Noise", 0},
        {"feedback_mode", "Feedback mode", "Feedback", 0}};
    rows.insert(rows.end(), rest.begin(), rest.end());
    return rows;
}

TEST_F(grull_device, has_its_parameters_in_order_with_their_texts_and_defaults)
{
    t_object *device = object_of(box("kel.device.grull~"));
    ASSERT_NE(device, nullptr);
    const auto rows = expected_rows();
    // This checks the table above, so that a row lost from it cannot pass unnoticed.
    ASSERT_EQ(rows.size(), 78u);
    for (const row &r : rows) {
        t_object *a = static_cast<t_object *>(object_attr_get(device, gensym(r.name.c_str())));
        // A missing parameter ends the test here, since the label and the category are read from
        // this attribute next.
        ASSERT_NE(a, nullptr) << r.name;
        EXPECT_STREQ(object_attr_getsym(a, gensym("label"))->s_name, r.title.c_str()) << r.name;
        t_symbol *category = object_attr_getsym(a, gensym("category"));
        // A parameter without a category gives a null symbol, which counts as the empty text; the
        // mix is the one row that expects it.
        EXPECT_STREQ(category ? category->s_name : "", r.category.c_str()) << r.name;
        EXPECT_EQ(object_attr_getfloat(device, gensym(r.name.c_str())), r.value) << r.name;
    }
    EXPECT_EQ(inlet_count(device), 2) << "no parameter has an inlet";
    EXPECT_EQ(assist(device, 1, 0), "left channel");
    EXPECT_EQ(assist(device, 1, 1), "right channel");
    EXPECT_EQ(assist(device, 2, 0), "left channel");
    EXPECT_EQ(assist(device, 2, 1), "right channel");
    for (const char *m : {"mod", "reset", "setup"})
        EXPECT_NE(object_getmethod(device, gensym(m)), nullptr) << m;
    const std::string page = zov_test::read_file(*folder / "docs/kel.device.grull~.zovref.xml");
    // The texts are searched for letter by letter in the reference page, spacing included, so a
    // change of wording there has to be made here as well.
    for (const char *text : {"<description>A three-stage saturation effect with flexible modulation.</description>",
                             "Stage 2filter type", "Boost or attenuate a specific frequency range for the stage3 peak filter.",
                             "Enable/disable shaper 2.", "Shaper 3 level in dB.", "Filter 1 cutoff frequency (Hz).",
                             "Sets the LFO 2 frequency in Hz.", "Sets the amount of main bus compression.",
                             "Set a modulation source, target, and amount."})
        EXPECT_NE(page.find(text), std::string::npos) << text;
}

TEST_F(grull_device, limits_numbers_and_ignores_enumerated_values_outside_their_lists)
{
    t_object *device = object_of(box("kel.device.grull~"));
    // Plain numbers are pulled to the nearest limit, so 30 dB becomes 24. An enumerated value
    // outside its list changes nothing. The rows share one device and lean on their order: filter
    // type 8 reads back as 6 only because the row before has set 6.
    const struct {
        const char *name;
        double value, expected;
    } rows[] = {{"input_gain", 30, 24},           {"output_gain", -60, -48},      {"filter_type_2", 6, 6},
                {"filter_type_2", 8, 6},          {"shaper_type_3", 11, 11},      {"shaper_type_3", 12, 11},
                {"routing", 6, 0},                {"routing", 5, 5},              {"lfo1ratemode", 1, 0},
                {"feedback_mode", -1, 0},         {"noise_type", 4, 0},           {"lfo2waveform", 4, 4},
                {"feedback_delay", 0.9, 0.5},     {"envelope_threshold", 3, 0},   {"filter_frequency_1", 5, 20}};
    for (const auto &r : rows) {
        object_attr_setfloat(device, gensym(r.name), r.value);
        EXPECT_NEAR(object_attr_getfloat(device, gensym(r.name)), r.expected, 1e-9) << r.name << " " << r.value;
    }
    // Enumerated parameters also take the text of an entry and read back as its index. A text that
    // is not in the list, such as the one for the rate mode below, leaves the value as it was.
    object_attr_setsym(device, gensym("noise_type"), gensym("Sample and hold"));
    EXPECT_EQ(object_attr_getlong(device, gensym("noise_type")), 2);
    object_attr_setsym(device, gensym("lfo1ratemode"), gensym("Synced"));
    EXPECT_EQ(object_attr_getlong(device, gensym("lfo1ratemode")), 0);
    object_attr_setsym(device, gensym("routing"), gensym("Mid-Side"));
    EXPECT_EQ(object_attr_getlong(device, gensym("routing")), 4);
}

TEST_F(grull_device, mod_reports_the_first_failing_check_as_an_error_of_the_object)
{
    t_object *device = object_of(box("kel.device.grull~"));
    // Names are matched with their case, so LFO1 is no source while lfo1 is. Arguments after the
    // third are ignored. An amount beyond the range is no error: 2.5 is accepted, and the sound
    // test shows that such a value is limited.
    const struct {
        std::vector<t_atom> args;
        const char *error; // nullptr: accepted
    } rows[] = {
        {{sym("lfo2"), sym("output")},
         "Three arguments are required: modulation source, modulation target, and an amount [-1.0, 1.0]."},
        {{}, "Three arguments are required: modulation source, modulation target, and an amount [-1.0, 1.0]."},
        {{whole(3), sym("input"), real(0.5)}, "Source must be a symbol"},
        {{sym("LFO1"), sym("stage1_amount"), real(0.5)}, "Invalid source"},
        {{sym("env"), whole(3), real(0.5)}, "Target must be a symbol"},
        {{sym("lfo1"), sym("stage1"), real(0.5)}, "Invalid target"},
        {{sym("lfo1"), sym("stage1_amount"), whole(1)}, "Amount must be a float."},
        {{sym("lfo1"), sym("stage1_amount"), sym("x")}, "Amount must be a float."},
        {{sym("lfo1"), sym("stage1_amount"), real(1.0)}, nullptr},
        {{sym("lfo2"), sym("output"), real(0.2), sym("extra"), sym("words")}, nullptr},
        {{sym("noise"), sym("drywet"), real(2.5)}, nullptr},
    };
    for (const auto &r : rows) {
        // A new capture for each row, so that a message from one row is not counted in the next.
        zov_test::console_capture console;
        mod(device, r.args);
        const auto got = console.rows();
        if (!r.error) {
            EXPECT_TRUE(got.empty()) << (got.empty() ? "" : got[0].text);
            continue;
        }
        // Exactly one message is allowed, as the checks have to stop at the first that fails.
        ASSERT_EQ(got.size(), 1u) << r.error;
        EXPECT_EQ(got[0].text, r.error);
        EXPECT_EQ(got[0].kind, 1) << "an error";
    }
}

// The device's values handed to a bare block, as the device hands them.
void apply_device_defaults(Grull &g)
{
    using namespace kelmara::blocks::grull;
    // Turns decibels into a gain as a power of two: the factor is log2(10) / 20, so 20 dB gives 2
    // to the 3.32, which is 10. The library's approximate exponential is used because the exact
    // one would give slightly other gains, and the sound is compared with the device's.
    const auto db = [](double x) { return kelmara::dsp::fastExp2(static_cast<float>(x) * 0.1660964f); };
    g.setDryWet(1.0f);
    g.setInputGain(db(0));
    g.setToneAmount(0.0f);
    g.setToneFrequency(180.0f);
    g.setToneColorCompensation(true);
    g.setBlend(0.5f);
    // The index selects the crossover, 0 the low and 1 the high one. Leaving out the second call
    // would keep the bare block's 1200 Hz.
    g.setCrossoverFrequency(200.0f, 0);
    g.setCrossoverFrequency(2000.0f, 1);
    // All three stages are set, the disabled ones too, as a bare block starts with every stage,
    // shaper and filter on.
    for (int i = 0; i < 3; ++i) {
        g.setStageEnabled(i == 0, i);
        g.setShaperEnabled(i == 0, i);
        g.setShaperType(ShaperType::SoftSine, i);
        g.setShaperAmount(0.0f, i);
        g.setShaperBias(0.0f, i);
        g.setShaperTrim(db(0), i);
        g.setFilterEnabled(i == 0, i);
        g.setFilterType(FilterType::Lowpass, i);
        g.setFilterPre(false, i);
        g.setFilterFrequency(16000.0f, i);
        g.setFilterResonance(0.1f, i);
        g.setFilterMorph(0.0f, i);
        g.setFilterPeakGain(db(0), i);
    }
    g.setFeedbackDelayTime(1.0f / 55.0f);
    g.setFeedbackAmount(0.0f);
    g.setFeedbackInvert(false);
    g.setFeedbackFrequency(1000.0f);
    g.setFeedbackBandwidth(8.0f);
    g.setFeedbackGateEnabled(true);
    g.setEnvelopeGain(db(0));
    g.setEnvelopeAttackTime(0.001f);
    g.setEnvelopeReleaseTime(0.1f);
    g.setEnvelopeThreshold(db(-70.6f));
    g.setEnvelopeFilterFrequency(1000.0f);
    g.setEnvelopeFilterWidth(8.0f);
    g.setNoiseFrequency(1.0f);
    g.setNoiseSmoothingAmount(0.05f);
    g.setCompressorAmount(0.25f);
    g.setCompressorHighpassEnabled(true);
    g.setOutputGain(db(0));
    g.setLfo1Morph(0.0f);
    g.setLfo1SmoothingAmount(0.0f);
    g.setLfo1Frequency(1.0f);
    g.setLfo1Waveform(LfoWaveform::Triangle);
    g.setLfo2Morph(0.0f);
    g.setLfo2SmoothingAmount(0.0f);
    g.setLfo2Frequency(1.0f);
    g.setLfo2Waveform(LfoWaveform::Triangle);
    g.setRouting(Routing::Single);
    g.setNoiseType(NoiseType::Simplex);
}

// Adapts the block's stereo tick to the plain pair of floats that the comparison works with.
std::pair<float, float> grull_tick(Grull &g, float l, float r)
{
    const auto y = g.tick(Grull::Pair(l, r));
    return {y.left, y.right};
}

TEST_F(grull_device, sounds_like_its_block_with_its_values_and_a_rate_change_clears_the_amounts)
{
    zovaudio_stop();
    open(44100.0, 64);
    t_object *b = wired("kel.device.grull~");
    t_object *device = object_of(b);
    // These values are repeated in the configured function below. A change to one has to be made
    // in the other, or the rendered sound and the reference drift apart.
    object_attr_setfloat(device, gensym("shaper_amount_1"), 0.6);
    object_attr_setsym(device, gensym("shaper_type_1"), gensym("Tube preamp"));
    object_attr_setfloat(device, gensym("filter_frequency_1"), 3000.0);
    object_attr_setfloat(device, gensym("tone_amount"), 0.4);
    object_attr_setfloat(device, gensym("lfo_frequency_1"), 7.0);
    mod(device, {sym("lfo1"), sym("stage1_frequency"), real(0.3)});
    // Far outside the range on purpose: the reference block gets -1, so the outputs agree only if
    // the device limits the amount.
    mod(device, {sym("noise"), sym("drywet"), real(-7.0)});
    zovaudio_start();
    // The length fits the rendering, 20 vectors of 64 samples being 1280. The channels get
    // different signals, so a swap would be noticed.
    const std::vector<std::vector<double>> in{test_signal(1280, 0.7, 0.05), test_signal(1280, 0.3, 0.021)};
    const auto out = render(20, in);
    const auto configured = [](Grull &g) {
        apply_device_defaults(g);
        g.setShaperType(kelmara::blocks::grull::ShaperType::TubePreamp, 0);
        g.setShaperAmount(0.6f, 0);
        g.setFilterFrequency(3000.0f, 0);
        g.setToneAmount(0.4f);
        g.setLfo1Frequency(7.0f);
    };
    {
        // The reference must be a new block that has not ticked yet. Its LFOs, noise and filters
        // then start from the same point as the device's, which a comparison sample by sample
        // depends on.
        auto g = std::make_unique<Grull>(44100.0f);
        configured(*g);
        // The amounts come after the values, as in the device: each setter stores the base that
        // the modulation then moves, 3000 Hz for target 7.
        g->setModulationAmount(7, ModulationSources::Lfo1, 0.3f);
        g->setModulationAmount(35, ModulationSources::Noise, -1.0f);
        expect_block_output(*g, grull_tick, in, out, "grull with modulation");
    }
    // A new rate builds a new block: the values stay, the amounts are gone.
    zovaudio_stop();
    open(48000.0, 64);
    zovaudio_start();
    const auto again = render(20, in);
    // Set up like the first reference but without any amounts. If the device carried its
    // modulation over to the new rate, the filter sweep and the moving mix would make the outputs
    // differ.
    auto g = std::make_unique<Grull>(48000.0f);
    configured(*g);
    expect_block_output(*g, grull_tick, in, again, "grull after the rate change");
    object_free(b);
}

} // namespace
