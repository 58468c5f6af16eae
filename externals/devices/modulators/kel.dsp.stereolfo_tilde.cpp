// The stereo LFO object: left and right signals in ten shapes with warp,
// a stereo phase offset or a spinning right channel. On the framework's
// vector operator; settings reach the block at the start of a vector.
#include "min.h"

#include "kel/refpage.h"

#include "externals/devices/modulators/modulator_settings.h"
#include "externals/dsp/modulation/stereo_lfo.h"

#include "zov/audio.h"

#include <atomic>
#include <memory>

using Lfo = kelmara::blocks::StereoLfo<double>;
using namespace orv::min;

namespace {
constexpr char k_refpage[] = "kel.dsp.stereolfo~";
}

class stereolfo_tilde : public orv::min::object<stereolfo_tilde, threadsafe::no>, public vector_operator<> {
public:
    static constexpr const char *class_description = "A stereo low-frequency oscillator.";
    static constexpr const char *class_tags = "utility";

    enum class waveform_mode {
        sine, triangle, analog_triangle, triangle_8_step, triangle_16_step, saw_up, saw_down, square, random,
        random_sample_and_hold
    };

    explicit stereolfo_tilde(const atoms & = {}) {}

    // A "reset" first, then the settings made since the last vector.
    void operator()(audio_bundle, audio_bundle output) override
    {
        if (m_reset.load(std::memory_order_relaxed) && m_reset.exchange(false, std::memory_order_acquire))
            m_block->reset();
        m_settings.take([this](std::size_t i, double v) { apply(*m_block, i, v); });
        double *left = output.channel_count > 0 ? output.channel(0) : nullptr;
        double *right = output.channel_count > 1 ? output.channel(1) : nullptr;
        for (long i = 0; i < output.frame_count; ++i) {
            const auto v = m_block->tick();
            if (left)
                left[i] = v.left;
            if (right)
                right[i] = v.right;
        }
    }

private:
    // The settings in the order they are applied again at a new rate.
    enum setting : std::size_t { s_frequency, s_phase, s_stereophase, s_waveform, s_duty, s_enablespin, s_spin, setting_count };

    static void apply(Lfo &b, std::size_t i, double v)
    {
        switch (i) {
        case s_frequency:
            b.setFrequency(v);
            break;
        case s_phase:
            b.setPhase(v);
            break;
        case s_stereophase:
            b.setStereoPhase(v);
            break;
        case s_waveform:
            b.setShape(static_cast<long>(v));
            break;
        case s_duty:
            b.setWarp(v);
            break;
        case s_enablespin:
            b.setSpinEnabled(v != 0.0);
            break;
        case s_spin:
            b.setSpin(v);
            break;
        }
    }

    function to_block(setting i)
    {
        return [this, i](const atoms &args, int) {
            if (!args.empty())
                m_settings.store(i, atom_getfloat(&args[0]));
            return args;
        };
    }

    float m_block_rate = static_cast<float>(sys_getsr());
    std::unique_ptr<Lfo> m_block = std::make_unique<Lfo>(m_block_rate);
    orv::kel::setting_latch<setting_count> m_settings;
    std::atomic<bool> m_reset{false};
    long m_shape = 0; // the shape last handed over, unclamped

public:
    // The attributes come before the inlets bound to them.
    attribute<waveform_mode, threadsafe::undefined> waveform{
        this, "waveform", waveform_mode::sine,
        enum_names{"Sine", "Triangle", "Analog triangle", "Triangle 8-step", "Triangle 16-step", "Saw up", "Saw down",
                   "Square", "Random", "Random sample-and-hold"},
        title{"Waveform"}, description{"Sets the shape of the LFO."}, setter{[this](const atoms &args, int) {
            m_shape = orv::kel::enum_index(args, waveform.enum_map(), m_shape);
            m_settings.store(s_waveform, static_cast<double>(m_shape));
            return atoms{make_atom(static_cast<t_atom_long>(m_shape))};
        }}};
    attribute<double, threadsafe::yes, limit::clamp> frequency{
        this, "frequency", 0.0, range{0.0, 20500.0}, title{"Frequency"},
        description{"Sets the frequency of the LFO (in Hz)."}, setter{to_block(s_frequency)}};
    attribute<double, threadsafe::yes, limit::clamp> phase{
        this, "phase", 0.0, range{0.0, 1.0}, title{"Phase"}, description{"Sets the normalized phase."},
        setter{to_block(s_phase)}};
    attribute<double, threadsafe::yes, limit::clamp> stereophase{
        this, "stereophase", 0.0, range{0.0, 360.0}, title{"Stereo phase offset"},
        description{"Sets the phase offset for the right channel LFO (in degrees)."}, setter{to_block(s_stereophase)}};
    attribute<double, threadsafe::yes, limit::clamp> duty{
        this, "duty", 0.0, range{-1.0, 1.0}, title{"Duty cycle"},
        description{"Sets the warping of the LFO waveform. Values between -1 and 0 stretch the start of the waveform "
                    "and compress the end. Values between 0 and 1 compress the start and compress the end."},
        setter{to_block(s_duty)}};
    attribute<bool, threadsafe::undefined> enablespin{
        this, "enablespin", false, title{"Enable spin"},
        description{"When spin is on, stereo phase offset is disabled. Spin allows changing the relative frequencies "
                    "of the left and right channels by a given spin factor."},
        setter{[this](const atoms &args, int) {
            if (!args.empty())
                m_settings.store(s_enablespin, atom_getlong(&args[0]) != 0 ? 1.0 : 0.0);
            return args;
        }}};
    // The system's own text, without a blank after "left.".
    attribute<double, threadsafe::yes, limit::clamp> spin{
        this, "spin", 0.0, range{0.0, 20500.0}, title{"Spin"},
        description{"Sets the factor by which the right channel LFO will be faster than the left.For example, if spin "
                    "is 0.5, the right frequency is 1.5 * left frequency."},
        setter{to_block(s_spin)}};

    inlet<> m_frequency_inlet{this, "(number) frequency", frequency, ""};
    inlet<> m_phase_inlet{this, "(number) phase", phase, ""};
    outlet<> m_left{this, "(signal) L output", "signal"};
    outlet<> m_right{this, "(signal) R output", "signal"};

    argument<double> m_frequency_argument{this, "frequency", description{"(optional) Frequency in Hz."}, false,
                                          [this](const atom &a) { frequency = atoms{make_atom(atom_getfloat(&a))}; }};
    argument<double> m_phase_argument{this, "phase", description{"(optional) Normalized phase offset."}, false,
                                      [this](const atom &a) { phase = atoms{make_atom(atom_getfloat(&a))}; }};

    message<> m_number{this, "number", description{"Set value of an attribute."}, [this](const atoms &args, int inlet) {
                           if (inlet == 0)
                               frequency = args;
                           else if (inlet == 1)
                               phase = args;
                           return atoms{};
                       }};
    // Taken by the audio thread at the start of the next vector.
    message<> m_reset_message{this, "reset", description{"Reset the LFO phase."}, [this](const atoms &, int) {
                                  m_reset.store(true, std::memory_order_release);
                                  return atoms{};
                              }};
    // A new rate builds a new block with every setting applied again, then
    // reset; no perform runs meanwhile.
    message<> m_dspsetup{this, "dspsetup", [this](const atoms &, int) {
                             if (samplerate() == static_cast<double>(m_block_rate))
                                 return atoms{};
                             m_block_rate = static_cast<float>(samplerate());
                             m_block = std::make_unique<Lfo>(m_block_rate);
                             attribute_base *order[] = {&frequency, &phase, &stereophase, &waveform,
                                                        &duty,      &enablespin, &spin};
                             for (attribute_base *a : order)
                                 a->set(a->get_atoms(), false);
                             m_settings.take([this](std::size_t i, double v) { apply(*m_block, i, v); });
                             m_block->reset();
                             m_reset.store(false, std::memory_order_relaxed);
                             return atoms{};
                         }};
    message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_refpage>()};
};

MIN_EXTERNAL(stereolfo_tilde);
