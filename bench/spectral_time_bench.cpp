// The spectral time device's transform and engine, and the plate reverb.
// The real FFT (forward and inverse at 4096 points) against a plain
// iterative radix-2 complex FFT of N points, forward and inverse; the STFT
// engine at 1024/4 with a pass-through processor against a plain loop doing
// per sample one ring store, one ring load and two bin copies, and per hop
// the same two forward and two inverse transforms, 2N window multiplies and
// 2N multiply-adds. Both timed in the same run: the ratio counters are the
// figures (targets 1.0 and 1.5), wall times are only reported. The plate's
// real-time factor at 48 kHz is a counter without a threshold.

#include "bench_timing.h"
#include "externals/dsp/reverb/dattorro_reverb.h"
#include "externals/dsp/spectral/fft.h"
#include "externals/dsp/spectral/stft.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using kelmara::dsp::Complex;
using Pair = kelmara::dsp::StereoPair<float>;
using bench_timing::seconds;
namespace fft = kelmara::dsp::detail;

// Turns the summed times of a subject and its plain partner into counters: their ratio, and the
// nanoseconds each spent per item. Two cases use it, with a forward and inverse transform pair as
// the item for the FFT and one stereo sample for the STFT. Both sides run in turn within each
// iteration, so a change in machine speed touches both alike. The plate reverb has no partner and
// reports only how much faster than real time it runs.
void report(benchmark::State &state, double subject, double plain, double items)
{
    state.counters["ratio"] = subject / plain;
    state.counters["subject_ns_per_item"] = subject / items * 1e9;
    state.counters["plain_ns_per_item"] = plain / items * 1e9;
}

// The textbook transform: bit reversal, then log2 N stages of butterflies
// over interleaved complex values with a precomputed twiddle table.
class PlainFft {
  public:
    explicit PlainFft(std::size_t n) : n(n), reversed(n), twiddles(n / 2)
    {
        // Finds log2 n; n has to be a power of two for the reversal and the stages to cover it.
        std::size_t bits = 0;
        while ((std::size_t{1} << bits) < n)
            ++bits;
        for (std::size_t i = 0; i < n; ++i) {
            std::size_t j = 0;
            // Mirrors the index's bits: with n = 8, index 1 (001) goes to 4 (100), and 2 (010)
            // stays.
            for (std::size_t b = 0; b < bits; ++b)
                j |= ((i >> b) & 1) << (bits - 1 - b);
            reversed[i] = j;
        }
        for (std::size_t k = 0; k < n / 2; ++k)
            twiddles[k] = std::polar(1.0f, float(-2.0 * std::numbers::pi * double(k) / double(n)));
    }
    void run(std::complex<float> *x, bool inverse) const
    {
        for (std::size_t i = 0; i < n; ++i)
            if (i < reversed[i])
                std::swap(x[i], x[reversed[i]]);
        for (std::size_t len = 2; len <= n; len <<= 1) {
            // The table holds the angles of the full length, so shorter stages stride through it:
            // at n = 4096, len 4 steps by 1024 and uses entries 0 and 1024.
            const std::size_t step = n / len;
            for (std::size_t i = 0; i < n; i += len)
                for (std::size_t j = 0; j < len / 2; ++j) {
                    // The inverse uses conjugate twiddles and does not scale, so forward followed
                    // by inverse returns the input times n.
                    const std::complex<float> w = inverse ? std::conj(twiddles[j * step]) : twiddles[j * step];
                    const std::complex<float> t = w * x[i + j + len / 2];
                    // The upper half is written first because it needs x[i + j] before t is added
                    // to it.
                    x[i + j + len / 2] = x[i + j] - t;
                    x[i + j] += t;
                }
        }
    }

  private:
    std::size_t n;
    std::vector<std::size_t> reversed;
    std::vector<std::complex<float>> twiddles;
};

void BM_real_fft_4096_against_plain_complex_fft(benchmark::State &state)
{
    constexpr std::size_t N = 4096, runs = 64;
    fft::FftVdsp *real = fft::fftCreate(N);
    const PlainFft plainFft(N);
    std::vector<float> x(N), y(N);
    // A real signal of N points has N/2 + 1 distinct bins, here 2049.
    std::vector<Complex<float>> bins(N / 2 + 1);
    std::vector<std::complex<float>> z(N);
    for (std::size_t i = 0; i < N; ++i)
        x[i] = std::sin(0.01f * float(i)) + 0.3f * std::cos(0.37f * float(i));
    double subject = 0, plain = 0;
    for (auto _ : state) {
        subject += seconds([&] {
            for (std::size_t r = 0; r < runs; ++r) {
                fft::fftForward(real, x.data(), bins.data());
                fft::fftInverse(real, bins.data(), y.data());
                benchmark::DoNotOptimize(y.data());
            }
        });
        plain += seconds([&] {
            for (std::size_t r = 0; r < runs; ++r) {
                // Loaded afresh for every run, since the transform works in place and the unscaled
                // round trip would otherwise grow by 4096 each time. The load counts as plain
                // time.
                for (std::size_t i = 0; i < N; ++i)
                    z[i] = {x[i], 0.0f};
                plainFft.run(z.data(), false);
                plainFft.run(z.data(), true);
                benchmark::DoNotOptimize(z.data());
            }
        });
    }
    fft::fftDestroy(real);
    report(state, subject, plain, double(state.iterations()) * runs);
}
BENCHMARK(BM_real_fft_4096_against_plain_complex_fft)->Unit(benchmark::kMicrosecond);

// Two bins a sample copied from the input spectra to the output spectra,
// as the spectral time chain does when no stage acts.
template <typename Traits> struct PassThrough {
    using Spectra = kelmara::blocks::StftSpectra<Traits>;
    // The unnamed float is accepted and ignored. Both spectra are only pointed to, so they must
    // outlive this object.
    PassThrough(const Spectra *in, Spectra *out, float) : input(in), output(out) {}
    void tick() noexcept
    {
        // At a frame of 1024 the last copy takes bins 510 and 511; from bin 512 on, ticks do
        // nothing until nextFrame rewinds. A hop of 256 samples at two bins each fills exactly
        // that range.
        if (bin + 2 > Traits::frameSize / 2)
            return;
        for (int c = 0; c < 2; ++c) {
            (*output)[c][bin] = (*input)[c][bin];
            (*output)[c][bin + 1] = (*input)[c][bin + 1];
        }
        bin += 2;
    }
    void nextFrame() noexcept { bin = 0; }
    void reset() noexcept {}
    const Spectra *input;
    Spectra *output;
    std::size_t bin = 0;
};

void BM_stft_1024_4_pass_through_against_plain_loop(benchmark::State &state)
{
    using Traits = kelmara::blocks::StftTraits<Pair, 1024, 4, 0>;
    using Engine = kelmara::blocks::Stft<Traits, PassThrough<Traits>>;
    constexpr std::size_t N = 1024, H = 256, B = N / 2 + 1, hops = 32;
    auto engine = std::make_unique<Engine>(
        kelmara::blocks::StftStrategy{kelmara::blocks::StftSynthesis::LeastSquaresOverlapAdd,
                                      kelmara::blocks::StftPhase::ZeroPhase},
        kelmara::dsp::WindowPrototypes::makeHann(N, kelmara::dsp::Sampling::Periodic), 48000.0f);
    // 32 hops of 256 make 8192 stereo samples an iteration. The engine keeps its state from one
    // iteration to the next.
    std::vector<Pair> input(hops * H);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = {std::sin(0.01f * float(i)), std::cos(0.013f * float(i))};

    fft::FftVdsp *forward = fft::fftCreate(N), *inverse = fft::fftCreate(N);
    // Taken from the engine itself, so that both sides multiply by the same window.
    std::vector<float> window(engine->overlapAdd.window.begin(), engine->overlapAdd.window.end());
    // The output rings are one hop longer than a frame, because a frame is added from offset H and
    // ends at N + H - 1 = 1279.
    std::vector<float> inL(N), inR(N), outL(N + H), outR(N + H), frameL(N), frameR(N);
    std::vector<Complex<float>> specInL(B), specInR(B), specOutL(B), specOutR(B);

    double subject = 0, plain = 0;
    float sink = 0;
    for (auto _ : state) {
        subject += seconds([&] {
            Engine &e = *engine;
            for (const Pair &x : input) {
                const Pair y = e.tick(x);
                sink += y.left + y.right;
            }
        });
        plain += seconds([&] {
            for (std::size_t h = 0; h < hops; ++h) {
                const Pair *x = input.data() + h * H;
                for (std::size_t j = 0; j < H; ++j) {
                    // The newest hop goes to the end of the frame, slots 768 to 1023.
                    inL[N - H + j] = x[j].left;
                    inR[N - H + j] = x[j].right;
                    sink += outL[j] + outR[j];
                    // One bin per channel and sample, even ones on the left and odd ones on the
                    // right; the highest indices are 510 and 511.
                    specOutL[2 * j] = specInL[2 * j];
                    specOutR[2 * j + 1] = specInR[2 * j + 1];
                }
                // The inverse transforms come before the forward ones, so the frame built here
                // stems from spectra of the hop before.
                fft::fftInverse(inverse, specOutL.data(), frameL.data());
                fft::fftInverse(inverse, specOutR.data(), frameR.data());
                // Windowed on the way out here and on the way in below: together the 2N window
                // multiplies per channel pair and direction.
                for (std::size_t i = 0; i < N; ++i)
                    outL[H + i] += frameL[i] * window[i], outR[H + i] += frameR[i] * window[i];
                for (std::size_t i = 0; i < N; ++i)
                    frameL[i] = window[i] * inL[i], frameR[i] = window[i] * inR[i];
                fft::fftForward(forward, frameL.data(), specInL.data());
                fft::fftForward(forward, frameR.data(), specInR.data());
                benchmark::DoNotOptimize(outL.data());
                benchmark::DoNotOptimize(specInL.data());
            }
        });
        benchmark::DoNotOptimize(sink);
    }
    fft::fftDestroy(forward);
    fft::fftDestroy(inverse);
    report(state, subject, plain, double(state.iterations()) * double(input.size()));
}
BENCHMARK(BM_stft_1024_4_pass_through_against_plain_loop)->Unit(benchmark::kMicrosecond);

void BM_plate_realtime_factor(benchmark::State &state)
{
    constexpr int length = 4800;
    kelmara::blocks::DattorroReverb<double> plate(48000.0f);
    plate.setDampingFrequency(5000.0);
    plate.setDecay(0.7);
    double elapsed = 0, sink = 0;
    for (auto _ : state)
        elapsed += seconds([&] {
            for (int i = 0; i < length; ++i) {
                // The sine is computed inside the timer, so its cost lowers the factor slightly.
                const auto y = plate.tick(std::sin(0.01 * i));
                sink += y.left + y.right;
            }
        });
    benchmark::DoNotOptimize(sink);
    // Each iteration is 4800 samples, 0.1 s at 48 kHz; spending 1 ms on it would give a factor of
    // 100.
    state.counters["realtime_factor"] = double(state.iterations()) * length / 48000.0 / elapsed;
}
BENCHMARK(BM_plate_realtime_factor)->Unit(benchmark::kMicrosecond);

} // namespace
