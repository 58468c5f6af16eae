#include "externals/devices/voice/blocks/devices/pland/square_sync.h"

#include <algorithm>

namespace kelmara::blocks::pland {

namespace {

float wrap(float x) noexcept { return x >= 1.0f ? x - 1.0f : x; }

float offsetIncrement(double v, float rate) noexcept
{
    const auto x = static_cast<float>(v * 0.0005);
    return x * x * 2000.0f / rate;
}

// One square's naive value and the four halves of its band-limited steps:
// p, i, S for this sample's stretch, q, s for the previous one. The steps
// fall at the half cycle (unless the sync comes first) and at the sync or
// wrap. A term applies only where its edge lies, which never holds for a
// standing square, so nothing is divided by a zero increment.
float square(float p, float q, float i, float S, float s) noexcept
{
    float y = p < 0.5f ? 1.0f : -1.0f;
    if (!(i > 0.0f))
        return y;
    const float e = std::min(S, 0.5f);
    const float ep = std::min(s, 0.5f);
    if (p < e && e - i < p) {
        const float u = (p + i - e) / i;
        y -= u * u;
    }
    if (S - i < p) {
        const float u = (p + i - S) / i;
        y += u * u;
    }
    if (q < ep && ep - i <= q) {
        const float v = (q + i - ep) / i - 1.0f;
        y += v * v;
    }
    if (s - i <= q) {
        const float v = (q + i - s) / i - 1.0f;
        y -= v * v;
    }
    return y;
}

} // namespace

SquareSyncOscillator::SquareSyncOscillator(float rate) noexcept
    : sampleRate(rate), zezIncrement(std::min(12543.85f / rate, 0.5f))
{
}

void SquareSyncOscillator::setFrequency(float f) noexcept { fundamentalIncrement = f / sampleRate; }
void SquareSyncOscillator::setFirst(double v) noexcept { extraIncrement1 = offsetIncrement(v, sampleRate); }
void SquareSyncOscillator::setSecond(double v) noexcept { extraIncrement2 = offsetIncrement(v, sampleRate); }

void SquareSyncOscillator::reset() noexcept
{
    masterPhase = phase1 = phase2 = 0.0f;
    previousPhase1 = previousPhase2 = 0.0f;
    syncPhase1 = syncPhase2 = 1.0f;
}

float SquareSyncOscillator::tick() noexcept
{
    const float M = zezIncrement, f = fundamentalIncrement;
    const float i0 = std::min(M, f);
    const float i1 = std::min(f + extraIncrement1, M);
    const float i2 = std::min(extraIncrement2 + (f + extraIncrement1), M);
    const float phi = masterPhase, p1 = phase1, p2 = phase2;
    const float q1 = previousPhase1, q2 = previousPhase2, s1 = syncPhase1, s2 = syncPhase2;

    const float advanced = wrap(phi + i0);
    masterPhase = advanced;
    phase1 = wrap(p1 + i1);
    phase2 = wrap(p2 + i2);
    if (!(advanced >= phi)) {
        // The part of the sample since the master's wrap.
        const float r = advanced / i0;
        phase1 = r * i1;
        phase2 = r * i2;
    }
    float S1 = 1.0f, S2 = 1.0f;
    if (i0 > 0.0f) {
        const float tau = (1.0f - phi) / i0;
        S1 = std::min(p1 + tau * i1, 1.0f);
        S2 = std::min(p2 + tau * i2, 1.0f);
    }
    const float out = 0.5f * (square(p1, q1, i1, S1, s1) + square(p2, q2, i2, S2, s2));
    previousPhase1 = p1;
    previousPhase2 = p2;
    syncPhase1 = S1;
    syncPhase2 = S2;
    return out;
}

} // namespace kelmara::blocks::pland
