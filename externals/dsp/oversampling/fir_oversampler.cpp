#include "externals/dsp/oversampling/fir_oversampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelmara::dsp {

namespace {

double attenuation(double ripple) { return -20.0 * std::log10(ripple); }

} // namespace

double kaiserBeta(double ripple) noexcept
{
    const double a = attenuation(ripple);
    if (a > 50.0)
        return 0.1102 * (a - 8.7);
    if (a > 21.0)
        return 0.5842 * std::pow(a - 21.0, 0.4) + 0.07886 * (a - 21.0);
    return 0.0;
}

double kaiserLength(double transitionWidth, double ripple) noexcept
{
    const double a = attenuation(ripple);
    return std::max(0.0, (a - 7.95) / (14.36 * transitionWidth / (2.0 * std::numbers::pi))) + 1.0;
}

FirOversamplingFilterParameters FirOversamplingFilterParameters::designWithDelay(std::uint64_t delay, double ripple) noexcept
{
    return {delay, kaiserBeta(ripple)};
}

FirOversamplingFilterParameters FirOversamplingFilterParameters::designWithPassbandEdge(double passbandEdge,
                                                                                        double ripple) noexcept
{
    const double length = kaiserLength(std::numbers::pi - passbandEdge, ripple);
    return {static_cast<std::uint64_t>(std::ceil((length - 1.0) * 0.5)), kaiserBeta(ripple)};
}

template std::vector<AlignedVector<float>> FirOversamplingFilterParameters::makeLthBandPolyphaseCoeffs<float>(std::uint64_t) const;
template std::vector<AlignedVector<StereoPair<float>>>
FirOversamplingFilterParameters::makeLthBandPolyphaseCoeffs<StereoPair<float>>(std::uint64_t) const;
template std::vector<AlignedVector<Vec<double, 2>>>
FirOversamplingFilterParameters::makeLthBandPolyphaseCoeffs<Vec<double, 2>>(std::uint64_t) const;

template class FirOversampler<StereoPair<float>, 2>;
template class FirOversampler<Vec<double, 2>, 2>;
template std::array<StereoPair<float>, 4> FirOversampler<StereoPair<float>, 2>::tickUp<2>(const StereoPair<float> &);
template StereoPair<float> FirOversampler<StereoPair<float>, 2>::tickDown<2>(const std::array<StereoPair<float>, 4> &);
template std::array<Vec<double, 2>, 4> FirOversampler<Vec<double, 2>, 2>::tickUp<2>(const Vec<double, 2> &);
template Vec<double, 2> FirOversampler<Vec<double, 2>, 2>::tickDown<2>(const std::array<Vec<double, 2>, 4> &);

} // namespace kelmara::dsp
