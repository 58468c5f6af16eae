/*
 * Computes real transforms in both directions by treating neighbouring samples as one complex
 * number and running a half-length complex FFT. fftCreate builds the tables once, and the forward
 * and inverse set-ups share them read-only. fftForward packs the samples into the work buffer,
 * transforms there and then separates the spectrum into bins; fftInverse rebuilds the packed
 * spectrum, transforms with the two halves of the buffer exchanged, and unpacks. Both overwrite
 * the same work buffer, so one FftVdsp can run only one transform at a time.
 */
#include "externals/dsp/spectral/fft.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "externals/dsp/debugging/failed_assertion.h"

namespace kelmara::dsp::detail {

namespace {

// n & (n - 1) clears the lowest set bit: 8 & 7 is 0, but 12 & 11 leaves 8. Zero would pass that
// test, hence the separate check.
bool isPowerOfTwo(std::size_t n) noexcept { return n != 0 && (n & (n - 1)) == 0; }

// The angle is in turns and runs clockwise, the sign of the forward DFT: a quarter turn gives -i.
// It is worked out in double and rounded to float only at the end.
Complex<float> unit(double turns) noexcept
{
    const double a = -2.0 * std::numbers::pi * turns;
    return {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
}

// Tables for N real samples; none for a size that is not a power of two.
std::shared_ptr<const FftTables> makeTables(std::size_t size)
{
    // The upper limit keeps each index below 2^30, so the casts to 32 bits lose nothing.
    if (!isPowerOfTwo(size) || size < 2 || size > (std::size_t{1} << 31))
        return nullptr;
    auto t = std::make_shared<FftTables>();
    const std::size_t m = size / 2;
    t->points = m;
    std::size_t bits = 0;
    while ((std::size_t{1} << bits) < m)
        ++bits;
    // Only pairs with i < j are stored, so no pair is swapped twice, which would undo it. For 8
    // points, 1 (001) goes with 4 (100) and 3 with 6; 0, 2, 5 and 7 map to themselves and need no
    // entry.
    for (std::size_t i = 0; i < m; ++i) {
        std::size_t j = 0;
        for (std::size_t b = 0; b < bits; ++b)
            j |= ((i >> b) & 1) << (bits - 1 - b);
        if (i < j) {
            t->bitReverse.push_back(static_cast<std::uint32_t>(i));
            t->bitReverse.push_back(static_cast<std::uint32_t>(j));
        }
    }
    for (std::size_t len = 2; len <= m; len <<= 1)
        for (std::size_t j = 0; j < len / 2; ++j)
            t->stageTwiddles.push_back(unit(static_cast<double>(j) / static_cast<double>(len)));
    for (std::size_t k = 0; k < m; ++k)
        t->twist.push_back(unit(static_cast<double>(k) / static_cast<double>(size)));
    return t;
}

std::unique_ptr<FftSetup> makeSetup(std::shared_ptr<const FftTables> tables, bool inverse)
{
    // Missing tables become a missing set-up, which the constructor tests for.
    if (!tables)
        return nullptr;
    return std::make_unique<FftSetup>(FftSetup{std::move(tables), inverse});
}

// The forward complex DFT of the m points (re[i], im[i]) in place; the
// inverse (unscaled) is the same run on (im, re).
void complexFft(const FftTables &t, float *re, float *im) noexcept
{
    const std::size_t m = t.points;
    const std::uint32_t *p = t.bitReverse.data();
    for (std::size_t k = 0; k < t.bitReverse.size(); k += 2) {
        std::swap(re[p[k]], re[p[k + 1]]);
        std::swap(im[p[k]], im[p[k + 1]]);
    }
    // Lengths 2 and 4 need no multiplication.
    if (m >= 2)
        for (std::size_t i = 0; i < m; i += 2) {
            const float ar = re[i], ai = im[i], br = re[i + 1], bi = im[i + 1];
            re[i] = ar + br;
            im[i] = ai + bi;
            re[i + 1] = ar - br;
            im[i + 1] = ai - bi;
        }
    if (m >= 4)
        for (std::size_t i = 0; i < m; i += 4) {
            float *r = re + i, *q = im + i;
            // Twiddles 1 and -i.
            const float t0r = r[2], t0i = q[2];
            // Multiplying by -i turns a + bi into b - ai, so the parts change places and one
            // changes sign.
            const float t1r = q[3], t1i = -r[3];
            r[2] = r[0] - t0r;
            q[2] = q[0] - t0i;
            r[0] += t0r;
            q[0] += t0i;
            r[3] = r[1] - t1r;
            q[3] = q[1] - t1i;
            r[1] += t1r;
            q[1] += t1i;
        }
    const Complex<float> *w = t.stageTwiddles.data() + 3;
    for (std::size_t half = 4; half < m; half <<= 1) {
        for (std::size_t i = 0; i < m; i += 2 * half) {
            float *ar = re + i, *ai = im + i, *br = re + i + half, *bi = im + i + half;
            for (std::size_t j = 0; j < half; ++j) {
                const float tr = w[j].real * br[j] - w[j].imag * bi[j];
                const float ti = w[j].real * bi[j] + w[j].imag * br[j];
                // The difference is written first because the sum then overwrites ar[j] and ai[j],
                // which both need.
                br[j] = ar[j] - tr;
                bi[j] = ai[j] - ti;
                ar[j] += tr;
                ai[j] += ti;
            }
        }
        // A stage of length len owns len / 2 twiddles, so lengths 2, 4, 8 and 16 start at entries
        // 0, 1, 3 and 7. This step must match the order in which makeTables appends them.
        w += half;
    }
}

} // namespace

FftVdsp::FftVdsp(std::size_t n) : work(n, 0.0f), size(n)
{
    KELMARA_ASSERT(size % 2 == 0);
    mpSetupForwardReal = makeSetup(makeTables(size), false);
    // The forward set-up is tested before its tables are reached through it; a rejected size
    // leaves both pointers null.
    if (mpSetupForwardReal)
        mpSetupInverseReal = makeSetup(mpSetupForwardReal->tables, true);
    KELMARA_ASSERT(mpSetupForwardReal && mpSetupInverseReal);
}

// The caller owns the result and releases it with fftDestroy.
FftVdsp *fftCreate(std::size_t size) { return new FftVdsp(size); }

void fftForward(FftVdsp *fft, const float *x, Complex<float> *X) noexcept
{
    const FftTables &t = *fft->mpSetupForwardReal->tables;
    const std::size_t m = t.points;
    float *re = fft->work.data(), *im = re + m;
    for (std::size_t k = 0; k < m; ++k) {
        // Even samples become real parts and odd samples imaginary parts: 1, 2, 3, 4 is packed as
        // 1 + 2i and 3 + 4i.
        re[k] = x[2 * k];
        im[k] = x[2 * k + 1];
    }
    complexFft(t, re, im);
    // Z[k] and conj(Z[M - k]) give the spectra of the even and the odd
    // samples; X[k] = E[k] + W^k O[k].
    X[0] = {re[0] + im[0], 0.0f};
    // W^M is -1, so the last bin is the even sum minus the odd sum. For 1, 2, 3, 4 the sums are 4
    // and 6, giving X[0] = 10 and X[2] = -2.
    X[m] = {re[0] - im[0], 0.0f};
    for (std::size_t k = 1; k < m; ++k) {
        // Bin k needs its mirror M - k too, so results go to X and leave the work buffer intact.
        // At k = M / 2 the bin is its own mirror.
        const float zr = re[k], zi = im[k], cr = re[m - k], ci = -im[m - k];
        const float er = 0.5f * (zr + cr), ei = 0.5f * (zi + ci);
        // O = (Z - conj) / 2i
        const float orr = 0.5f * (zi - ci), oi = -0.5f * (zr - cr);
        const Complex<float> w = t.twist[k];
        X[k] = {er + w.real * orr - w.imag * oi, ei + w.real * oi + w.imag * orr};
    }
}

void fftInverse(FftVdsp *fft, const Complex<float> *X, float *x) noexcept
{
    const FftTables &t = *fft->mpSetupInverseReal->tables;
    const std::size_t m = t.points;
    float *re = fft->work.data(), *im = re + m;
    // Z[k] = (X[k] + conj X[M - k]) + i W^-k (X[k] - conj X[M - k]), twice
    // the spectrum of the sample pairs; bins 0 and M by their real parts.
    re[0] = X[0].real + X[m].real;
    // The packed bin 0 holds the even sum as its real part and the odd sum as its imaginary part,
    // both doubled: bins 10 and -2 give 8 and 12.
    im[0] = X[0].real - X[m].real;
    for (std::size_t k = 1; k < m; ++k) {
        const float ar = X[k].real, ai = X[k].imag, cr = X[m - k].real, ci = -X[m - k].imag;
        const float er = ar + cr, ei = ai + ci;
        const float dr = ar - cr, di = ai - ci;
        const Complex<float> w = t.twist[k]; // W^-k is its conjugate
        const float orr = w.real * dr + w.imag * di, oi = w.real * di - w.imag * dr;
        re[k] = er - oi;
        im[k] = ei + orr;
    }
    // Exchanging real and imaginary parts before and after a forward DFT reverses the sign of its
    // exponent. Passing the pointers swapped does both exchanges without moving data.
    complexFft(t, im, re);
    // The rebuilt spectrum is doubled and the unscaled transform adds a factor of M, together 2M =
    // N.
    const float scale = 1.0f / static_cast<float>(fft->size);
    for (std::size_t k = 0; k < m; ++k) {
        x[2 * k] = re[k] * scale;
        x[2 * k + 1] = im[k] * scale;
    }
}

void fftDestroy(FftVdsp *fft) noexcept { delete fft; }

} // namespace kelmara::dsp::detail
