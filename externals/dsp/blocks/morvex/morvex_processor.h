#pragma once

// The resonator's frame processor, one per channel: each frame (hop 512)
// its partials, laid out as harmonics of a fundamental with stretch and
// unison detune, read the input magnitude at their (shifted) frequency,
// ring down with harmonic-dependent damping, and are pasted back into the
// output spectrum as windowed sinusoids. The work of a frame is spread over
// the hop: each sample processes at most one group of four partials per
// channel, lowest harmonics first.

#include <array>
#include <cstddef>
#include <cstdint>

#include "externals/dsp/blocks/morvex/partial.h"
#include "externals/dsp/blocks/morvex/poly.h"
#include "externals/dsp/complex.h"
#include "externals/dsp/spectral/stft.h"
#include "externals/dsp/stereo_pair.h"

namespace kelmara::blocks::morvex {

enum class PitchModes : std::int32_t { Fixed = 0, Midi = 1 };
enum class MonoPolyModes : std::int32_t { Mono = 0, Poly = 1 };

using MorvexTraits = StftTraits<dsp::StereoPair<float>, 1024, 2, 0>;

class MorvexProcessor {
  public:
    using V = dsp::Vec<float, 4>;
    using Bin = dsp::Complex<float>;
    static constexpr std::size_t fftSize = 1024;
    static constexpr std::size_t hop = 512;
    static constexpr std::size_t bins = fftSize / 2 + 1;
    static constexpr std::size_t maxLanes = 2048;

    MorvexProcessor(float sampleRate, const Bin *input, Bin *output, bool rightChannel);
    MorvexProcessor(const MorvexProcessor &) = delete;
    MorvexProcessor &operator=(const MorvexProcessor &) = delete;

    /// U unison copies of each harmonic; the bank's active count follows.
    void setUnison(unsigned voices) noexcept;
    void setMonoPolyMode(MonoPolyModes mode) noexcept;
    /// New phases and the mode's modulation in every group.
    void setModMode(ModulationModes mode) noexcept;
    /// Decay factors of every group from the decay time and both dampings,
    /// and the voices' release time, now.
    void updateDecayTimes() noexcept;
    /// After the decay time or a damping changed: the voices' release time
    /// now; each group's factors at its next turn in the hop.
    void decayChanged() noexcept;
    void setDecayTime(float seconds) noexcept
    {
        decayTime = seconds;
        decayChanged();
    }
    /// What the raised flags ask for, once per frame, in a fixed order.
    void triggerUpdates() noexcept;
    void updatePartialFundamentalsMidi() noexcept;

    /// Per lane the interpolated magnitude at a bin position in 0 to 511.
    V readSpectrumInterpolated(const V &positions) const noexcept;
    /// Per lane a windowed sinusoid at a bin position added to the output.
    void pasteSinusoid(const V &positions, const V &real, const V &imag) noexcept;

    /// Start of a frame: the voices, the bank's range, the updates, a clear output.
    void nextFrame() noexcept;
    /// One sample's share of the frame's groups.
    void tick() noexcept
    {
        const std::size_t left = bank.end > bank.cursor ? bank.end - bank.cursor : 0;
        const std::size_t n = bank.groupsPerSample < left ? bank.groupsPerSample : left;
        for (std::size_t i = 0; i < n; ++i)
            processGroup(bank.cursor + i);
        bank.cursor += n;
    }
    /// New phases, silent partials, everything recomputed.
    void reset() noexcept;

    /// The spectral shape of a windowed sinusoid every quarter bin from -4 to 4.
    static std::array<float, 33> makeKernel() noexcept;

    Bank bank;
    std::array<float, 33> kernel;
    VoiceManager poly;
    V size{static_cast<float>(fftSize)};
    V hopSize{static_cast<float>(hop)};
    V inversePi{1.0f / 3.14159265f};
    V readRatio{1.0f};
    V stretch{0.0f};
    V unisonCoefficient{1.0f};
    V highFreqDamp{0.0f};
    V lowFreqDamp{0.0f};
    const Bin *inputSpectrum;
    Bin *outputSpectrum;
    bool rightChannel;
    ModulationModes modMode = ModulationModes::None;
    unsigned unisonVoices = 1;
    PitchModes pitchMode = PitchModes::Fixed;
    unsigned polyVoices = 1;
    int transposition = 0;
    unsigned laneCount = 2048;
    float frameRate;
    float fundamentalHz = 110.0f;
    float decayTime = 0.0f;
    float glideTime = 0.0f;
    MonoPolyModes monoPolyMode = MonoPolyModes::Mono;
    bool fundamentalFlag = false;
    bool layoutFlag = false;
    bool voiceAssignmentFlag = false;
    bool ratioFlag = false;

  private:
    void processGroup(std::size_t index) noexcept;
    /// The per-frame factor that falls by 60 dB in the decay time.
    float frameDecay() const noexcept;
    void applyDecay(Group &g, float frameFactor) const noexcept;
    void updateReleaseTimes() noexcept;
    /// Voices the layout divides the lanes among: the poly count in
    /// note-driven poly mode, else one.
    unsigned layoutVoices() const noexcept;
    void raiseAllFlags() noexcept;
    void reseed() noexcept;
    void startFrame() noexcept;
    void setActiveCountFromLanes() noexcept;
    /// Frequency, frequency in Hz and chorus step from the fundamental and
    /// ratio, then the active test.
    void applyFrequency(Group &g) noexcept;
    bool dampingOn() const noexcept;
    void clearOutput() noexcept;

    // A ramp sets the decay time or a damping every sample: rather than
    // every group's factors each time, the change counts up and a group
    // whose count is behind takes the new factors when it is processed, so
    // a ramp costs one group's factors a sample and sounds as a walk of all
    // of them would.
    std::uint32_t decaySetting = 0;
    std::array<std::uint32_t, Bank::size> groupDecaySetting{};
};

/// The frame processor of the block's transform: the left channel's
/// processor, then the right one's.
class StereoMorvexProcessor {
  public:
    using Spectra = StftSpectra<MorvexTraits>;

    StereoMorvexProcessor(const Spectra *input, Spectra *output, float sampleRate);
    StereoMorvexProcessor(const StereoMorvexProcessor &) = delete;
    StereoMorvexProcessor &operator=(const StereoMorvexProcessor &) = delete;

    void tick() noexcept
    {
        left.tick();
        right.tick();
    }
    void nextFrame() noexcept
    {
        left.nextFrame();
        right.nextFrame();
    }
    void reset() noexcept
    {
        left.reset();
        right.reset();
    }

    MorvexProcessor left;
    MorvexProcessor right;
};

} // namespace kelmara::blocks::morvex
