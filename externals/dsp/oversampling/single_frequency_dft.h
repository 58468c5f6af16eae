#pragma once

// The response of a short kernel at one frequency, for filter design.

#include <cmath>
#include <complex>
#include <cstddef>

namespace kelmara::dsp {

/// The sum over k of x[k] e^(-i w k), from zero in index order.
template <typename T, typename Array> std::complex<T> singleFrequencyDft(const Array &x, const T &w)
{
    std::complex<T> sum{};
    for (std::size_t k = 0; k < x.size(); ++k) {
        const T angle = static_cast<T>(k) * w;
        sum += x[k] * std::complex<T>(std::cos(angle), -std::sin(angle));
    }
    return sum;
}

} // namespace kelmara::dsp
