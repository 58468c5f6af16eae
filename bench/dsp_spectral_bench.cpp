// The spectral, dynamics and modulation blocks of the DSP library: the
// overlap-add stage and the freezer against plain loops doing the same
// arithmetic, timed in the same run (the ratio counters are the figures
// that matter; wall times drift); compressor, envelope and LFO as real-time
// factors at 48 kHz, without a threshold.

#include "bench_timing.h"
#include "externals/dsp/dynamics/compressor.h"
#include "externals/dsp/modulation/adsr_envelope.h"
#include "externals/dsp/modulation/stereo_lfo.h"
#include "externals/dsp/spectral/countdown_trigger.h"
#include "externals/dsp/spectral/freezer.h"
#include "externals/dsp/spectral/overlap_add.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using kelmara::dsp::AlignedVector;
using kelmara::dsp::StereoPair;
using Pair = StereoPair<float>;
using Bin = kelmara::dsp::Complex<float>;

using bench_timing::seconds;

// items is the total over all iterations: 8192 samples per iteration for the overlap-add stage,
// 16448 bins for the freezer.
void report(benchmark::State &state, double block, double plain, double items)
{
    state.counters["ratio"] = block / plain;
    state.counters["block_ns_per_item"] = block / items * 1e9;
    state.counters["plain_ns_per_item"] = plain / items * 1e9;
}

// 512/4 least squares, zero phase, driven in the driver's order over whole
// hops with the frames passed through, against contiguous arrays doing per
// sample one input store and one output load and per hop 2N window
// multiplies, 2N multiply-adds and H zeros.
void BM_overlap_add_512_4(benchmark::State &state)
{
    using Traits = kelmara::blocks::StftTraits<Pair, 512, 4, 0>;
    using Stage = kelmara::blocks::OverlapAdd<Traits>;
    // A hop is a quarter of the frame, and 64 hops make 8192 samples per iteration.
    constexpr std::size_t N = 512, H = 128, hops = 64;
    auto stage = std::make_unique<Stage>(
        kelmara::blocks::StftStrategy{kelmara::blocks::StftSynthesis::LeastSquaresOverlapAdd, kelmara::blocks::StftPhase::ZeroPhase},
        kelmara::dsp::WindowPrototypes::makeHann(N, kelmara::dsp::Sampling::Periodic));
    auto frame = std::make_unique<Stage::Frame>();
    kelmara::blocks::CountdownTrigger trigger(H);
    // Bundles what the callback needs, so the closure captures a single pointer. hopState must
    // outlive the last tick of the trigger, which sees only its address.
    struct Hop {
        Stage *stage;
        Stage::Frame *frame;
    };
    Hop hopState{stage.get(), frame.get()};
    Hop *hop = &hopState;
    trigger.callback = [hop] {
        // The order matters. Zeros first make room for the new hop, synthesis then overlap-adds
        // the frame analysed one hop earlier, and only after that does analysis overwrite the
        // frame from the input. The plain loop keeps the same order.
        hop->stage->output.pushZeros(H);
        hop->stage->synthesis(Stage::FrameView{std::span<const float, N>((*hop->frame)[0]), std::span<const float, N>((*hop->frame)[1])},
                              hop->stage->window, hop->stage->output);
        hop->stage->analysis(hop->stage->input, hop->stage->window, *hop->frame);
    };

    std::vector<Pair> input(hops * H);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = {std::sin(0.01f * float(i)), std::cos(0.013f * float(i))};
    // Copied from the stage, so both sides multiply by the same window values.
    AlignedVector<float> window(stage->window.begin(), stage->window.end());
    // The output arrays are one hop longer than a frame: the first H entries are read out, and the
    // frame is added from H onwards.
    AlignedVector<float> inL(N), inR(N), outL(N + H), outR(N + H), frameL(N), frameR(N);

    double block = 0, plain = 0;
    float sink = 0;
    for (auto _ : state) {
        block += seconds([&] {
            Stage &s = *stage;
            for (const Pair &x : input) {
                // Each sample is pushed and one popped before the trigger ticks. The output loses
                // one entry per sample and gains H per hop, which keeps its fill level steady.
                s.input.push(x);
                const Pair y = s.output.pop();
                sink += y.left + y.right;
                trigger.tick();
            }
        });
        plain += seconds([&] {
            for (std::size_t h = 0; h < hops; ++h) {
                const Pair *x = input.data() + h * H;
                for (std::size_t j = 0; j < H; ++j) {
                    inL[N - H + j] = x[j].left;
                    inR[N - H + j] = x[j].right;
                    sink += outL[j] + outR[j];
                }
                // Clears the newest hop before the frame is added into it.
                for (std::size_t j = 0; j < H; ++j)
                    outL[N + j] = outR[N + j] = 0;
                // Frame sample i lands at H + i: 0 goes to 128 and 511 to 639, the last entry.
                // Samples from 384 on fall into the part just zeroed.
                for (std::size_t i = 0; i < N; ++i)
                    outL[H + i] += frameL[i] * window[i], outR[H + i] += frameR[i] * window[i];
                // Refilled only after the old frame has been added, so each frame is heard one hop
                // after its analysis.
                for (std::size_t i = 0; i < N; ++i)
                    frameL[i] = window[i] * inL[i], frameR[i] = window[i] * inR[i];
                // Exposes the buffers to the optimiser as used, so that it cannot drop their
                // stores or merge the hops.
                benchmark::DoNotOptimize(outL.data());
                benchmark::DoNotOptimize(inL.data());
            }
        });
        benchmark::DoNotOptimize(sink);
    }
    report(state, block, plain, double(state.iterations()) * double(input.size()));
}
BENCHMARK(BM_overlap_add_512_4)->Unit(benchmark::kMicrosecond);

// tickBin over 257 bins with the write layer and one frozen layer on,
// against per bin the same arithmetic on plain arrays: one conjugate
// product with its scaling and normalisation, one rotation, two complex
// multiply-adds.
void BM_freezer_tick_bin_two_layers(benchmark::State &state)
{
    constexpr std::size_t B = 257, frames = 64;
    kelmara::blocks::spectral::Freezer<B> freezer(375.f);
    std::vector<Bin> input(B * frames);
    // The offset keeps the real part between 0.5 and 2.5, so no bin is zero and the normalisation
    // below never divides by a zero length.
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = {std::sin(0.01f * float(i)) + 1.5f, std::cos(0.013f * float(i))};
    // Feeds one whole frame, so that bins are present when the freeze is requested.
    for (std::size_t k = 0; k < B; ++k)
        freezer.tickBin(input[k], k);
    freezer.freezeRequested = true;
    freezer.nextFrame(false);
    // writeLayer is looked up after the first nextFrame, so this sets the layer being written at
    // that point. Its gain of 0.5 is the gw of the plain loop.
    freezer.layers[freezer.writeLayer].fader.state = kelmara::blocks::spectral::detail::Fader::On; // keep both on
    freezer.layers[freezer.writeLayer].fader.gain = 0.5f;
    freezer.nextFrame(false);
    // The timed loop never calls nextFrame, so the layers keep the setup made here through all 64
    // frames.
    freezer.freezeRequested = false;

    // The frozen rotation 0.6 + 0.8i has length 1 (0.36 + 0.64), so multiplying by it again and
    // again turns the bins without making them grow or fade, rounding aside.
    AlignedVector<Bin> previous(B, Bin{1, 0}), rotationW(B), frozen(B, Bin{0.5f, 0.5f}), rotationF(B, Bin{0.6f, 0.8f});
    double block = 0, plain = 0;
    Bin sink{};
    for (auto _ : state) {
        block += seconds([&] {
            for (std::size_t f = 0; f < frames; ++f)
                for (std::size_t k = 0; k < B; ++k)
                    sink += freezer.tickBin(input[f * B + k], k);
        });
        plain += seconds([&] {
            const float gw = 0.5f, gf = 1.0f;
            for (std::size_t f = 0; f < frames; ++f)
                for (std::size_t k = 0; k < B; ++k) {
                    const Bin x = input[f * B + k];
                    const Bin p = previous[k];
                    const float n2 = kelmara::dsp::norm(p);
                    // The floor keeps the divisor above zero for a silent previous bin.
                    const float scale = n2 > 1.1754944e-38f ? n2 : 1.1754944e-38f;
                    // The product with the conjugate, divided by the squared length, is x / p, and
                    // scaling that to length 1 leaves only the phase step between frames. With p =
                    // 1 and x = 3 + 4i the quotient is 3 + 4i, its length 5 and the rotation 0.6 +
                    // 0.8i.
                    const Bin c = x * kelmara::dsp::conj(p);
                    const Bin r{c.real / scale, c.imag / scale};
                    const float length = std::sqrt(kelmara::dsp::norm(r));
                    rotationW[k] = {r.real / length, r.imag / length};
                    // Stored after the rotation is computed, so the next frame compares this bin
                    // with its predecessor.
                    previous[k] = x;
                    frozen[k] *= rotationF[k];
                    Bin y{};
                    y += gf * frozen[k];
                    y += gw * x;
                    sink += y;
                }
        });
        benchmark::DoNotOptimize(sink);
    }
    report(state, block, plain, double(state.iterations()) * double(input.size()));
}
BENCHMARK(BM_freezer_tick_bin_two_layers)->Unit(benchmark::kMicrosecond);

constexpr int blockLength = 4096;

// Calls tick 4096 times per iteration and reports seconds of audio per second of processing. 100
// iterations are 409600 samples or 8.53 s at 48 kHz; done in 0.1 s, they give a factor of about
// 85. The index restarts at 0 in every iteration while the block's own state runs on. Callers must
// keep the results in use themselves.
template <typename F> void realtimeFactor(benchmark::State &state, F &&tick)
{
    double elapsed = 0;
    for (auto _ : state)
        elapsed += seconds([&] {
            for (int i = 0; i < blockLength; ++i)
                tick(i);
        });
    // The rate is fixed here, so each caller has to set its block to 48000 as well.
    state.counters["realtime_factor"] = double(state.iterations()) * blockLength / 48000.0 / elapsed;
}

void BM_compressor_realtime_factor(benchmark::State &state)
{
    kelmara::blocks::Compressor<Pair> compressor;
    compressor.sampleRate = Pair(48000.f);
    // Called after the sample rate is set, so the coefficients are computed with the new value in
    // place.
    compressor.computeCoeff();
    Pair sink{};
    realtimeFactor(state, [&](int i) {
        const Pair x{std::sin(0.01f * float(i)), std::cos(0.02f * float(i))};
        sink += compressor.tick(x, x);
    });
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_compressor_realtime_factor)->Unit(benchmark::kMicrosecond);

void BM_envelope_realtime_factor(benchmark::State &state)
{
    kelmara::blocks::AdsrEnvelope<float> envelope;
    envelope.sampleRate = 48000;
    envelope.attackTime = envelope.decayTime = envelope.releaseTime = 0.01f;
    envelope.attackSlope = envelope.decaySlope = envelope.releaseSlope = 1;
    envelope.loopMode = kelmara::blocks::EnvelopeLoopMode::AttackDecayLoop; // curved segments throughout
    // The gate is opened once and never closed, so with the loop mode above the envelope keeps
    // cycling instead of settling.
    envelope.gateOn();
    float sink = 0;
    realtimeFactor(state, [&](int) { sink += envelope.tick(); });
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_envelope_realtime_factor)->Unit(benchmark::kMicrosecond);

void BM_lfo_realtime_factor(benchmark::State &state)
{
    kelmara::blocks::StereoLfo<float> lfo;
    lfo.sampleRate = 48000;
    lfo.rate = 3;
    lfo.stereoOffset = 0.25f;
    lfo.skew = 0.3f;
    // Comes after the parameters are set and before the first tick; the LFO then runs on across
    // iterations without another reset.
    lfo.reset();
    Pair sink{};
    realtimeFactor(state, [&](int) { sink += lfo.tick(); });
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_lfo_realtime_factor)->Unit(benchmark::kMicrosecond);

} // namespace
