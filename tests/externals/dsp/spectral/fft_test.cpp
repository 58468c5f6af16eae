// The real FFT against a direct DFT computed here in double, its inverse,
// and its refusals of sizes it cannot serve.
#include "externals/dsp/spectral/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

using kelmara::dsp::Complex;
using namespace kelmara::dsp::detail;

namespace {

// Returns n / 2 + 1 bins, since for real input the bins above n / 2 are conjugates of those below.
// The cost grows with the square of n.
std::vector<std::complex<double>> directDft(const std::vector<float> &x)
{
    const std::size_t n = x.size();
    std::vector<std::complex<double>> out(n / 2 + 1);
    for (std::size_t k = 0; k <= n / 2; ++k) {
        std::complex<double> s = 0;
        for (std::size_t i = 0; i < n; ++i) {
            // Taking k * i modulo n keeps the angle within one turn, so large products lose no
            // precision in the sine and cosine. For n = 4096, k = 2048 and i = 4095 the remainder
            // is 2048 and the angle -pi.
            const double a = -2.0 * std::numbers::pi * static_cast<double>((k * i) % n) / static_cast<double>(n);
            s += static_cast<double>(x[i]) * std::complex<double>(std::cos(a), std::sin(a));
        }
        out[k] = s;
    }
    return out;
}

std::vector<float> noise(std::size_t n, unsigned seed)
{
    std::mt19937 g(seed);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<float> x(n);
    for (float &v : x)
        v = u(g);
    return x;
}

// Owns one transform and buffers of matching size. The destructor destroys the handle, so an
// object must not be copied: both copies would destroy the same one.
struct Transform {
    explicit Transform(std::size_t n) : fft(fftCreate(n)), bins(n / 2 + 1), samples(n) {}
    ~Transform() { fftDestroy(fft); }
    FftVdsp *fft;
    std::vector<Complex<float>> bins;
    std::vector<float> samples;
};

} // namespace

TEST(RealFft, forward_is_the_plain_dft_at_every_size)
{
    for (const std::size_t n : {2u, 4u, 8u, 16u, 32u, 64u, 512u, 1024u, 4096u}) {
        SCOPED_TRACE(n);
        Transform t(n);
        const auto x = noise(n, static_cast<unsigned>(n));
        fftForward(t.fft, x.data(), t.bins.data());
        const auto want = directDft(x);
        // Float error grows with log N and the rms of a bin (sqrt N / sqrt 3).
        const double tolerance = 2e-6 * std::sqrt(static_cast<double>(n)) * std::log2(static_cast<double>(n) + 1) + 1e-6;
        for (std::size_t k = 0; k <= n / 2; ++k) {
            ASSERT_NEAR(t.bins[k].real, want[k].real(), tolerance) << k;
            ASSERT_NEAR(t.bins[k].imag, want[k].imag(), tolerance) << k;
        }
        // Bins 0 and n / 2 of a real signal have no sine part. Exact zeros also rule out a packed
        // layout that keeps the real part of bin n / 2 in the imaginary part of bin 0.
        EXPECT_EQ(t.bins[0].imag, 0.0f);
        EXPECT_EQ(t.bins[n / 2].imag, 0.0f);
    }
}

TEST(RealFft, simple_signals_give_their_known_spectra)
{
    const std::size_t n = 512;
    Transform t(n);
    // The lambdas capture nothing, as they must to convert to function pointers, so the size
    // reaches them as an argument. The expected bins fix the forward scale at one: a constant 1
    // sums to 512 in bin 0, and one cosine period gives 256 in bin 1.
    const struct {
        const char *name;
        double (*signal)(std::size_t i, std::size_t n);
        double (*bin)(std::size_t k, std::size_t n);
    } rows[] = {
        {"impulse", [](std::size_t i, std::size_t) { return i == 0 ? 1.0 : 0.0; }, [](std::size_t, std::size_t) { return 1.0; }},
        {"constant", [](std::size_t, std::size_t) { return 1.0; },
         [](std::size_t k, std::size_t m) { return k == 0 ? double(m) : 0.0; }},
        {"cosine", [](std::size_t i, std::size_t m) { return std::cos(2 * std::numbers::pi * double(i) / double(m)); },
         [](std::size_t k, std::size_t m) { return k == 1 ? double(m) / 2 : 0.0; }},
        {"alternating", [](std::size_t i, std::size_t) { return i % 2 ? -1.0 : 1.0; },
         [](std::size_t k, std::size_t m) { return k == m / 2 ? double(m) : 0.0; }},
    };
    for (const auto &r : rows) {
        for (std::size_t i = 0; i < n; ++i)
            t.samples[i] = static_cast<float>(r.signal(i, n));
        fftForward(t.fft, t.samples.data(), t.bins.data());
        for (std::size_t k = 0; k <= n / 2; ++k) {
            ASSERT_NEAR(t.bins[k].real, r.bin(k, n), 1e-4) << r.name << " " << k;
            ASSERT_NEAR(t.bins[k].imag, 0.0, 1e-4) << r.name << " " << k;
        }
    }
}

TEST(RealFft, inverse_restores_the_input)
{
    for (const std::size_t n : {2u, 8u, 512u, 4096u, 16384u}) {
        Transform t(n);
        const auto x = noise(n, 7);
        fftForward(t.fft, x.data(), t.bins.data());
        // The forward transform is unscaled, so getting the input back needs the factor 1 / n in
        // the inverse.
        fftInverse(t.fft, t.bins.data(), t.samples.data());
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_NEAR(t.samples[i], x[i], 2e-6) << n << " " << i;
    }
}

TEST(RealFft, inverse_is_the_inverse_dft_scaled_and_ignores_the_real_bins_imaginary_parts)
{
    const std::size_t n = 64;
    Transform t(n);
    std::mt19937 g(3);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    // Bins 0 and n / 2 get random imaginary parts as well. The sum below leaves them out, so an
    // inverse that used them would miss the tolerance.
    for (auto &b : t.bins)
        b = {u(g), u(g)};
    fftInverse(t.fft, t.bins.data(), t.samples.data());
    for (std::size_t i = 0; i < n; ++i) {
        // The spectrum of a real signal: bins above N/2 are the conjugates.
        double s = t.bins[0].real + (i % 2 ? -1.0 : 1.0) * t.bins[n / 2].real;
        for (std::size_t k = 1; k < n / 2; ++k) {
            const double a = 2.0 * std::numbers::pi * double(k * i) / double(n);
            // Bin k and its conjugate at n - k add up to twice the real part of their product with
            // the rotation.
            s += 2.0 * (t.bins[k].real * std::cos(a) - t.bins[k].imag * std::sin(a));
        }
        ASSERT_NEAR(t.samples[i], s / double(n), 1e-6) << i;
    }
}

TEST(RealFft, destroying_nothing_is_accepted)
{
    fftDestroy(nullptr);
}

TEST(RealFftDeathTest, sizes_it_cannot_serve_fail_their_assertions)
{
    // The matched text tells the refusals apart: 513 is odd and stops at the first assertion,
    // while 0 and 768 are even and get as far as the setups. 768 is 3 * 256, not a power of two.
    EXPECT_DEATH(fftDestroy(fftCreate(513)), "size % 2 == 0");
    EXPECT_DEATH(fftDestroy(fftCreate(0)), "mpSetupForwardReal && mpSetupInverseReal");
    EXPECT_DEATH(fftDestroy(fftCreate(768)), "mpSetupForwardReal && mpSetupInverseReal");
}
