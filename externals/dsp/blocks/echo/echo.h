#pragma once

// The stereo tape echo: the tape-speed lines, their modulation and clipper,
// looped noise and wobble, an input gate, a ducker on the wet signal, a
// plate reverb before, after or inside the loop, stereo, ping-pong and
// mid/side modes, width, gains and the dry/wet mix. Single precision; one
// stereo sample per tick; a new rate means a new block.

#include <cstdint>

#include "externals/dsp/blocks/echo/echo_delay_line.h"
#include "externals/dsp/blocks/echo/echo_material.h"
#include "externals/dsp/blocks/echo/echo_modulation.h"
#include "externals/dsp/dry_wet.h"
#include "externals/dsp/dynamics/compressor.h"
#include "externals/dsp/reverb/dattorro_reverb.h"
#include "externals/dsp/stereo_pair.h"

namespace kelmara::blocks::echo {

using Pair = dsp::StereoPair<float>;

class Echo {
  public:
    explicit Echo(float fs);
    Echo(const Echo &) = delete;
    Echo &operator=(const Echo &) = delete;

    Pair tick(const Pair &x) noexcept;
    /// Lines, read model, ducker, gate, modulation, reverb and players start over.
    void reset() noexcept;
    /// Silent lines and reverb; everything else holds.
    void clear() noexcept;

    // The setters of the object's attributes.
    void setDryWet(double mix) noexcept;
    /// 0 linear, 1 equal-loudness; others ignored.
    void setDryWetMode(int law) noexcept;
    /// 0 stereo, 1 ping-pong, 2 mid/side; others ignored.
    void setChannelMode(int mode) noexcept;
    void setGateOn(bool on) noexcept;
    void setGateThreshold(float dB) noexcept;
    void setGateRelease(float seconds) noexcept;
    /// Restarts the read model only on a change.
    void setRepitch(bool on) noexcept;
    void setDelayTimes(float left, float right) noexcept { delayLine.delayTimes = {left, right}; }
    void setInputGain(float dB) noexcept { inputGain = gainOf(dB); }
    void setOutputGain(float dB) noexcept { outputGain = gainOf(dB); }
    void setDuckOn(bool on) noexcept;
    void setDuckThreshold(float dB) noexcept { ducker.threshold = {dB, dB}; }
    void setDuckRelease(float seconds) noexcept;
    /// 0 to 5; others ignored.
    void setModulationWaveform(int w) noexcept;
    void setModulationPhase(float degrees) noexcept { modulation.phaseOffset = degrees * 0.0027777778f; }
    void setReverbDecay(float d) noexcept { reverb.setDecay({d, d}); }
    /// 0 pre, 1 post, 2 feedback; others ignored; a change resets the reverb.
    void setReverbLocation(int location) noexcept;
    void setNoiseAmount(float a) noexcept;
    void setNoiseMorph(float v) noexcept;
    void setWobbleAmount(float a) noexcept;
    void setWobbleMorph(float v) noexcept;

    /// dB to a linear gain through the fast power of two.
    static float gainOf(float dB) noexcept { return dsp::fastExp2(dB * 0.16609640f); }
    /// The morph of value v over n tables: index min(trunc((n - 1) v), n - 2)
    /// and the equal-power weights.
    template <std::size_t N> static void morph(EchoMorphableBufferPlayer<N> &player, float v) noexcept;

    using Reverb = DattorroReverb<Pair>;

    EchoDelayLine<float> delayLine;
    float gateSampleRate;
    bool gateOpen = false;
    float gateGain = 0;
    float gateEnvelope = 0;
    float gateDecayCoefficient;
    float gateAttackCoefficient;
    float gateReleaseTime = 0.05f;
    float gateReleaseCoefficient;
    float gateCloseLevel = 0.125f;
    float gateOpenLevel = 0.25f;
    Compressor<Pair> ducker;
    EchoModulation<float> modulation;
    Reverb reverb;
    EchoMorphableBufferPlayer<5> noisePlayer;
    EchoMorphableBufferPlayer<4> wobblePlayer;
    float feedbackGain = 0.5f;
    bool feedbackInvert = false;
    int channelMode = 0;
    float inputGain = 1;
    float outputGain = 1;
    float modulationDepth = 0;
    bool depthMultiplier = false;
    float noiseAmount = 0;
    float wobbleAmount = 0;
    bool dryClip = false;
    bool gateOn = false;
    bool duckOn = false;
    bool noiseActive = false;
    bool wobbleActive = false;
    int reverbLocation = 1;
    float reverbAmount = 0;
    float width = 1;
    int dryWetLaw = 0;
    float mix = 0.7f;
    dsp::DryWetGains<float> gains{0.3f, 0.7f};

  private:
    /// The plate of a pair: left lane's left output, right lane's right.
    Pair reverbOf(const Pair &p) noexcept;
    void computeGains() noexcept;
};

} // namespace kelmara::blocks::echo
