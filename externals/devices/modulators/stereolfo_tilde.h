// The stereo LFO object: left and right signals in ten shapes with warp,
// a stereo phase offset or a spinning right channel. On the framework's
// vector operator; settings reach the block at the start of a vector.
#pragma once

#include "min.h"

#include "kel/queue.h"
#include "kel/refpage.h"

#include "externals/devices/modulators/modulator_settings.h"
#include "externals/dsp/modulation/stereo_lfo.h"

#include "zov/audio.h"

#include <cstdint>
#include <memory>

using Lfo = kelmara::blocks::StereoLfo<double>;
using namespace orv::min;

namespace {
// A named array, because refpage_setup takes it as a template argument and a string literal can't
// be one.
constexpr char k_refpage[] = "kel.dsp.stereolfo~";
}

// Attribute setters and the reset message don't touch the block themselves but queue small
// functions that do. Members are initialised in the order they are declared, so that order
// matters: the rate comes before the block built from it, and block and queue before the
// attributes whose setters use them.
class stereolfo_tilde : public orv::min::object<stereolfo_tilde, threadsafe::no>, public vector_operator<> {
public:
    static constexpr const char *class_description = "A stereo low-frequency oscillator.";
    static constexpr const char *class_tags = "utility";

    // The number of an entry goes to setShape, and the name list of the waveform attribute follows
    // the same order, so an entry added in one place has to be added in the other.
    enum class waveform_mode {
        sine, triangle, analog_triangle, triangle_8_step, triangle_16_step, saw_up, saw_down, square, random,
        random_sample_and_hold
    };

    explicit stereolfo_tilde(const atoms & = {}) {}

    // The settings and resets made since the last vector, in their order.
    void operator()(audio_bundle, audio_bundle output) override
    {
        m_queue.flush();
        // Either output can be missing, so each pointer is tested on its own; the block still
        // ticks once per frame, which keeps the phase running.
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
    // A double attribute's setter: the value, clamped, queued for the block.
    template <void (Lfo::*Set)(double) noexcept> function to_block()
    {
        return [this](const atoms &args, int) {
            // The queued function looks up m_block when it runs, not when it is made, so a change
            // still waiting when dspsetup swaps the block lands on the new one. An empty list
            // queues nothing.
            if (!args.empty())
                m_queue.enqueue<double>(orv::kel::setter<double>([this](double v) { (m_block.get()->*Set)(v); }),
                                        atom_getfloat(&args[0]));
            return args;
        };
    }
    void queue_shape(long index)
    {
        m_queue.enqueue<int32_t>(orv::kel::setter<int32_t>([this](int32_t i) { m_block->setShape(i); }),
                                 static_cast<int32_t>(index));
    }

    // The system's rate serves until the object is given its own; dspsetup builds a new block if
    // the two differ.
    float m_block_rate = static_cast<float>(sys_getsr());
    std::unique_ptr<Lfo> m_block = std::make_unique<Lfo>(m_block_rate);
    // Main, scheduler and audio threads may all set: the queue's producers
    // take turns; the audio thread drains it at the start of each vector.
    orv::kel::queue m_queue;
    long m_shape = 0; // the shape last handed over, unclamped

public:
    // The attributes come before the inlets bound to them.
    attribute<waveform_mode, threadsafe::undefined> waveform{
        this, "waveform", waveform_mode::sine,
        enum_names{"Sine", "Triangle", "Analog triangle", "Triangle 8-step", "Triangle 16-step", "Saw up", "Saw down",
                   "Square", "Random", "Random sample-and-hold"},
        title{"Waveform"}, description{"Sets the shape of the LFO."}, setter{[this](const atoms &args, int) {
            m_shape = orv::kel::enum_index(args, waveform.enum_map(), m_shape);
            queue_shape(m_shape);
            // The number is returned in place of the given atoms, so a shape chosen by name is
            // kept as its index.
            return atoms{make_atom(static_cast<t_atom_long>(m_shape))};
        }}};
    attribute<double, threadsafe::yes, limit::clamp> frequency{
        this, "frequency", 0.0, range{0.0, 20500.0}, title{"Frequency"},
        description{"Sets the frequency of the LFO (in Hz)."}, setter{to_block<&Lfo::setFrequency>()}};
    attribute<double, threadsafe::yes, limit::clamp> phase{
        this, "phase", 0.0, range{0.0, 1.0}, title{"Phase"}, description{"Sets the normalized phase."},
        setter{to_block<&Lfo::setPhase>()}};
    attribute<double, threadsafe::yes, limit::clamp> stereophase{
        this, "stereophase", 0.0, range{0.0, 360.0}, title{"Stereo phase offset"},
        description{"Sets the phase offset for the right channel LFO (in degrees)."},
        setter{to_block<&Lfo::setStereoPhase>()}};
    attribute<double, threadsafe::yes, limit::clamp> duty{
        this, "duty", 0.0, range{-1.0, 1.0}, title{"Duty cycle"},
        description{"Sets the warping of the LFO waveform. Values between -1 and 0 stretch the start of the waveform "
                    "and compress the end. Values between 0 and 1 compress the start and compress the end."},
        setter{to_block<&Lfo::setWarp>()}};
    attribute<bool, threadsafe::undefined> enablespin{
        this, "enablespin", false, title{"Enable spin"},
        description{"When spin is on, stereo phase offset is disabled. Spin allows changing the relative frequencies "
                    "of the left and right channels by a given spin factor."},
        setter{[this](const atoms &args, int) {
            if (!args.empty())
                m_queue.enqueue<bool>(orv::kel::setter<bool>([this](bool on) { m_block->setSpinEnabled(on); }),
                                      atom_getlong(&args[0]) != 0);
            return args;
        }}};
    // The system's own text, without a blank after "left.".
    attribute<double, threadsafe::yes, limit::clamp> spin{
        this, "spin", 0.0, range{0.0, 20500.0}, title{"Spin"},
        description{"Sets the factor by which the right channel LFO will be faster than the left.For example, if spin "
                    "is 0.5, the right frequency is 1.5 * left frequency."},
        setter{to_block<&Lfo::setSpin>()}};

    inlet<> m_frequency_inlet{this, "(number) frequency", frequency, ""};
    inlet<> m_phase_inlet{this, "(number) phase", phase, ""};
    outlet<> m_left{this, "(signal) L output", "signal"};
    outlet<> m_right{this, "(signal) R output", "signal"};

    // Assigning to the attribute, not the block, sends the argument through the same clamp and
    // queue as a later change.
    argument<double> m_frequency_argument{this, "frequency", description{"(optional) Frequency in Hz."}, false,
                                          [this](const atom &a) { frequency = atoms{make_atom(atom_getfloat(&a))}; }};
    argument<double> m_phase_argument{this, "phase", description{"(optional) Normalized phase offset."}, false,
                                      [this](const atom &a) { phase = atoms{make_atom(atom_getfloat(&a))}; }};

    message<> m_number{this, "number", description{"Set value of an attribute."}, [this](const atoms &args, int inlet) {
                           // The first inlet sets the frequency and the second the phase; a number
                           // at another inlet does nothing.
                           if (inlet == 0)
                               frequency = args;
                           else if (inlet == 1)
                               phase = args;
                           return atoms{};
                       }};
    // Taken by the audio thread at the start of the next vector, in turn
    // with the settings.
    message<> m_reset_message{this, "reset", description{"Reset the LFO phase."}, [this](const atoms &, int) {
                                  // The queue carries a value with each function; a reset needs
                                  // none, so the function ignores it.
                                  const orv::kel::setter<bool> reset([this](bool) { m_block->reset(); });
                                  m_queue.enqueue<bool>(reset, true);
                                  return atoms{};
                              }};
    // A new rate builds a new block with every setting applied again, then
    // reset; no perform runs meanwhile.
    message<> m_dspsetup{this, "dspsetup", [this](const atoms &, int) {
                             // At an unchanged rate the block stays, with its phase and state. The
                             // kept rate is widened back to double, which is exact for whole rates
                             // such as 44100 or 48000.
                             if (samplerate() == static_cast<double>(m_block_rate))
                                 return atoms{};
                             m_block_rate = static_cast<float>(samplerate());
                             // The old block is freed here together with its state, and the new
                             // one knows nothing but the rate, so the settings have to be given
                             // again.
                             m_block = std::make_unique<Lfo>(m_block_rate);
                             attribute_base *order[] = {&frequency, &phase, &stereophase, &waveform,
                                                        &duty,      &enablespin, &spin};
                             // Setting an attribute to its own value runs its setter again, which
                             // queues the value for the new block.
                             for (attribute_base *a : order)
                                 a->set(a->get_atoms(), false);
                             // Changes still waiting from before come first in the queue, so the
                             // present attribute values have the last word. Flushing here puts
                             // them in place before the reset, rather than at the next vector.
                             m_queue.flush();
                             m_block->reset();
                             return atoms{};
                         }};
    message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_refpage>()};
};
