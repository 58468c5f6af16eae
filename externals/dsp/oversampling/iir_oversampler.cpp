#include "externals/dsp/oversampling/iir_oversampler.h"

#include <array>
#include <cmath>
#include <complex>

#include "externals/dsp/oversampling/single_frequency_dft.h"

namespace kelmara::dsp {

namespace {

// 0.5 (A0(z^2) + z^-1 A1(z^2)) at z = e^(i w).
std::complex<double> response(const std::vector<double> &c, double w)
{
    const std::complex<double> z2inv = std::polar(1.0, -2.0 * w);
    std::complex<double> chains[2] = {1.0, std::polar(1.0, -w)};
    for (std::size_t i = 0; i < c.size(); ++i)
        chains[i % 2] *= (c[i] + z2inv) / (1.0 + c[i] * z2inv);
    return 0.5 * (chains[0] + chains[1]);
}

} // namespace

double ParallelAllpassStructureCoefficients::delay(double w) const
{
    const double low = 0.8 * w, high = 1.25 * w;
    const double phaseStep = std::arg(response(coefficients, high) * std::conj(response(coefficients, low)));
    return -phaseStep / (high - low) * 0.5;
}

template <>
IirOversamplingFilterParameters<2> IirOversamplingFilterParameters<2>::defaultParameters()
{
    const ParallelAllpassStructureCoefficients halfBand{{0.025297819489408, 0.097760856478587, 0.208593501282756,
                                                         0.34732425726671, 0.505996957989482, 0.682655861844922,
                                                         0.8842750394162}};
    return {{halfBand, halfBand}};
}

template <int Stages> std::pair<double, double> IirOversamplingFilterParameters<Stages>::delayUpAndDown(int count) const
{
    double oneWay = 0;
    for (int s = 0; s < count; ++s)
        oneWay += stages[s].delay(0.05) / std::exp2(s);
    return {2 * oneWay, oneWay};
}

template struct IirOversamplingFilterParameters<2>;
template class IirPolyphaseOversamplingStage<Vec<float, 4>>;
template class IirOversampler<Vec<float, 4>, 2>;
template std::array<Vec<float, 4>, 4> IirOversampler<Vec<float, 4>, 2>::tickUp<2>(const Vec<float, 4> &);
template Vec<float, 4> IirOversampler<Vec<float, 4>, 2>::tickDown<2>(const std::array<Vec<float, 4>, 4> &);

template std::complex<double> singleFrequencyDft<double, std::array<double, 9>>(const std::array<double, 9> &,
                                                                                 const double &);

} // namespace kelmara::dsp
