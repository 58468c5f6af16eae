/*
 * Builds the filter tables that BitzelPolyPhaseKernel hands out, and clears the running state of
 * the float resampler. Two filters are designed at 16 phases per sample, one as plain taps and one
 * as a band-limited step. expandForCubicInterpolation adds the neighbours each phase needs, and
 * tables() packs four adjacent phases into the lanes of a record, so that one weight per lane
 * interpolates between phases. The first caller does this work and later ones share the result.
 */
#include "externals/devices/bitzel/blocks/devices/bitzel/resampler.h"

#include <cmath>
#include <complex>
#include <mutex>
#include <numbers>

#include "externals/dsp/oversampling/fir_design.h"
#include "externals/dsp/oversampling/single_frequency_dft.h"
#include "externals/dsp/windows/window_function.h"

namespace kelmara::blocks::bitzel {

namespace detail {

namespace {

constexpr std::uint64_t kPhases = 16;
constexpr std::uint64_t kDelay = 31;
constexpr std::uint64_t kLength = 2 * kPhases * kDelay + 1; // 993
constexpr std::uint64_t kCentre = kLength / 2;              // 496

// The stop-band ripple of a four-point cubic interpolator at the edge of
// the band, relative to its pass-band: what the phases need not beat.
double rippleTarget()
{
    const std::array<double, 9> x{0.0, -1.0 / 16, 0.0, 9.0 / 16, 1.0, 9.0 / 16, 0.0, -1.0 / 16, 0.0};
    const double pi = std::numbers::pi;
    // For these nine points the ratio is about 3.5e-5 / 2, or 1.7e-5, near -95 dB.
    return std::abs(dsp::singleFrequencyDft(x, 31 * pi / 32) / dsp::singleFrequencyDft(x, pi / 32));
}

struct Tables {
    std::array<Lanes, 4> cubic{};
    std::array<PolyphaseRecord, 17> records{};
    std::vector<std::vector<float>> sampling, step;
};

std::vector<std::vector<float>> designSampling(double ripple)
{
    const auto params = dsp::FirOversamplingFilterParameters::designWithDelay(kDelay, ripple);
    std::vector<std::vector<float>> out;
    for (const auto &branch : params.makeLthBandPolyphaseCoeffs<float>(kPhases))
        out.emplace_back(branch.begin(), branch.end());
    return out;
}

std::vector<std::vector<float>> designStep(double ripple)
{
    const auto window = dsp::detail::WindowFunctionGenerator<double>{kLength}(
        dsp::WindowPrototype::Kaiser{dsp::kaiserBeta(ripple)});
    std::vector<double> a(kLength), s(kLength + 15, 1.0);
    for (std::uint64_t i = 0; i < kLength; ++i) {
        const double angle = std::numbers::pi * (static_cast<double>(i) - static_cast<double>(kCentre)) / 16.0;
        // Only the centre, i = 496, takes the series, as sin(angle) / angle would be 0 / 0 there;
        // the next angle is already pi / 16.
        a[i] = window[i] * (std::fabs(angle) < 0.00040283203125 ? 1.0 - angle * angle / 6.0 : std::sin(angle) / angle);
    }
    // Integrates outward from the centre by the trapezoidal rule in steps of 1/16 sample, then
    // mirrors, so that s[k] + s[992 - k] = 1.
    s[kCentre] = 0.5;
    for (std::uint64_t i = kCentre + 1; i < kLength; ++i)
        s[i] = s[i - 1] + (a[i - 1] + a[i]) * 0.5 * 0.0625;
    for (std::uint64_t k = 0; k < kCentre; ++k)
        s[k] = 1.0 - s[kLength - 1 - k];
    std::vector<std::vector<float>> out(kPhases);
    // The highest index is 15 + 16 * 62 = 1007: the 15 ones padded onto s give phases 1 to 15 a
    // settled last entry.
    for (std::uint64_t o = 0; o < kPhases; ++o)
        for (std::uint64_t k = 0; k < 63; ++k)
            out[o].push_back(static_cast<float>(s[o + 16 * k]));
    return out;
}

const Tables &tables()
{
    static Tables t;
    static std::once_flag once;
    std::call_once(once, [] {
        // Entry p weights the four neighbours for the p-th power of the fraction: fraction 0
        // yields the second neighbour, fraction 1 the third.
        t.cubic = {Lanes(0.0f, 1.0f, 0.0f, 0.0f), Lanes(-0.5f, 0.0f, 0.5f, 0.0f), Lanes(1.0f, -2.5f, 2.0f, -0.5f),
                   Lanes(-0.5f, 1.5f, -1.5f, 0.5f)};
        const double ripple = rippleTarget();
        t.sampling = designSampling(ripple);
        t.step = designStep(ripple);
        const auto e = expandForCubicInterpolation(t.sampling, 0.0f);
        const auto es = expandForCubicInterpolation(t.step, 1.0f);
        for (std::size_t r = 0; r < 17; ++r) {
            std::array<Lanes, 64> temporary{};
            for (std::size_t m = 0; m < 63; ++m)
                temporary[m] = Lanes(e[r][m], e[r + 1][m], e[r + 2][m], e[r + 3][m]);
            auto &record = t.records[r];
            // call_once runs the build again if an earlier attempt threw, so a partly filled list
            // is emptied first.
            record.taps.clear();
            // The taps are stored in reverse; temporary[63] was never filled, so taps[0] is zero.
            for (std::size_t k = 0; k < 64; ++k)
                record.taps.push_back(temporary[63 - k]);
            for (std::size_t k = 0; k < 65; ++k) {
                record.residual[k] = Lanes(es[r][k], es[r + 1][k], es[r + 2][k], es[r + 3][k]);
                // Taking away the ideal step leaves a residual that ends at 0. In phase 0 the
                // centre s[496] lands on k = 31 + 1 = 32 and gives 0.5 - 1 = -0.5.
                if (k >= 32)
                    record.residual[k] -= Lanes(1.0f);
            }
        }
    });
    return t;
}

} // namespace

std::vector<std::vector<float>> expandForCubicInterpolation(const std::vector<std::vector<float>> &phases, float edge)
{
    const std::size_t n = phases[0].size();
    std::vector<std::vector<float>> e(20);
    for (std::size_t o = 0; o < 16; ++o) {
        e[1 + o].push_back(0.0f);
        e[1 + o].insert(e[1 + o].end(), phases[o].begin(), phases[o].end());
        e[1 + o].push_back(edge);
    }
    // Row r + 1 holds phase r. Phase -1 is phase 15 one sample later, hence the extra zero; phases
    // 16 to 18 are phases 0 to 2 one sample earlier, hence the extra edge value.
    e[0] = {0.0f, 0.0f};
    e[0].insert(e[0].end(), phases[15].begin(), phases[15].end());
    for (std::size_t o = 0; o < 3; ++o) {
        e[17 + o] = phases[o];
        e[17 + o].push_back(edge);
        e[17 + o].push_back(edge);
    }
    for (auto &v : e)
        v.resize(n + 2);
    return e;
}

std::vector<std::vector<float>> samplingPhases() { return tables().sampling; }
std::vector<std::vector<float>> stepPhases() { return tables().step; }

// Building here means the noexcept accessors below find the tables ready and need not allocate.
BitzelPolyPhaseKernel::BitzelPolyPhaseKernel() { tables(); }
const std::array<Lanes, 4> &BitzelPolyPhaseKernel::cubicPoly() noexcept { return tables().cubic; }
const std::array<PolyphaseRecord, 17> &BitzelPolyPhaseKernel::polyphaseKernels() noexcept { return tables().records; }

} // namespace detail

void BitzelResampler<float>::reset() noexcept
{
    m_previousPhase = m_threshold = m_held = m_previousInput = 0.0f;
    m_accumulator.fill(Lanes(0.0f));
    m_accumulatorIndex = 0;
    m_history.fill(Lanes(0.0f));
    m_hold.fill(0.0f);
    m_holdIndex = 0;
}

} // namespace kelmara::blocks::bitzel
