#pragma once

// The analysis and resynthesis stage of the short-time Fourier transform:
// the last N input pairs, windowed into a two-channel frame once per hop,
// and an N-pair accumulator that processed frames are added back into.
// The driver owns the frames, the transform and the per-sample order:
// per sample push the input, pop the output, tick the hop trigger; per hop
// inverse transform, pushZeros(H) on the output, synthesis, analysis. With
// that order a sample leaves the stage N + H samples after it entered.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <variant>

#include "externals/dsp/aligned_array.h"
#include "externals/dsp/function.h"
#include "externals/dsp/spectral/ring_buffer.h"
#include "externals/dsp/stereo_pair.h"
#include "externals/dsp/windows/window_function.h"

namespace kelmara::blocks {

/// Frame length N, overlap O; P is unused (0 in every instance).
template <typename Sample, std::size_t N, std::size_t O, std::size_t P> struct StftTraits {
    static_assert(N % O == 0 && N % 2 == 0);
    using SampleType = Sample;
    static constexpr std::size_t frameSize = N;
    static constexpr std::size_t overlap = O;
    static constexpr std::size_t hop = N / O;
    static constexpr std::size_t bins = N / 2 + 1;
};

enum class StftSynthesis : std::int32_t {
    LinearOverlapAdd = 0,       // frames are added as they are
    LeastSquaresOverlapAdd = 1, // frames are windowed again before they are added
};

enum class StftPhase : std::int32_t {
    LinearPhase = 0, // the frame is the windowed input in time order
    ZeroPhase = 1,   // rotated by N/2: the window's centre lands on index 0
};

struct StftStrategy {
    StftSynthesis synthesis;
    StftPhase phase;
};

template <std::size_t N> struct OverlapAddTypes {
    using Window = dsp::AlignedArray<float, N>;
    using Frame = std::array<dsp::AlignedArray<float, N>, 2>;
    using FrameView = std::array<std::span<const float, N>, 2>;
    using Buffer = RingBuffer<dsp::StereoPair<float>>;
    using AnalysisFunction = dsp::Function<void(const Buffer &, const Window &, Frame &), 8>;
    using SynthesisFunction = dsp::Function<void(FrameView, const Window &, Buffer &), 8>;
};

/// The six analysis and synthesis routines, captureless.
template <std::size_t N> struct OverlapAddFactory {
    using T = OverlapAddTypes<N>;

    static typename T::AnalysisFunction getLinearPhaseAnalysisFunction() { return &analyse<0>; }
    static typename T::AnalysisFunction getZeroPhaseAnalysisFunction() { return &analyse<N / 2>; }
    static typename T::SynthesisFunction getLinearPhaseLinearOverlapAddSynthesisFunction() { return &synthesise<0, false>; }
    static typename T::SynthesisFunction getLinearPhaseLeastSquareOverlapAddSynthesisFunction()
    {
        return &synthesise<0, true>;
    }
    static typename T::SynthesisFunction getZeroPhaseLinearOverlapSynthesisFunction() { return &synthesise<N / 2, false>; }
    static typename T::SynthesisFunction getZeroPhaseLeastSquaresOverlapAddSynthesisFunction()
    {
        return &synthesise<N / 2, true>;
    }

  private:
    // Calls body(i, j, count) over the stretches where ring index i (across
    // the ring's two runs) and frame index j = (i + Shift) mod N both advance
    // without a wrap, so each inner loop is over plain contiguous arrays.
    template <std::size_t Shift, typename Run, typename Body> static void forEachStretch(Run first, Run second, Body &&body)
    {
        std::size_t i = 0;
        for (const Run run : {first, second}) {
            auto *x = run.data();
            std::size_t left = run.size();
            while (left > 0) {
                const std::size_t j = (i + Shift) % N;
                const std::size_t count = left < N - j ? left : N - j;
                body(x, i, j, count);
                i += count;
                x += count;
                left -= count;
            }
        }
    }

    // A run of pairs is read and written as floats, left then right.
    static_assert(sizeof(dsp::StereoPair<float>) == 2 * sizeof(float));

    // Four floats from or to unaligned memory: the stretches start anywhere.
    using Quad = float __attribute__((vector_size(16)));
    static Quad load(const float *p) noexcept
    {
        Quad q;
        __builtin_memcpy(&q, p, sizeof q);
        return q;
    }
    static void store(float *p, Quad q) noexcept { __builtin_memcpy(p, &q, sizeof q); }

    // frame[c][(i + Shift) mod N] = window[i] * input[i].c; four pairs at a
    // time, split into their channels.
    template <std::size_t Shift>
    static void analyse(const typename T::Buffer &input, const typename T::Window &window, typename T::Frame &frame)
    {
        float *left = frame[0].data();
        float *right = frame[1].data();
        const float *w = window.data();
        forEachStretch<Shift>(input.firstRun(), input.secondRun(),
                              [&](const dsp::StereoPair<float> *x, std::size_t i, std::size_t j, std::size_t count) {
                                  const float *xs = &x[0].left;
                                  std::size_t t = 0;
                                  for (; t + 4 <= count; t += 4) {
                                      const Quad a = load(xs + 2 * t), b = load(xs + 2 * t + 4);
                                      const Quad l = __builtin_shufflevector(a, b, 0, 2, 4, 6);
                                      const Quad r = __builtin_shufflevector(a, b, 1, 3, 5, 7);
                                      const Quad g = load(w + i + t);
                                      store(left + j + t, g * l);
                                      store(right + j + t, g * r);
                                  }
                                  for (; t < count; ++t) {
                                      left[j + t] = w[i + t] * x[t].left;
                                      right[j + t] = w[i + t] * x[t].right;
                                  }
                              });
    }

    // output[i] += frame[(i + Shift) mod N], times window[i] for least
    // squares; four pairs at a time, the channels interleaved back.
    template <std::size_t Shift, bool Windowed>
    static void synthesise(typename T::FrameView frame, const typename T::Window &window, typename T::Buffer &output)
    {
        const float *left = frame[0].data();
        const float *right = frame[1].data();
        const float *w = window.data();
        forEachStretch<Shift>(output.firstRun(), output.secondRun(),
                              [&](dsp::StereoPair<float> *y, std::size_t i, std::size_t j, std::size_t count) {
                                  float *ys = &y[0].left;
                                  std::size_t t = 0;
                                  for (; t + 4 <= count; t += 4) {
                                      Quad l = load(left + j + t), r = load(right + j + t);
                                      if constexpr (Windowed) {
                                          const Quad g = load(w + i + t);
                                          l = l * g;
                                          r = r * g;
                                      }
                                      store(ys + 2 * t, load(ys + 2 * t) + __builtin_shufflevector(l, r, 0, 4, 1, 5));
                                      store(ys + 2 * t + 4, load(ys + 2 * t + 4) + __builtin_shufflevector(l, r, 2, 6, 3, 7));
                                  }
                                  for (; t < count; ++t) {
                                      if constexpr (Windowed) {
                                          y[t].left += left[j + t] * w[i + t];
                                          y[t].right += right[j + t] * w[i + t];
                                      } else {
                                          y[t].left += left[j + t];
                                          y[t].right += right[j + t];
                                      }
                                  }
                              });
    }
};

template <typename Traits> class OverlapAdd {
  public:
    static constexpr std::size_t N = Traits::frameSize;
    static constexpr std::size_t H = Traits::hop;
    using Types = OverlapAddTypes<N>;
    using Window = typename Types::Window;
    using Frame = typename Types::Frame;
    using FrameView = typename Types::FrameView;
    using Buffer = typename Types::Buffer;

    /// A strategy value outside 0 and 1 leaves the matching callable empty
    /// (an unknown phase leaves both): such a stage must not be driven. The
    /// prototype must be N long; a prototype without a shape throws
    /// std::bad_variant_access.
    OverlapAdd(const StftStrategy &strategy, const dsp::WindowPrototype &windowPrototype)
        : prototype(windowPrototype), input(N), output(N)
    {
        using F = OverlapAddFactory<N>;
        const bool leastSquares = strategy.synthesis == StftSynthesis::LeastSquaresOverlapAdd;
        const bool knownSynthesis = leastSquares || strategy.synthesis == StftSynthesis::LinearOverlapAdd;
        if (strategy.phase == StftPhase::LinearPhase) {
            analysis = F::getLinearPhaseAnalysisFunction();
            if (knownSynthesis)
                synthesis = leastSquares ? F::getLinearPhaseLeastSquareOverlapAddSynthesisFunction()
                                         : F::getLinearPhaseLinearOverlapAddSynthesisFunction();
        } else if (strategy.phase == StftPhase::ZeroPhase) {
            analysis = F::getZeroPhaseAnalysisFunction();
            if (knownSynthesis)
                synthesis = leastSquares ? F::getZeroPhaseLeastSquaresOverlapAddSynthesisFunction()
                                         : F::getZeroPhaseLinearOverlapSynthesisFunction();
        }

        if (prototype.length != N)
            throw std::invalid_argument("the window's length differs from the frame length");
        const auto w = std::visit(dsp::detail::WindowFunctionGenerator<float>{prototype.length}, prototype.shape);
        // Summed in double: the sum of 16384 floats would lose the gain's last bits.
        double sum = 0;
        for (const float v : w)
            sum += strategy.synthesis == StftSynthesis::LinearOverlapAdd ? double(v) : double(v) * double(v);
        const float hop = static_cast<float>(H);
        const float gain = strategy.synthesis == StftSynthesis::LinearOverlapAdd
                               ? hop / static_cast<float>(sum)
                               : std::sqrt(hop / static_cast<float>(sum));
        for (std::size_t i = 0; i < N; ++i)
            window[i] = w[i] * gain;

        input.reset();
        output.reset();
    }

    OverlapAdd(const OverlapAdd &) = delete;
    OverlapAdd &operator=(const OverlapAdd &) = delete;

    /// The driver's reset: both rings full of zeros again.
    void reset() noexcept
    {
        input.reset();
        output.reset();
    }

    dsp::WindowPrototype prototype;
    Window window;
    Buffer input;
    Buffer output;
    typename Types::AnalysisFunction analysis;
    typename Types::SynthesisFunction synthesis;
};

} // namespace kelmara::blocks
