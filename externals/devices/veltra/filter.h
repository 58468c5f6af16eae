#pragma once

// The voice filter: a circuit model of a two-pole Sallen-Key low-pass with
// diode limiting in its feedback, two stages in cascade, four voices in four
// lanes. Each stage is solved per sample by a zero-delay nodal method with
// trapezoidal capacitor states and two fixed-point passes; the diode and
// buffer transfer curves are piecewise-cubic tables.

#include <cstdint>

#include "externals/devices/veltra/types.h"

namespace Tessaly_Filters {

using f32x4 = kelmara::dsp::Vec<float, 4>;

template <typename T> struct InterpCubic;

/// A transfer curve: cubic segments over [low, high], straight lines of the
/// given slopes outside.
template <> struct InterpCubic<f32x4> {
    struct alignas(16) Segment {
        float c0, c1, c2, c3;
    };

    Segment *segments;
    int segmentCount;
    f32x4 low, high, slopeBelow, slopeAbove, offset, count, lastSegment, segmentScale;

    InterpCubic(const float (*coefficients)[4], int count, float low, float high, float slopeBelow, float slopeAbove,
                float offset);
    ~InterpCubic();
    InterpCubic(const InterpCubic &) = delete;
    InterpCubic &operator=(const InterpCubic &) = delete;

    /// The segment polynomial at x (x clamped into the range), and xc, that clamped x.
    f32x4 polynomial(const f32x4 &x, f32x4 &xc) const noexcept;
    f32x4 operator()(const f32x4 &x) const noexcept;
    /// The curve at x, with its segment polynomial in poly.
    f32x4 valueAndPolynomial(const f32x4 &x, f32x4 &poly) const noexcept;
};

template <typename T> struct SallenK_MS2_Tables {
    static const InterpCubic<T> diodeshaper; // D
    static const InterpCubic<T> buffershaper; // B
};
template <> const InterpCubic<f32x4> SallenK_MS2_Tables<f32x4>::diodeshaper;
template <> const InterpCubic<f32x4> SallenK_MS2_Tables<f32x4>::buffershaper;

} // namespace Tessaly_Filters

namespace kelmara::blocks::veltra {

using Tessaly_Filters::f32x4;

/// One Sallen-Key stage.
struct SallenK_MS2_SD_LP {
    // Run-time state.
    f32x4 integrator1{0.0f}, integrator2{0.0f}, integrator3{0.0f}, integrator4{0.0f};
    f32x4 inputNode{0.0f}, couplingNode{0.0f}, node1{0.0f}, node2{0.0f}, node3{0.0f}, node4{0.0f}, outputNode{0.0f},
        diodeNode{0.0f};

    // Circuit constants.
    f32x4 capacitance3{1e-5f}, capacitance1{2.2e-9f}, capacitance2{2.2e-9f}, capacitance4{1e-5f};
    f32x4 temperature{26.85f}, capacitanceFloor{1e-15f}, inputGain{2.69154f}, halfStep{0.5f}, boltzmann{1.38e-23f};
    f32x4 feedbackScale{0.913510025f}, piValue{3.14159012f}, electronCharge{1.60218e-19f}, ideality{1.0f};
    f32x4 resistance1{10000.0f}, resistance2{10000.0f}, resistanceFloor{1e-4f};
    f32x4 bufferOffset;
    f32x4 rail{5.1f};

    // Derived by SetSampleRate.
    f32x4 inputCouplingFeed, inputCoupling, outputCouplingFeed, outputCoupling;
    f32x4 gC3, gC1, gC2, gC4;
    f32x4 cutoffLimit, thermalScale, outputGain, integrationGain, cutoffScale, railInverse, gR1, gR2, sampleTime;
    f32x4 railLow, bufferLow, wideRailLow, bufferHigh, wideRailHigh;

    // Per-sample coefficients.
    f32x4 scaledConductance, warmupNodeGain, bufferFeed, bufferGain, inverseConductance, cutoffConductance, feedback,
        warmupOffset, bufferBias;

    SallenK_MS2_SD_LP();
    virtual ~SallenK_MS2_SD_LP() = default;
    SallenK_MS2_SD_LP(const SallenK_MS2_SD_LP &) = default;
    SallenK_MS2_SD_LP &operator=(const SallenK_MS2_SD_LP &) = default;

    void SetSampleRate(const f32x4 &fs) noexcept;
    /// The conductances for cutoff fc (Hz) at sampleTime; the feedback is set by the caller.
    void setCutoff(const f32x4 &fc) noexcept;
    f32x4 Tick(const f32x4 &x) noexcept;
    /// The resting state of a silent input in every lane, from the current coefficients.
    void warmup() noexcept;
    void WarmupAtIndex(unsigned long lane) noexcept;

  private:
    void pass(const f32x4 &g, const f32x4 &gPrev, const f32x4 &n2Prev, const f32x4 &outPrev, const f32x4 &e,
              const f32x4 &o) noexcept;
};

/// The two stages and the coefficient law from cutoff and resonance.
struct VeltraMS2SDLP {
    f32x4 sampleRate, sampleTime, highCutoffMark, highCutoffMarkCubeInverse, resonanceLimit{2.0f};
    SallenK_MS2_SD_LP stage1, stage2;

    explicit VeltraMS2SDLP(float fs) noexcept;
    void updateCoefficients(const f32x4 &cutoff, const f32x4 &resonance) noexcept;
    void Warmup(const f32x4 &cutoff, const f32x4 &resonance) noexcept;
    /// The stages on 3 v, scaled back by 2/9.
    f32x4 tick(const f32x4 &v) noexcept
    {
        return stage2.Tick(stage1.Tick(v * 3.0f)) * 0.222222224f;
    }
};

template <bool> struct VeltraFilter;

/// The voice filter of a voice block. The ladder model that the filter type
/// 0 names is not built: that type runs the Sallen-Key stages too.
template <> struct VeltraFilter<true> {
    f32x4 sampleRate;
    std::uint8_t type = 2; // 1 once warmed up
    f32x4 cutoff{1000.0f};
    f32x4 resonance{0.0f};
    VeltraMS2SDLP ms2;

    explicit VeltraFilter(float fs) noexcept;

    /// One sample of the two stages at the stored cutoff and resonance.
    f32x4 tick(const f32x4 &v) noexcept;
    /// Rest state for the stored cutoff and resonance; a kick when a lane of
    /// the resonance setting exceeds 0.99, so a self-oscillating filter rings at once.
    void wakeup(const f32x4 &resonanceSetting) noexcept;
    void resetAtIndex(unsigned long lane) noexcept;
    /// The kick's one-sample step at half the sample rate, input 0.25 a.
    void warmupForResonance(float a) noexcept;
};

} // namespace kelmara::blocks::veltra
