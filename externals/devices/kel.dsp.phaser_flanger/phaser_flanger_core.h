// The parameter table the phaser, flanger and doubler objects share over
// the phaser-flanger block: the modulation, the feedback and the warmth
// for all three, the notch parameters for the phaser and the delay time
// for the other two. Each new block is put in the object's mode before the
// parameters reach it, so the delay time finds the mode in place.
#pragma once

#include "kel.h"

#include "externals/dsp/blocks/phaser/phaser.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace orv::kel {

// Mode is a compile-time constant, so each object is built with just its own branch of the table.
// The callbacks given to the owner capture this, so an instance must stay at one address for as
// long as the owner can call them.
template <typename Object, typename Block, kelmara::blocks::phaser::PhaserFlangerMode Mode, int Inputs, int Outputs>
class phaser_flanger_core {
public:
    using mode_type = kelmara::blocks::phaser::PhaserFlangerMode;

    // The order is a contract: the value is cast straight to StereoLfoWaveform, and the names in
    // m_waveforms are listed in the same order. An entry added or moved here has to be matched in
    // both, and in the bound the setter checks.
    enum class waveform {
        sine,
        triangle,
        analog_triangle,
        triangle_8_step,
        triangle_16_step,
        saw_up,
        saw_down,
        square,
        random,
        random_sample_and_hold
    };
    // The setter tests for 1, so spin has to stay second, and the names in m_stereo_modes follow
    // the same order.
    enum class lfo_stereo_mode { phase, spin };

    explicit phaser_flanger_core(Object &owner)
        : m_waveforms{"Sine",     "Triangle", "Analog triangle", "Triangle 8-step", "Triangle 16-step",
                      "Saw up",   "Saw down", "Square",          "Random",          "Random sample-and-hold"},
          m_stereo_modes{"phase", "spin"}, m_owner(owner)
    {
        // The name lists, the owner reference and the two LFO rates are initialised before this
        // body runs, which declare() relies on when it passes the names and builds its callbacks.
        declare();
        m_owner.set_block_hook([this](double, int) { m_owner.block().setMode(Mode); });
    }

private:
    // Asked of the owner at each use and not cached, because the owner can put a new block in
    // place and a stored reference would then point at the old one.
    Block &block() noexcept { return m_owner.block(); }

    // A smoothed parameter whose setter takes the value in single precision.
    template <typename Set> void add_float(info i, double d, range r, Set set, bool inlet = false)
    {
        // The member pointer is captured by value because the callback can outlive this call,
        // while set is only a local parameter.
        auto fn = [this, set](double v) { (block().*set)(static_cast<float>(v)); };
        if (inlet)
            m_owner.add_inlet_attribute(std::move(i), d, r, fn);
        else
            m_owner.add_attribute(std::move(i), d, r, fn);
    }

    void declare()
    {
        // Both rates, so LFO 2 follows LFO 1 until lfo_2_freq is set again.
        m_owner.add_attribute(info{"mod_freq", "Modulation frequency", "Sets the rate of LFO modulation in Hz."}, 0.2,
                              {0.001, 5.0}, [this](double v) {
                                  // The block takes both rates in one call, so both are remembered
                                  // here. Setting mod_freq to 1.0 and then lfo_2_freq to 3.0 sends
                                  // {1, 3}; setting mod_freq to 2.0 after that sends {2, 2}, and
                                  // the separate second rate is lost.
                                  m_lfo1_rate = m_lfo2_rate = static_cast<float>(v);
                                  block().setModulationFrequencies({m_lfo1_rate, m_lfo2_rate});
                              });
        // The final true makes this an inlet attribute; entries that leave it out become plain
        // attributes.
        add_float(info{"mod", "Modulation amount", "Sets the amount of LFO modulation applied to incoming signals."}, 1.0,
                  {0.0, 1.0}, &Block::setModulationLfoAmount, true);
        add_float(info{"feedback", "Feedback", "Sets the amount of feedback from the output to the input."}, 0.0,
                  {0.0, 1.0}, &Block::setFeedback, true);
        // The test is resolved at compile time and the branch not taken is not instantiated, so a
        // given object declares either the notch parameters or the delay time.
        if constexpr (Mode == mode_type::phaser) {
            add_float(info{"center", "Center frequency", "Sets the phaser's notches' center frequency in Hz."}, 1000.0,
                      {70.0, 18500.0}, &Block::setCenterFrequency, true);
            add_float(info{"spread", "Spread", "Sets the spacing between the notches in the frequency spectrum."}, 0.5,
                      {0.0, 1.0}, &Block::setSpread, true);
            // As the spread: whichever of the two was set last decides the Q.
            add_float(info{"blend", "Modulation blend", "Sets the amount of blend between center frequency and spread."},
                      0.5, {0.0, 1.0}, &Block::setSpread, true);
            // The int32_t default keeps this an integer parameter. The lower bound of 1 matters
            // because the cast to an unsigned type would turn a negative count into a huge one.
            m_owner.add_attribute(info{"notches", "Notches", "Sets the number of notches created in the frequency spectrum."},
                                  int32_t{4}, {1, 42},
                                  [this](int32_t n) { block().setAllpassNumber(static_cast<std::uint64_t>(n)); });
        } else {
            // Whatever is not a phaser lands here, so this flag alone separates the flanger from
            // the doubler. Their ranges meet at 20 ms: 0.1 to 20 for the one, 20 to 150 for the
            // other.
            constexpr bool flanger = Mode == mode_type::flanger;
            m_owner.add_inlet_attribute(info{"time", "Delay time", "Sets the delay line time (in milliseconds)."},
                                        flanger ? 2.5 : 80.0, flanger ? range{0.1, 20.0} : range{20.0, 150.0},
                                        [this](double ms) {
                                            // The parameter is in milliseconds and the block's
                                            // setters are given seconds: the default 2.5 becomes
                                            // 0.0025 and 80 becomes 0.08. The product is formed in
                                            // double and narrowed once.
                                            const float seconds = static_cast<float>(ms * 0.001);
                                            if constexpr (flanger)
                                                block().setFlangerDelayTime(seconds);
                                            else
                                                block().setDoublerDelayTime(seconds);
                                        });
        }
        m_owner.add_attribute(info{"invert", "Invert feedback", "Inverts the polarity of the feedback signal."}, false,
                              [this](bool on) { block().invertWetSignal(on); });
        add_float(info{"duty", "Duty cycle", "Sets the duty cycle of the LFO waveform."}, 0.0, {0.0, 1.0},
                  &Block::setModulationDutyCycle);
        // The angle is handed over in degrees, with no conversion to radians or to a fraction of a
        // cycle.
        add_float(info{"stereo_phase", "LFO stereo phase",
                       "Sets the amount of offset between the waveforms for the left and right channel. At 180 "
                       "degrees, the LFOs will be perfectly out of phase."},
                  180.0, {0.0, 360.0}, &Block::setModulationPhaseOffset);
        add_float(info{"spin", "LFO spin", "Spin detunes the two LFO speeds relative to each other."}, 0.0, {0.0, 1.0},
                  &Block::setModulationSpinAmount);
        m_owner.add_attribute(info{"envelope", "Envelope follower", "Enable/disable the envelope follower."}, true,
                              [this](bool on) { block().setModulationEnvelope(on); });
        add_float(info{"env_amount", "Envelope amount", "Sets the intensity of the envelope follower."}, 0.0, {-1.0, 1.0},
                  &Block::setModulationEnvelopeAmount);
        // Unlike the delay time, the envelope times are handed on without scaling, so 0.006 here
        // reaches the block as 0.006.
        add_float(info{"env_attack", "Envelope attack",
                       "Sets how quickly the envelope follower responds to rising input levels."},
                  0.006, {0.0001, 0.03}, &Block::setModulationEnvelopeAttack);
        add_float(info{"env_release", "Envelope release",
                       "Sets how quickly the envelope follower responds to falling input levels."},
                  0.2, {0.0001, 0.4}, &Block::setModulationEnvelopeRelease);
        m_owner.add_attribute(info{"lfo_2_freq", "Modulation frequency 2",
                                   "Sets the rate of the second LFO's modulation in Hz."},
                              0.2, {0.001, 5.0}, [this](double v) {
                                  // Changes the second rate alone and resends the first from
                                  // memory: with mod_freq at 0.2, a value of 1.5 sends {0.2, 1.5}.
                                  m_lfo2_rate = static_cast<float>(v);
                                  block().setModulationFrequencies({m_lfo1_rate, m_lfo2_rate});
                              });
        add_float(info{"lfo_blend", "LFO 2 blend", "Sets the amount of the second LFO that is mixed with the first LFO."},
                  0.0, {0.0, 1.0}, &Block::setModulationLfoBlend);
        add_float(info{"bass_freq", "Safe bass frequency",
                       "Reduces the effect's strength on signal components below the specified frequency."},
                  100.0, {5.0, 3000.0}, &Block::setSafeBassFrequency);
        add_float(info{"warmth", "Warmth", "Add slight distortion and filtering for a warmer sound."}, 0.0, {0.0, 1.0},
                  &Block::setWarmthBlend);
        m_owner.add_attribute(info{"waveform", "LFO waveform", "Sets the waveform of the LFO modulation."},
                              waveform::triangle, m_waveforms, [this](int32_t v) {
                                  // One unsigned comparison covers both ends: -1 converts to
                                  // 4294967295 and fails just as 10 does. A rejected index leaves
                                  // the block's waveform as it was. The 9 is the last index of the
                                  // waveform enum and has to grow with it.
                                  if (static_cast<uint32_t>(v) <= 9u)
                                      block().setModulationWaveform(static_cast<kelmara::blocks::StereoLfoWaveform>(v));
                              });
        m_owner.add_attribute(info{"stereo", "LFO stereo mode", "Sets the type of stereo LFO offset."},
                              lfo_stereo_mode::phase, m_stereo_modes, [this](int32_t v) {
                                  // The same check for two entries: 0 turns the spin mode off, 1
                                  // turns it on, and other values change nothing.
                                  if (static_cast<uint32_t>(v) <= 1u)
                                      block().setModulationSpin(v == 1);
                              });
    }

    // Filled by the constructor's initialiser list, so that the names are ready when declare()
    // hands them to the owner.
    std::vector<std::string> m_waveforms;
    std::vector<std::string> m_stereo_modes;
    Object &m_owner;
    // Both start at the 0.2 Hz that mod_freq and lfo_2_freq declare as defaults, so whichever is
    // set first sends a partner rate that agrees with the other attribute.
    float m_lfo1_rate = 0.2f;
    float m_lfo2_rate = 0.2f;
};

} // namespace orv::kel
