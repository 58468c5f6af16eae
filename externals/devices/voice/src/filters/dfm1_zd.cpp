/*
 * A two-pole low-pass whose resonance feeds back through a cubic saturator without a sample of
 * delay. Since the output then depends on itself, tick() first solves a cubic for it, then runs
 * both stages with the feedback that follows. setCoefficients() prepares the stage coefficients
 * and the constants of that cubic.
 */
#include "externals/devices/voice/blocks/filters/dfm1_zd.h"

#include "externals/dsp/fast_math.h"

#include <algorithm>
#include <cmath>

namespace entity {

namespace {

// y^3 / 3 as (0.5503212 y)^2 (1.1006424 y).
float cubeThird(float y) noexcept
{
    const float a = 0.5503212f * y;
    return a * a * (1.1006424f * y);
}

} // namespace

template <typename T, bool O> void DFM1_ZD<T, O>::setCoefficients(const float &cutoffHz, const float &resonance) noexcept
{
    static const float kSqrtCapacitorRatio = 1.8165902f;
    static const float kSqrtCapacitorRatioRecip = 1.0f / kSqrtCapacitorRatio;
    static const float kMinFilterCoefficient = 1e-5f;
    static const float kZezFilterCoefficient = 0.998f;
    const float w = cutoffHz / sampleRate;
    // The filter's own tangent: its limit sits nearer Nyquist than prewarp's.
    const float theta = std::min(6.2831855f * w, 3.1353095f) * 0.5f;
    const float t2 = theta * theta;
    const float g = theta * (0.99999946f - 0.09652461f * t2) / (1.0f + t2 * (-0.42986727f + 0.009981878f * t2));
    // The stages are spread by the same ratio up and down, so the geometric mean of their tuning
    // stays g.
    const float gHigh = g * kSqrtCapacitorRatio;
    const float gLow = g * kSqrtCapacitorRatioRecip;
    // Held inside the stable range; NaN fails the lower test and is held too.
    const auto held = [](float c) {
        return c > kZezFilterCoefficient ? kZezFilterCoefficient : (c >= kMinFilterCoefficient ? c : kMinFilterCoefficient);
    };
    stage2Coefficient = held(gHigh / (1.0f + gHigh));
    stage1Coefficient = held(gLow / (1.0f + gLow));
    // The floor keeps kappa above 0, as solverScale divides by it.
    feedbackGain = std::max(resonance, 0.001f) * 1.3030303f;
    // The share of the saturated feedback that reaches the output within the same sample: it is
    // taken from the first stage's input and added to the second's.
    const float kappa = feedbackGain * stage2Coefficient * (1.0f - stage1Coefficient);
    solverLinear = 1.0f - kappa;
    solverScale = 3.0f / kappa;
}

template <typename T, bool O> float DFM1_ZD<T, O>::tick(const float &in) noexcept
{
    using kelmara::dsp::fastExp2;
    using kelmara::dsp::fastLog2;
    const float s1 = stage1State, s2 = stage2State, a1 = stage1Coefficient, a2 = stage2Coefficient;
    const float u = drive * in;
    // v is the output this sample would have with no feedback.
    const float a = (u - s1) * a1 + (s1 - s2);
    const float v = a * a2 + s2;
    // t - kappa (t - t^3/3) = v as t^3 + p t + q = 0: one real root, and
    // z below stays positive for every reachable coefficient.
    const float p = solverLinear * solverScale;
    const float q = -solverScale * v;
    const float hq = q * 0.5f, tp = p * 0.33333334f;
    const float D = hq * hq + tp * tp * tp;
    // z is eight times the cube in Cardano's formula, so its cube root W is twice the first term.
    const float z = 4.0f * (2.0f * std::sqrt(D) - q);
    const float r0 = fastExp2(fastLog2(z) * 0.33333334f);
    // A Newton step for the cube root refines the fast estimate; r1 is three times W.
    const float r1 = 2.0f * r0 + z / (r0 * r0);
    const float W = r1 * 0.33333334f;
    const float t = (W - 4.0f * p / r1) * 0.5f;
    // The cubic y - y^3/3 peaks at 2/3 for y = 1 and would fall again beyond, so the clamp makes
    // it level off.
    const float y = std::clamp(t, -1.0f, 1.0f);
    const float fb = feedbackGain * (y - cubeThird(y));
    const float h = (u - fb - s1) * a1;
    // Trapezoidal update: the state moves by twice the stage's step.
    stage1State = 2.0f * h + s1;
    const float j = (fb + s1 - s2 + h) * a2;
    const float o = s2 + j;
    stage2State = 2.0f * j + s2;
    const float oc = std::clamp(o, -1.0f, 1.0f);
    return 1.5f * (oc - cubeThird(oc));
}

template <typename T, bool O> void DFM1_ZD<T, O>::reset() noexcept
{
    stage1State = stage2State = 0.0001f;
    // The coefficients are overwritten too, so setCoefficients() has to run again before tick().
    stage1Coefficient = stage2Coefficient = feedbackGain = 0.0001f;
}

template struct DFM1_ZD<float, false>;

} // namespace entity
