#pragma once

// The chorus family's stereo block: up to three voices read one shared
// 50 ms delay line at times their own LFO moves. A mode preset fixes the
// voices, their phase offsets, feedback and output weights and the delay
// law; around the voices sit feedback with a soft clipper, a width stage,
// the warmth stage, an equal-power dry/wet mix and an output gain.

#include <array>
#include <cstdint>

#include "externals/dsp/delay/delay_line.h"
#include "externals/dsp/function.h"
#include "externals/dsp/stereo_pair.h"

namespace kelmara::blocks::chorus {

using Pair = dsp::StereoPair<float>;

enum class ChorusModes : std::int32_t { Classic = 0, Ensemble = 1, Vibrato = 2 };

/// Delay time in seconds of one voice from its LFO value, the amount and
/// the voice's index.
using DelayTimeLaw = dsp::Function<Pair(const Pair &lfo, float amount, std::uint64_t voice), 8>;

/// A mode preset; voices past mNumVoices are all zero.
struct ChorusModeParameters {
    std::array<Pair, 3> mPhaseOffsets{};
    std::array<Pair, 3> mFeedbackGains{};
    std::array<Pair, 3> mOutputGains{};
    std::uint64_t mNumVoices = 1;
    bool mSumToMono = false;
    bool mApplyWidth = true;
    bool mApplyDryWet = true;
    bool mApplyLfoShaping = false;
    DelayTimeLaw mDelayTimeScaling;
};

/// One voice at delay 0, full wet, no width: what a new block runs.
ChorusModeParameters getDefaultModeParameters();
ChorusModeParameters getClassicModeParameters();
ChorusModeParameters getEnsembleModeParameters();
ChorusModeParameters getVibratoModeParameters();

/// A voice's LFO: one phase for both channels, a per-channel offset and a
/// shape morphing from sine (0) to triangle (1).
class Modulator {
  public:
    explicit Modulator(float sampleRate) noexcept : mSampleRate(sampleRate) {}

    void setFrequency(float hz) noexcept { mPhaseIncrement = Pair(hz / mSampleRate); }
    void setPhaseOffset(const Pair &offset) noexcept { mPhaseOffset = offset; }
    void setShaping(float s) noexcept;
    void resetPhase() noexcept { mPhase = Pair(0.0f); }

    /// The value for the phase before the step, in -1..1 per lane.
    Pair tick() noexcept;
    /// The wave shape at a phase in cycles (0 <= q < 1 per lane).
    Pair applyShapingToPhase(const Pair &q) const noexcept;

    const Pair &phase() const noexcept { return mPhase; }
    const Pair &phaseIncrement() const noexcept { return mPhaseIncrement; }
    const Pair &phaseOffset() const noexcept { return mPhaseOffset; }
    float shaping() const noexcept { return mShaping; }

  private:
    float shape(float q) const noexcept;

    Pair mPhase{};
    Pair mPhaseIncrement{};
    float mSampleRate;
    Pair mPhaseOffset{};
    float mShaping = 0.0f;
    float mPeakMix = 0.0f;
    float mTriangleMix = 0.0f;
};

class Chorus {
  public:
    explicit Chorus(float sampleRate);
    Chorus(const Chorus &) = delete;
    Chorus &operator=(const Chorus &) = delete;

    /// Installs a preset: active voices restart at their offsets; the
    /// memory, the taps and the filter states stay.
    void setMode(ChorusModes mode);
    void setAmount(float a) noexcept { mAmount = a; }
    void setFeedback(float f) noexcept;
    void setInvertFeedback(bool on) noexcept;
    void setLfoShaping(float s) noexcept;
    void setVibratoOffset(float v) noexcept;
    void setWidth(float w) noexcept { mWidth = w; }
    void setWarmth(float w) noexcept;
    void setDryWet(float x) noexcept;
    void setGain(float g) noexcept { mGain = Pair(g); }
    /// Clears the memory (its position stays), the warmth states and the
    /// phases; the taps of the last frame stay.
    void reset() noexcept;

    Pair tick(const Pair &input) noexcept;
    /// Writes x and returns the weighted sum of the voices.
    Pair tickDelay(const Pair &x) noexcept;
    /// Soft clipping that never makes a lane louder: 0 gives 0.
    static Pair clipFeedback(const Pair &fb) noexcept;

    Modulator &modulator(std::size_t i) noexcept { return mModulators[i]; }
    const Modulator &modulator(std::size_t i) const noexcept { return mModulators[i]; }
    const ChorusModeParameters &parameters() const noexcept { return mParameters; }
    ChorusModes mode() const noexcept { return mMode; }
    std::uint64_t delayLength() const noexcept { return mDelayLine.size(); }
    const Pair &feedbackGain() const noexcept { return mFeedbackGain; }
    bool clipsFeedback() const noexcept { return mClipFeedback; }
    float dryGain() const noexcept { return mDryGain; }
    float wetGain() const noexcept { return mWetGain; }
    const Pair &dcBlockCoeff() const noexcept { return mDcBlockCoeff; }
    const Pair &lowpassCoeff() const noexcept { return mLowpassCoeff; }
    const Pair &dcBlockState() const noexcept { return mDcBlockState; }
    const std::array<Pair, 3> &lastTaps() const noexcept { return mLastTaps; }

  private:
    Pair warmth(const Pair &e) noexcept;

    bool mUseDryWet = true;
    bool mUseWidth = false;
    bool mWarmthOn = false;
    bool mClipFeedback = false;
    bool mInvertFeedback = false;
    dsp::DelayLine<Pair, 0> mDelayLine;
    std::array<Modulator, 3> mModulators;
    ChorusModeParameters mParameters;
    std::array<Pair, 3> mLastTaps{};
    Pair mWarmth{};
    Pair mLowpassCoeff{};
    Pair mDcBlockCoeff{};
    Pair mLowpassState1{};
    Pair mLowpassState2{};
    Pair mDcBlockState;
    Pair mFeedbackGain{};
    Pair mGain{1.0f};
    float mSampleRate;
    float mFeedback = 0.0f;
    float mWidth = 1.0f;
    float mVibratoOffset = 0.0f;
    float mAmount = 0.0f;
    float mLfoShaping = 0.0f;
    float mDryGain = 0.0f;
    float mWetGain = 1.0f;
    ChorusModes mMode = ChorusModes::Classic;
};

} // namespace kelmara::blocks::chorus
