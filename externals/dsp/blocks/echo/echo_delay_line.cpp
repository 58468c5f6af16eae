/*
 * Turns tape speeds into read positions and interpolates both lines there. Each tick records the
 * speeds first and then lets a head search its history, so the newest speed already counts.
 * Repitch mode uses one head and a gliding delay; the other mode runs two heads and blends them
 * without pause, even when the delay time stays the same. The line contents and the head state are
 * separate, so either can be restarted without the other.
 */
#include "externals/dsp/blocks/echo/echo_delay_line.h"

#include <algorithm>

#include "externals/dsp/fast_math.h"

namespace kelmara::blocks::echo {

namespace {

// One in fixed point with 32 fractional bits. The crossfade histories store speeds as integers,
// which add up without rounding error.
constexpr double unitSpeed = 4294967296.0;

} // namespace

template <typename T> void EchoDelayLine<T>::setSampleRate(T fs)
{
    sampleRate = fs;
    // At 48000 Hz n is 384000, giving lines of 384004 samples and histories of 384002 entries.
    const auto n = static_cast<std::uint64_t>(T(8) * fs);
    lineSize = n + 4;
    lines.left.resize(lineSize);
    lines.right.resize(lineSize);
    repitchHead.setCapacity(n + 2);
    for (FadeHead &h : fadeHeads)
        h.setCapacity(n + 2);
    const T c = dsp::onePoleCoefficient(smoothingTime, fs);
    smoothingCoefficient = {c, c};
    // Both restarts come last, as they need the resized lines and histories and the new rate.
    clear();
    resetModulation();
}

template <typename T> void EchoDelayLine<T>::clear() noexcept
{
    // Old audio stays in memory, but the count passed to the interpolator bounds what is readable,
    // so clearing costs the same for a line of any length.
    validCount = 4;
    for (int k = 0; k < 4; ++k) {
        lines.left.write(T(0));
        lines.right.write(T(0));
    }
}

template <typename T> typename EchoDelayLine<T>::Pair EchoDelayLine<T>::delaySamples() const noexcept
{
    // Half a second at 48000 Hz gives 24000 samples; a time of zero or below gives 1.
    return {std::max(T(1), sampleRate * delayTimes.left), std::max(T(1), sampleRate * delayTimes.right)};
}

// Both slots get the same steady start; only the newest two entries of a
// history are readable after it, so writing them equals copying slot 0
// whole, without copying eight seconds of history on the audio thread.
template <typename T> void EchoDelayLine<T>::resetModulation() noexcept
{
    const Pair d = delaySamples();
    smoothed = d;
    headDelays = {d, d};
    // The blend rests fully on the active slot, and with nothing remaining the next crossfade tick
    // starts a new fade.
    fadePosition = fadeTarget = static_cast<float>(activeSlot);
    fadeRemaining = 0;
    fadeLength = 0;
    repitchHead.reset(d.left, d.right);
    for (FadeHead &h : fadeHeads)
        h.reset(T(1), T(1));
}

template <typename T>
typename EchoDelayLine<T>::Pair EchoDelayLine<T>::read(double left, double right) const noexcept
{
    return {dsp::hermiteRead(lines.left, validCount, left), dsp::hermiteRead(lines.right, validCount, right)};
}

template <typename T> typename EchoDelayLine<T>::Pair EchoDelayLine<T>::tickRepitch(T a, T b) noexcept
{
    const Pair d = delaySamples();
    const T targets[2] = {d.left, d.right};
    T *values[2] = {&smoothed.left, &smoothed.right};
    const T coefficients[2] = {smoothingCoefficient.left, smoothingCoefficient.right};
    for (int c = 0; c < 2; ++c) {
        const T before = *values[c];
        // Steps shrink with the distance until float rounding swallows them, which would leave the
        // delay short of its target for good.
        const T after = before + (targets[c] - before) * coefficients[c];
        // A glide that no longer moves lands on its target.
        *values[c] = after == before ? targets[c] : after;
    }
    RepitchHead &h = repitchHead;
    h.filledLength = std::min(h.historyCapacity, h.filledLength + 1);
    // At normal speed and a steady delay of 24000 samples, each entry is 1/24000, so 24000 of them
    // make up the length of 1.
    h.histories[0].write(RepitchHead::speedOf(a, smoothed.left));
    h.histories[1].write(RepitchHead::speedOf(b, smoothed.right));
    const double pl = h.findReadIndex(T(1), h.histories[0], h.readStates[0], validCount);
    const double pr = h.findReadIndex(T(1), h.histories[1], h.readStates[1], validCount);
    return read(pl, pr);
}

template <typename T> typename EchoDelayLine<T>::Pair EchoDelayLine<T>::tickCrossfade(T a, T b) noexcept
{
    // Delay times are taken over only here, so a change during a fade waits until that fade has
    // ended.
    if (fadeRemaining == 0) {
        const std::uint64_t incoming = 1 - activeSlot;
        fadeTarget = static_cast<float>(incoming);
        fadeLength = static_cast<std::uint64_t>(0.025f * static_cast<float>(sampleRate));
        if (fadeLength >= 2 && fadeTarget != fadePosition) {
            // At 48000 Hz the length is 1200 samples, leaving 1199 steps of 1/1199 from one slot
            // to the other.
            fadeRemaining = fadeLength - 1;
            fadeStep = (fadeTarget - fadePosition) / static_cast<float>(fadeLength - 1);
        } else {
            fadePosition = fadeTarget;
            fadeRemaining = 0;
        }
        headDelays[incoming] = delaySamples();
        // Both slots record the same speeds every tick, so the active head's read states also fit
        // the incoming head's histories. The copy must come before activeSlot changes.
        fadeHeads[incoming].readStates = fadeHeads[activeSlot].readStates;
        activeSlot = incoming;
    }
    const auto speedA = static_cast<long long>(static_cast<double>(a) * unitSpeed);
    const auto speedB = static_cast<long long>(static_cast<double>(b) * unitSpeed);
    Pair r[2];
    // The slot without weight is advanced too; skipping it would make the two histories differ.
    for (int s = 0; s < 2; ++s) {
        FadeHead &h = fadeHeads[s];
        h.filledLength = std::min(h.historyCapacity, h.filledLength + 1);
        h.histories[0].write(speedA);
        h.histories[1].write(speedB);
        const double pl = h.findReadIndex(headDelays[s].left, h.histories[0], h.readStates[0], validCount);
        const double pr = h.findReadIndex(headDelays[s].right, h.histories[1], h.readStates[1], validCount);
        r[s] = read(pl, pr);
    }
    // The weight is taken before the step, so a fade begins at the old slot alone and the incoming
    // delay can change unheard.
    const float weight = fadePosition;
    if (fadeRemaining > 0) {
        --fadeRemaining;
        // Counting back from the target avoids summed rounding errors and ends exactly on 0 or 1.
        fadePosition = fadeTarget - static_cast<float>(fadeRemaining) * fadeStep;
    }
    return r[0] + Pair(T(weight)) * (r[1] - r[0]);
}

template <typename T> typename EchoDelayLine<T>::Pair EchoDelayLine<T>::tickRead(const Pair &o) noexcept
{
    // An offset of 0 is normal speed; a lasting offset of 1 doubles the speed and so halves the
    // distance to the head.
    const T a = dsp::fastExp2(o.left);
    const T b = dsp::fastExp2(o.right);
    return repitch ? tickRepitch(a, b) : tickCrossfade(a, b);
}

// The member templates are defined in this source, so another sample type needs its own
// instantiation here.
template class EchoDelayLine<float>;

} // namespace kelmara::blocks::echo
