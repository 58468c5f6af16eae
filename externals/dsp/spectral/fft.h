#pragma once

// The real FFT of the spectral engines: N real samples to the N/2 + 1 bins
// of the plain DFT, X[k] = sum x[n] e^(-2 pi i k n / N), X[0] and X[N/2]
// real, and back, scaled by 1/N so that the inverse undoes the forward.
// Underneath is a complex radix-2 FFT of N/2 points on the samples taken
// in pairs, with the twist that separates the even and odd halves. Tables
// and the work buffer are made by fftCreate; no transform allocates.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "externals/dsp/complex.h"

namespace kelmara::dsp::detail {

/// The tables of one size, shared by the forward and the inverse set-up.
struct FftTables {
    std::size_t points = 0;                      // M = N / 2 complex points
    std::vector<std::uint32_t> bitReverse;       // the permutation's pairs (i, j), i < j
    std::vector<Complex<float>> stageTwiddles;   // e^(-2 pi i j / len) for each stage, concatenated
    std::vector<Complex<float>> twist;           // e^(-2 pi i k / N), k = 0 .. M - 1
};

struct FftSetup {
    std::shared_ptr<const FftTables> tables;
    bool inverse = false;
};

struct FftVdsp {
    /// An odd size fails "size % 2 == 0"; a size the tables cannot serve (not
    /// a power of two) leaves the set-ups missing and fails
    /// "mpSetupForwardReal && mpSetupInverseReal".
    explicit FftVdsp(std::size_t size);

    std::unique_ptr<FftSetup> mpSetupForwardReal;
    std::unique_ptr<FftSetup> mpSetupInverseReal;
    /// N floats: the real parts of the M points, then their imaginary parts.
    std::vector<float> work;
    std::size_t size;
};

/// A transform of size N, or null.
FftVdsp *fftCreate(std::size_t size);
/// x: N samples; X: N/2 + 1 bins.
void fftForward(FftVdsp *fft, const float *x, Complex<float> *X) noexcept;
/// X: N/2 + 1 bins, the imaginary parts of the first and last ignored; x: N samples.
void fftInverse(FftVdsp *fft, const Complex<float> *X, float *x) noexcept;
/// Null is accepted.
void fftDestroy(FftVdsp *fft) noexcept;

} // namespace kelmara::dsp::detail
