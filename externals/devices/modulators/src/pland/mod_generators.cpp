/*
 * Turns a phase in cycles into control values through a set of interchangeable generators:
 * crossfaded waveforms, stepped Euclidean envelopes, random pulses, a skewed ramp and a random
 * walk. The macro setters work out weights, thresholds and exponents ahead, and tick applies them.
 * Generators with state notice a new step when the phase falls below the one kept from the last
 * tick, so ticks must follow in phase order.
 */
#include "externals/devices/modulators/blocks/pland/mod_generators.h"

#include "externals/dsp/fast_math.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace kelmara::blocks::pland {

namespace {

float fraction(float v) noexcept { return v - std::floor(v); }
// The phase triangle: 0 at 0, +1 at 0.25, 0 at 0.5, -1 at 0.75.
float phaseTriangle(float p) noexcept { return 1.0f - std::fabs(2.0f - std::fabs(4.0f * p - 3.0f)); }
// |v| folded onto 0..1..0 over a period of 2.
float foldedUnit(float v) noexcept
{
    const float t = std::fmod(std::fabs(v), 2.0f);
    return t < 1.0f ? t : 2.0f - t;
}

} // namespace

float detail::modRandomStep(dsp::UniformNoiseBase<unsigned int> &n) noexcept
{
    return dsp::uniformBipolarStep(n) + 3.0f;
}

// Basic shapes

void BasicShapesModGenerator::setMacro1(float m) noexcept
{
    // i1 takes the even shapes and i2 the odd ones, and each index changes where its own weight is
    // 0, so the sweep has no jump. With m = 0.5, scaled is 0.75, i1 is 2, i2 is 1 and both weights
    // are 0.5.
    const float scaled = 1.5f * m;
    i1 = static_cast<std::uint64_t>(std::min(2.0f * std::round(scaled), 3.0f));
    i2 = static_cast<std::uint64_t>(std::min(2.0f * std::floor(scaled) + 1.0f, 3.0f));
    const float tri = foldedUnit(3.0f * m);
    w1 = 1.0f - tri;
    w2 = tri;
}

void BasicShapesModGenerator::setMacro2(float m) noexcept
{
    m2 = m;
    fold = 4.0f * m + 1.0f;
    pulseWidth = 0.45f * m + 0.5f;
}

float BasicShapesModGenerator::shape(std::uint64_t i, float p) const noexcept
{
    const auto folded = [this](float s) {
        const float k = fold * 0.25f * s;
        return dsp::sineFullPeriod(fraction(k));
    };
    switch (i) {
    case 0: {
        const float s = dsp::sineFullPeriod(p);
        return s + m2 * (folded(s) - s);
    }
    case 1: {
        const float s = phaseTriangle(p);
        return s + m2 * (folded(s) - s);
    }
    case 2: {
        // The ramp has slope 2 / a and starts again at a, lined up to end on 1. With m2 = 1, a is
        // 0.5 and the cycle holds two full ramps.
        const float a = 1.0f - 0.5f * m2;
        return p < a ? 2.0f * p / a - 1.0f : 2.0f * (p - 1.0f) / a + 1.0f;
    }
    default: return p < pulseWidth ? 1.0f : -1.0f;
    }
}

// Euclidean

namespace {

using Group = boost::container::static_vector<int, 16>;
using Groups = boost::container::static_vector<Group, 16>;

// Splits the groups as Euclid's algorithm does until the remainder is 1 or less. k must be at
// least 1, as it divides. No split leaves an empty group, so there are never more groups than
// entries, and 16 entries fit the fixed capacity.
void euclidRecursive(int k, Groups &groups) noexcept
{
    for (;;) {
        const int n = static_cast<int>(groups.front().size());
        const int q = n / k;
        int r = n % k;
        if (q >= 2)
            r = k;
        if (r <= 1)
            return;
        // Split every group at n - r: the heads, then the tails.
        const auto cut = static_cast<std::size_t>(n - r);
        Groups heads, tails;
        for (const Group &g : groups) {
            const std::size_t h = std::min(g.size(), cut);
            heads.emplace_back(g.begin(), g.begin() + static_cast<std::ptrdiff_t>(h));
            if (g.size() > cut)
                tails.emplace_back(g.begin() + static_cast<std::ptrdiff_t>(cut), g.end());
        }
        groups = heads;
        for (const Group &t : tails)
            groups.push_back(t);
        k = r;
    }
}

} // namespace

boost::container::static_vector<int, 16> euclideanPattern(int n, int k) noexcept
{
    Groups groups(1);
    for (int i = 0; i < n; ++i)
        groups.front().push_back(i < k ? 1 : 0);
    euclidRecursive(k, groups);
    Group out;
    // The front group is the longest, so its size bounds the columns. For n = 8 and k = 3 the
    // groups go from 11100000 to 11100, 000 and then 111, 000, 00, which read by column give
    // 10010010.
    for (std::size_t j = 0; j < groups.front().size(); ++j)
        for (const Group &g : groups)
            if (g.size() > j)
                out.push_back(g[j]);
    return out;
}

void EuclideanModulator::setMacro1(float m) noexcept
{
    steps = std::min(static_cast<int>(std::floor(14.0f * m + 3.0f)), 16);
    regenerate = true;
}

void EuclideanModulator::setPhaseOffset(float o) noexcept
{
    // Whole steps of the offset rotate the sequence; the rest, less o itself, shifts the phase
    // within a step. With 8 steps and o = 0.3, scaled is 2.4, rotation 2 and fractionalOffset 0.1.
    const float scaled = static_cast<float>(steps) * o;
    rotation = static_cast<int>(std::floor(scaled));
    fractionalOffset = scaled - (std::floor(scaled) + o);
}

void EuclideanModulator::regenerateSequence() noexcept
{
    const int n = std::max(steps, 2);
    // k stays from 1 to n - 1, so a pattern has at least one pulse and one rest.
    const int k = std::min(static_cast<int>(std::floor(static_cast<float>(n - 1) * density + 1.0f)), n - 1);
    sequence = euclideanPattern(n, std::max(k, 1));
}

float EuclideanModulator::tick(float p) noexcept
{
    const float sp = fraction(p + fractionalOffset);
    if (sp < lastPhase) {
        if (regenerate) {
            regenerateSequence();
            regenerate = false;
        }
        ++current;
        if (current >= static_cast<int>(sequence.size()))
            current = 0;
    }
    lastPhase = sp;
    const int len = static_cast<int>(sequence.size());
    // The second modulo handles a negative rotation: current 1, rotation -3 and len 8 give -2,
    // then 6.
    const int index = ((current + rotation) % len + len) % len;
    return (1.0f - sp) * static_cast<float>(sequence[static_cast<std::size_t>(index)]);
}

// Pulsate

void Pulsate::setMacro1(float m) noexcept
{
    // The three chances open one after another: c1 climbs from 0.1 to 0.9 over the first third of
    // m, then c2 and c3 each from 0 to 0.9 over theirs.
    c1 = 0.1f + 2.4024022f * std::clamp(m, 0.0f, 0.333f);
    c2 = 2.7027025f * std::clamp(m, 0.333f, 0.666f) - 0.89999992f;
    c3 = 2.6946108f * std::clamp(m, 0.666f, 1.0f) - 1.7946109f;
}

void Pulsate::setMacro2(float m) noexcept { length = 0.01f + 2.99f * dsp::fastPower(std::max(m, 0.000001f), 2.0f); }

void Pulsate::reset() noexcept
{
    seed();
    counter = 0;
    height = 0;
    previousPhase = 0;
    first = true;
}

float Pulsate::tick(float p) noexcept
{
    if (first) {
        // The random sequence continues as if the generator had run from phase 0.
        previousPhase = fraction(p - normalisedFrequency);
        // n counts the quarters begun so far, less one if a quarter begins on this very sample, as
        // the code below draws for that one itself. At p = 0.6 it is 3, so six values are skipped.
        int n = static_cast<int>(std::floor(4.0f * p)) + 1;
        if (fraction(4.0f * p) < fraction(4.0f * previousPhase))
            --n;
        for (int i = 0; i < 2 * n; ++i)
            detail::modRandomStep(random);
        first = false;
    }
    if (fraction(4.0f * p) < fraction(4.0f * previousPhase)) {
        // Both values are drawn even if the pulse is then refused: the skip above counts on two
        // per quarter.
        const float r = detail::modRandomStep(random) * 0.5f - 1.0f;
        const float h = detail::modRandomStep(random) - 3.0f;
        const float threshold = fraction(p) < fraction(previousPhase)               ? c1
                                : fraction(2.0f * p) < fraction(2.0f * previousPhase) ? c2
                                                                                      : c3;
        if (r < threshold) {
            height = h;
            counter = 0;
        }
    }
    previousPhase = p;
    // Before the first frequency the quotient is unbounded: the pulse never ends.
    const float cycles = length / normalisedFrequency;
    // cycles holds a count of samples, and converting a float beyond 64 bits would be undefined. A
    // length of 0.5 at 1/128 cycle per sample gives 65.
    const std::uint64_t limit =
        cycles < 1.8e19f ? static_cast<std::uint64_t>(cycles) + 1 : ~static_cast<std::uint64_t>(0);
    const float out = counter < limit ? height : 0.0f;
    ++counter;
    return out;
}

// Ramp

void RampModGenerator::setMacro2(float m) noexcept
{
    // The exponent is 1 in the middle and 7 at both ends, so inverted switches at 0.5, where both
    // curves are straight.
    inverted = m >= 0.5f;
    const float d = 2.0f * m - 1.0f;
    e = 6.0f * d * d + 1.0f;
}

float RampModGenerator::tick(float p) const noexcept
{
    const float x = p < a ? 2.0f * p / a - 1.0f : 2.0f * (a - p) / (1.0f - a) + 1.0f;
    const float v = (x + 1.0f) / 2.0f;
    if (v == 0.0f || v == 1.0f)
        return x;
    return inverted ? 1.0f - 2.0f * dsp::fastPower(1.0f - v, e) : 2.0f * dsp::fastPower(v, e) - 1.0f;
}

// Wander

void Wander::setMacro1(float m) noexcept
{
    // The weights sum to 1: m = 0 is all walk, 0.5 all random value, 1 all coin, and 0.25 half
    // walk and half random.
    walkWeight = 1.0f - 2.0f * std::clamp(m, 0.0f, 0.5f);
    randomWeight = foldedUnit(2.0f * m);
    coinWeight = 2.0f * std::clamp(m, 0.5f, 1.0f) - 1.0f;
}

void Wander::setMacro2(float m) noexcept
{
    smoothness = 1.0f - 2.5f * std::clamp(m, 0.0f, 0.4f);
    glide = 1.6666667f - 1.6666666f * std::clamp(m, 0.4f, 1.0f);
}

void Wander::reset() noexcept
{
    random.x = 0xffffffffu;
    random.y = 0x003f28e2u;
    // With the last phase at 1, the first tick below 1 starts a segment at once.
    previousPhase = 1.0f;
    start = target = walk = 0;
}

float Wander::tick(float p) noexcept
{
    if (p < previousPhase) {
        start = target;
        const float r = detail::modRandomStep(random) - 3.0f;
        const float sign = r > 0.0f ? 1.0f : -1.0f;
        float next = walk + 0.25f * sign;
        // A step past the edge is turned back, so walk moves in quarters within -1 to 1: from 1, a
        // step up lands on 0.75.
        if (next > 1.0f || next < -1.0f)
            next = walk - 0.25f * sign;
        walk = next;
        target = coinWeight * sign + randomWeight * r + walkWeight * walk;
    }
    previousPhase = p;
    const float lin = glide == 0.0f ? 1.0f : std::min(p / glide, 1.0f);
    const float ease = p < 0.5f ? 2.0f * p * p : 1.0f - 2.0f * (1.0f - p) * (1.0f - p);
    const float d = target - start;
    return start + d * lin + smoothness * d * (ease - lin);
}

// The set

detail::ModGenerators detail::makeModGenerators()
{
    // Selection uses the type's number as the index, so this order and that of the macro names
    // below must both follow ModGeneratorType.
    return {std::make_unique<ModGenerator<Alternate>>(), std::make_unique<ModGenerator<BasicShapesModGenerator>>(),
            std::make_unique<ModGenerator<EuclideanModulator>>(), std::make_unique<ModGenerator<Pulsate>>(),
            std::make_unique<ModGenerator<RampModGenerator>>(), std::make_unique<ModGenerator<Wander>>()};
}

const std::array<std::pair<std::string, std::string>, static_cast<int>(ModGeneratorType::count)> &
getModGeneratorMacroNameList()
{
    static const std::array<std::pair<std::string, std::string>, static_cast<int>(ModGeneratorType::count)> list{{
        {"L1", "L2"},
        {"Shape", "Fold"},
        {"Steps", "Pulses"},
        {"Chance", "Length"},
        {"Shape", "Slope"},
        {"Morph", "Step"},
    }};
    return list;
}

} // namespace kelmara::blocks::pland
