#pragma once

// The channel strip's three-band equaliser on one four-lane vector (left,
// right, 0, 0): an optional 80 Hz high-pass, a low shelf whose corner moves
// with its gain, a tunable constant-Q bell, a 2900 Hz high shelf and an
// output low-pass that falls from 22 kHz as the high shelf cuts. Every
// section is a trapezoidal (zero-delay-feedback) filter whose coefficients
// hold one value in all four lanes.

#include "externals/dsp/fast_math.h"
#include "externals/dsp/vec.h"

namespace kelmara::blocks::channeleq {

using Frame = dsp::Vec<float, 4>;

/// A state-variable section and the weights of its low, band and high outputs.
struct BandFilter {
    Frame s1{0.0f};
    Frame s2{0.0f};
    Frame G{0.0f};
    Frame k{0.0f};
    Frame low{1.0f};
    Frame band{0.0f};
    Frame high{1.0f};

    Frame tick(const Frame &x) noexcept
    {
        const auto out = dsp::stateVariableTick(G, k, s1, s2, x);
        const Frame hp = x - (k * out.bp + out.lp);
        return (out.bp * band + out.lp * low) + hp * high;
    }
};

/// The output low-pass: damping 1.4925373 (Q 0.67).
struct OutputLowpass {
    Frame s1{0.0f};
    Frame s2{0.0f};
    Frame G{0.0f};

    Frame tick(const Frame &x) noexcept { return dsp::stateVariableTick(G, Frame(1.4925373f), s1, s2, x).lp; }
};

class ChannelEq {
  public:
    explicit ChannelEq(float sampleRate) noexcept;

    void setHighpass(bool on) noexcept { mHighpassOn = on; }
    /// Low shelf gain in dB, converted in double precision.
    void setLowGain(double db) noexcept;
    /// Bell gain in dB, converted in double precision; the frequency stays.
    void setMidGain(double db) noexcept;
    /// Bell frequency in Hz; the gain stays.
    void setMidFrequency(float hz) noexcept;
    /// High shelf gain in dB; a cut also lowers the output low-pass.
    void setHighGain(float db) noexcept;
    void setGain(float db) noexcept { mOutputGain = Frame(dsp::decibelsToGain(db)); }
    /// Every filter state to 0; coefficients stay.
    void reset() noexcept;

    Frame tick(Frame x) noexcept
    {
        if (mHighpassOn) {
            const Frame y = mHighpassB0 * x + mHighpassState;
            mHighpassState = mHighpassB1 * x - mHighpassA1 * y;
            x = y;
        }
        x = mLowShelf.tick(x);
        x = mMidPeak.tick(x);
        x = mHighShelf.tick(x);
        return mLowpass.tick(x) * mOutputGain;
    }

    bool highpassOn() const noexcept { return mHighpassOn; }
    const BandFilter &lowShelf() const noexcept { return mLowShelf; }
    const BandFilter &midPeak() const noexcept { return mMidPeak; }
    const BandFilter &highShelf() const noexcept { return mHighShelf; }
    const OutputLowpass &lowpass() const noexcept { return mLowpass; }
    float highpassB0() const noexcept { return mHighpassB0[0]; }
    float highpassA1() const noexcept { return mHighpassA1[0]; }
    float outputGain() const noexcept { return mOutputGain[0]; }

  private:
    void updateMidPeak() noexcept;

    float mSampleRate;
    Frame mOutputGain{1.0f};
    bool mHighpassOn = false;
    Frame mHighpassState{0.0f};
    Frame mHighpassB0, mHighpassB1, mHighpassA1;
    BandFilter mLowShelf;
    BandFilter mMidPeak;
    Frame mMidFrequency{1500.0f};
    Frame mMidGain{1.0f};
    BandFilter mHighShelf;
    OutputLowpass mLowpass;
};

} // namespace kelmara::blocks::channeleq
