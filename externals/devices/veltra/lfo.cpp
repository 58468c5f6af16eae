/*
 * Turns the phases of four voices into LFO values. calc only reads the phase, whose movement is
 * left to other code, and detects a new stroke by comparing with lastPhase, so it should run once
 * per sample. The random shapes and the envelopes share lastPhase but store different things in
 * it.
 */
#include "externals/devices/veltra/lfo.h"

#include <cstdlib>

#include "externals/devices/veltra/oscillator.h"
#include "externals/dsp/debugging/failed_assertion.h"

namespace kelmara::blocks::veltra {

namespace {

/// The phase at which each shape starts its stroke (+1, or -1 for saw up).
float startPhase(LfoShapes shape) noexcept
{
    switch (shape) {
    case LfoShapes::Sine:
    case LfoShapes::Triangle:
        return 0.25f;
    case LfoShapes::SawUp:
    case LfoShapes::SawDown:
        return 0.5f;
    case LfoShapes::Square:
    case LfoShapes::SampleAndHold:
    case LfoShapes::Wander:
    case LfoShapes::LinearEnvelope:
    case LfoShapes::ExponentialEnvelope:
        return 0.0f;
    }
    debugging::detail::handleFailedAssertion("0.f", "kelmara/blocks/devices/veltra/VeltraLfo", 53);
    std::abort();
}

} // namespace

Vec4 VeltraLfo::calc(const LfoShapes &shape) noexcept
{
    const Vec4 a = phase;
    // Wraps twice per cycle, which gives the random shapes their two strokes.
    const Vec4 b = frac4(2.0f * a);
    switch (shape) {
    case LfoShapes::Sine:
        return dsp::sineApprox(wave::kHalfPi * wave::tri(a));
    case LfoShapes::Triangle:
        return wave::tri(a);
    case LfoShapes::SawUp:
        return 2.0f * pick(a < 0.5f, a, a - 1.0f);
    case LfoShapes::SawDown:
        return -2.0f * pick(a < 0.5f, a, a - 1.0f);
    case LfoShapes::Square:
        return pick(a < 0.5f, Vec4(1.0f), Vec4(-1.0f));
    case LfoShapes::SampleAndHold: {
        const Vec4 n = noise.tick();
        // After a lane reset lastPhase is -1, so the value drawn there lasts through the first
        // half cycle.
        randomValue = pick(b < lastPhase, n, randomValue);
        lastPhase = b;
        return randomValue;
    }
    case LfoShapes::Wander: {
        const Vec4 n = noise.tick();
        const Vec4 e = randomValue + randomStep;
        const Mask4 begun = b < lastPhase;
        // The new stroke starts at e, where the old one ended, and heads for n, so the output has
        // no jump.
        randomStep = pick(begun, n - e, randomStep);
        randomValue = pick(begun, e, randomValue);
        lastPhase = b;
        const Vec4 t = (wave::arch(b / 2.0f - 0.25f) + 1.0f) * 0.5f;
        return randomValue + t * randomStep;
    }
    case LfoShapes::LinearEnvelope:
    case LfoShapes::ExponentialEnvelope: {
        // Once wrapped, the stroke holds 0 until the next phase reset.
        const Mask4 wrapped = a < lastPhase;
        // 2 lies above any phase, so the comparison stays true on later calls until
        // resetPhaseAtIndex stores -1.
        lastPhase = pick(wrapped, Vec4(2.0f), a);
        const Vec4 fall = 1.0f - a;
        const Vec4 v = shape == LfoShapes::LinearEnvelope ? fall : (fall * fall) * (fall * fall);
        return pick(wrapped, Vec4(0.0f), v);
    }
    }
    debugging::detail::handleFailedAssertion("0", "kelmara/blocks/devices/veltra/VeltraLfo", 151);
    std::abort();
}

void VeltraLfo::resetPhaseAtIndex(const LfoShapes &shape, unsigned long lane) noexcept
{
    const int l = static_cast<int>(lane);
    phase.loadAtIndex(startPhase(shape), l);
    lastPhase.loadAtIndex(-1.0f, l);
    const float r1 = noise.tick()[0];
    const float r2 = noise.tick()[0];
    randomValue.loadAtIndex(r1, l);
    // Makes the first Wander stroke run from r1 to r2.
    randomStep.loadAtIndex(r2 - r1, l);
}

void VeltraLfo::reset(const LfoShapes &shape) noexcept
{
    phase = startPhase(shape);
    randomValue = noise.tick();
    randomStep = noise.tick() - randomValue;
}

} // namespace kelmara::blocks::veltra
