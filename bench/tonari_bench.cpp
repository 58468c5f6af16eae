// The spectral resonator's block. Its tick at 256 harmonics and one voice
// against a plain scalar loop doing the same work over contiguous arrays:
// per sample one dry-delay store and load and one ring store and load; on
// the samples where the block processes a group, eight partials' reads of
// two bins, amplitude steps, two polynomial sines, phase steps and eight
// interpolated paste weights with their complex adds; per hop the same two
// forward and two inverse 1,024-point transforms and the window and
// overlap-add. The ratio counter is the figure (target 1.5); wall times are
// only reported. Then the spread of 64-sample vector times over 2 s of
// audio: the 99th percentile less the same run's median time of the frame
// callback's four transforms, over the median vector (target 3), for one
// and eight unison voices. Last, whole hops of steady vectors against hops
// in which a damping ramps (its setter called every sample, as a 5 ms ramp
// of the attribute does): the ratio of their costs per vector is the figure
// (target 1.5); under callgrind, --toggle-collect on steady_hop and
// ramping_hop gives the same two in instructions.

#include "bench_timing.h"
#include "externals/dsp/blocks/morvex/morvex.h"
#include "externals/dsp/fast_math.h"
#include "externals/dsp/spectral/fft.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

namespace morvex = kelmara::blocks::morvex;
using kelmara::dsp::Complex;
using Pair = kelmara::dsp::StereoPair<float>;
using bench_timing::seconds;
namespace fft = kelmara::dsp::detail;

constexpr float rate = 48000.0f;
constexpr std::size_t N = 1024, H = 512, B = N / 2 + 1;

std::unique_ptr<morvex::Morvex> resonator(unsigned voices)
{
    auto m = std::make_unique<morvex::Morvex>(rate);
    m->setPitchMode(morvex::PitchModes::Fixed);
    m->setMonoPolyMode(morvex::MonoPolyModes::Mono);
    m->setUnison(voices);
    m->setUnisonAmount(0.2f);
    m->setFrequencyHz(110.0f);
    for (morvex::MorvexProcessor *p : {m->leftProcessor, m->rightProcessor}) {
        p->decayTime = 2.0f;
        p->updateDecayTimes();
    }
    return m;
}

std::vector<Pair> noise(std::size_t n)
{
    std::mt19937 g(7);
    std::uniform_real_distribution<float> u(-0.3f, 0.3f);
    std::vector<Pair> x(n);
    for (Pair &p : x)
        p = {u(g), u(g)};
    return x;
}

float sine(float x) noexcept { return kelmara::dsp::sineApprox(x); }

// One partial's state in the plain loop.
struct PlainPartial {
    float frequency, amplitude, decay, phase, real, imag;
};

void BM_tick_256_harmonics_one_voice_against_plain_loop(benchmark::State &state)
{
    constexpr std::size_t hops = 32;
    auto m = resonator(1);
    const auto input = noise(hops * H);
    // The block processes its 64 groups in the first 64 samples of a hop.
    constexpr std::size_t busy = 64;
    const auto kernel = morvex::MorvexProcessor::makeKernel();

    fft::FftVdsp *forward = fft::fftCreate(N), *inverse = fft::fftCreate(N);
    std::vector<float> window(N, 1.0f), inL(N), inR(N), outL(N + H), outR(N + H), frameL(N), frameR(N);
    std::vector<Pair> dry(1536);
    std::vector<Complex<float>> specInL(B), specInR(B), specOutL(B), specOutR(B);
    std::vector<PlainPartial> partials(2 * 256);
    for (std::size_t i = 0; i < partials.size(); ++i)
        partials[i] = {0.0144f * float(i % 256 + 1), 0.0f, 0.99f, 0.1f * float(i), 1.0f, 0.0f};
    for (std::size_t i = 0; i < N; ++i)
        window[i] = 0.5f - 0.5f * std::cos(6.2831853f * float(i) / float(N));

    // Eight partials of one sample: four per channel.
    const auto partialWork = [&](PlainPartial *p, const Complex<float> *in, Complex<float> *out) {
        for (int l = 0; l < 4; ++l) {
            PlainPartial &q = p[l];
            const float bin = q.frequency * 0.31830989f;
            const auto k = static_cast<std::size_t>(bin);
            const float f = bin - float(k);
            const float m0 = std::sqrt(in[k].real * in[k].real + in[k].imag * in[k].imag);
            const float m1 = std::sqrt(in[k + 1].real * in[k + 1].real + in[k + 1].imag * in[k + 1].imag);
            const float a = m0 * (1.0f - f) + m1 * f;
            q.amplitude = a < q.amplitude ? q.amplitude * q.decay + (1.0f - q.decay) * a : a;
            q.real = q.amplitude * sine(1.5707964f - std::fabs(q.phase));
            q.imag = q.amplitude * sine(1.5707964f - std::fabs(3.1415927f - std::fabs(q.phase + 1.5707964f)));
            const float w = (q.phase + q.frequency) * 0.15915494f + 0.5f;
            q.phase = (w - std::floor(w) - 0.5f) * 6.2831853f;
            const float X = q.frequency * 0.31830989f;
            const int k0 = static_cast<int>(std::ceil(X)) - 4;
            const float qq = (X - float(k0)) * -4.0f + 16.0f;
            const int b = static_cast<int>(qq);
            const float g = qq - float(b);
            for (int j = 0; j < 8; ++j) {
                const float wt = kernel[b + 4 * j] * (1.0f - g) + kernel[b + 4 * j + 1] * g;
                const int kk = std::abs(k0 + j);
                out[kk].real += wt * q.real;
                out[kk].imag += wt * q.imag;
            }
        }
    };

    double subject = 0, plain = 0;
    float sink = 0;
    for (auto _ : state) {
        subject += seconds([&] {
            morvex::Morvex &b = *m;
            for (const Pair &x : input) {
                const Pair y = b.tick(x);
                sink += y.left + y.right;
            }
        });
        plain += seconds([&] {
            std::size_t d = 0;
            for (std::size_t h = 0; h < hops; ++h) {
                const Pair *x = input.data() + h * H;
                for (std::size_t j = 0; j < H; ++j) {
                    const Pair old = dry[d];
                    dry[d] = x[j];
                    d = d + 1 == dry.size() ? 0 : d + 1;
                    inL[N - H + j] = x[j].left;
                    inR[N - H + j] = x[j].right;
                    sink += outL[j] + outR[j] + old.left;
                    if (j < busy) {
                        partialWork(&partials[4 * j], specInL.data(), specOutL.data());
                        partialWork(&partials[256 + 4 * j], specInR.data(), specOutR.data());
                    }
                }
                fft::fftInverse(inverse, specOutL.data(), frameL.data());
                fft::fftInverse(inverse, specOutR.data(), frameR.data());
                for (std::size_t i = 0; i < N; ++i)
                    outL[H + i] += frameL[i], outR[H + i] += frameR[i];
                for (std::size_t i = 0; i < N; ++i)
                    frameL[i] = window[i] * inL[i], frameR[i] = window[i] * inR[i];
                fft::fftForward(forward, frameL.data(), specInL.data());
                fft::fftForward(forward, frameR.data(), specInR.data());
                std::fill(specOutL.begin(), specOutL.end(), Complex<float>{});
                std::fill(specOutR.begin(), specOutR.end(), Complex<float>{});
                benchmark::DoNotOptimize(outL.data());
                benchmark::DoNotOptimize(specInL.data());
            }
        });
        benchmark::DoNotOptimize(sink);
    }
    fft::fftDestroy(forward);
    fft::fftDestroy(inverse);
    state.counters["ratio"] = subject / plain;
    const double items = double(state.iterations()) * double(input.size());
    state.counters["subject_ns_per_sample"] = subject / items * 1e9;
    state.counters["plain_ns_per_sample"] = plain / items * 1e9;
}
BENCHMARK(BM_tick_256_harmonics_one_voice_against_plain_loop)->Unit(benchmark::kMicrosecond);

void BM_vector_time_spread(benchmark::State &state)
{
    const auto voices = static_cast<unsigned>(state.range(0));
    constexpr std::size_t vector = 64, vectors = 2 * 48000 / vector;
    const auto input = noise(vectors * vector);
    fft::FftVdsp *t = fft::fftCreate(N);
    std::vector<float> frame(N, 0.1f);
    std::vector<Complex<float>> spectrum(B);
    std::vector<double> times(vectors), transforms((vectors + 7) / 8);
    double spread = 0, p99 = 0, median = 0, fourTransforms = 0;
    float sink = 0;
    for (auto _ : state) {
        auto m = resonator(voices);
        for (std::size_t v = 0; v < vectors; ++v) {
            const Pair *x = input.data() + v * vector;
            times[v] = seconds([&] {
                for (std::size_t i = 0; i < vector; ++i) {
                    const Pair y = m->tick(x[i]);
                    sink += y.left;
                }
            });
            // The frame callback's transforms, timed beside the vectors.
            if (v % 8 == 0)
                transforms[v / 8] = seconds([&] {
                    for (int c = 0; c < 2; ++c) {
                        fft::fftInverse(t, spectrum.data(), frame.data());
                        fft::fftForward(t, frame.data(), spectrum.data());
                    }
                    benchmark::DoNotOptimize(frame.data());
                });
        }
        std::sort(times.begin(), times.end());
        std::sort(transforms.begin(), transforms.end());
        median = times[vectors / 2];
        p99 = times[vectors * 99 / 100];
        fourTransforms = transforms[transforms.size() / 2];
        spread = (p99 - fourTransforms) / median;
        benchmark::DoNotOptimize(sink);
    }
    fft::fftDestroy(t);
    state.counters["spread"] = spread;
    state.counters["p99_us"] = p99 * 1e6;
    state.counters["median_us"] = median * 1e6;
    state.counters["four_transforms_us"] = fourTransforms * 1e6;
}
BENCHMARK(BM_vector_time_spread)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(3);

// One hop, eight 64-sample vectors, with no setting moving.
[[gnu::noinline]] float steady_hop(morvex::Morvex &m, const Pair *x)
{
    float sink = 0;
    for (std::size_t i = 0; i < H; ++i)
        sink += m.tick(x[i]).left;
    return sink;
}

// The same hop while the high-frequency damping moves every sample from
// one value to another, across both of its weight curves.
[[gnu::noinline]] float ramping_hop(morvex::Morvex &m, const Pair *x, float from, float to)
{
    float sink = 0;
    const float step = (to - from) / static_cast<float>(H - 1);
    for (std::size_t i = 0; i < H; ++i) {
        m.setHighFreqDamp(from + step * static_cast<float>(i));
        sink += m.tick(x[i]).left;
    }
    return sink;
}

void BM_damping_ramp_against_steady_vectors(benchmark::State &state)
{
    const auto voices = static_cast<unsigned>(state.range(0));
    constexpr std::size_t hops = 4;
    const auto input = noise((hops + 8) * H);
    auto steady = resonator(voices), ramping = resonator(voices);
    float sink = 0;
    // Ringing partials first, in both (not counted: neither hop function).
    for (std::size_t i = 0; i < 8 * H; ++i)
        sink += steady->tick(input[i]).left + ramping->tick(input[i]).left;
    double still = 0, moving = 0;
    for (auto _ : state) {
        for (std::size_t h = 0; h < hops; ++h) {
            const Pair *x = input.data() + (8 + h) * H;
            still += seconds([&] { sink += steady_hop(*steady, x); });
            const bool up = h % 2 == 0;
            moving += seconds([&] { sink += ramping_hop(*ramping, x, up ? 0.2f : 0.8f, up ? 0.8f : 0.2f); });
        }
        benchmark::DoNotOptimize(sink);
    }
    const double vectors = double(state.iterations()) * double(hops * H / 64);
    state.counters["ratio"] = moving / still;
    state.counters["steady_us_per_vector"] = still / vectors * 1e6;
    state.counters["ramp_us_per_vector"] = moving / vectors * 1e6;
}
BENCHMARK(BM_damping_ramp_against_steady_vectors)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
