#pragma once

// Independent computations the DSP blocks' tests compare with, in double.

#include <complex>
#include <vector>

namespace dsp_reference {

/// I0(x) by its power series: the sum of ((x/2)^k / k!)^2 until the terms vanish.
inline double besselI0(double x)
{
    double term = 1, sum = 1;
    for (int k = 1; k < 500 && term > 1e-18 * sum; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

/// The DFT of x at one angular frequency (radians per sample).
inline std::complex<double> dft(const std::vector<double> &x, double omega)
{
    std::complex<double> sum = 0;
    for (std::size_t k = 0; k < x.size(); ++k)
        sum += x[k] * std::polar(1.0, -omega * double(k));
    return sum;
}

} // namespace dsp_reference
