#pragma once

// The short-time Fourier transform engine of the spectral devices: the
// overlap-add stage, the two real transforms and a frame processor. Per
// sample: append the input, pop the output, the processor's per-sample
// step, the hop countdown. Per hop (every H samples from construction):
// the processed spectra back to time frames, overlap-added into the output,
// the newest N inputs windowed and transformed, then the processor's frame
// step. The processor spreads its per-bin work over the H samples between
// two frames, so a sample leaves the engine N + H samples after it came in.
//
// A processor is built from (input spectra*, output spectra*, sample rate,
// then whatever the engine's builder passes on) and has tick() (per
// sample), nextFrame() and reset().

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <utility>

#include "externals/dsp/aligned_array.h"
#include "externals/dsp/complex.h"
#include "externals/dsp/debugging/failed_assertion.h"
#include "externals/dsp/spectral/countdown_trigger.h"
#include "externals/dsp/spectral/fft.h"
#include "externals/dsp/spectral/overlap_add.h"
#include "externals/dsp/stereo_pair.h"
#include "externals/dsp/windows/window_function.h"

namespace kelmara::blocks {

/// The left and right spectra of one frame, B bins each.
template <typename Traits> using StftSpectra = std::array<dsp::AlignedArray<dsp::Complex<float>, Traits::bins>, 2>;

namespace detail {
struct FftDeleter {
    void operator()(dsp::detail::FftVdsp *fft) const noexcept { dsp::detail::fftDestroy(fft); }
};
using FftPointer = std::unique_ptr<dsp::detail::FftVdsp, FftDeleter>;
} // namespace detail

template <typename Traits, typename Processor> class Stft {
  public:
    static constexpr std::size_t N = Traits::frameSize;
    static constexpr std::size_t H = Traits::hop;
    static constexpr std::size_t B = Traits::bins;
    using Pair = dsp::StereoPair<float>;
    using Spectra = StftSpectra<Traits>;
    using Stage = OverlapAdd<Traits>;

    template <typename... ProcessorArgs>
    Stft(const StftStrategy &strategy, const dsp::WindowPrototype &window, float sampleRate,
         ProcessorArgs &&...processorArgs)
        : frameTrigger(H), overlapAdd(strategy, window), analysisFft(dsp::detail::fftCreate(N)),
          processor(zeroedAfter(analysisFft, inputSpectra), &outputSpectra, sampleRate,
                    std::forward<ProcessorArgs>(processorArgs)...),
          synthesisFft(dsp::detail::fftCreate(N))
    {
        KELMARA_ASSERT(synthesisFft);
        clear(outputSpectra);
        Stft *self = this;
        frameTrigger.callback = [self] { self->frame(); };
        reset();
    }

    Stft(const Stft &) = delete;
    Stft &operator=(const Stft &) = delete;

    Pair tick(Pair x) noexcept
    {
        overlapAdd.input.push(x);
        const Pair y = overlapAdd.output.pop();
        processor.tick();
        frameTrigger.tick();
        return y;
    }

    /// Spectra, frames and rings to zero, then the processor's reset; the
    /// hop count and the processor's place in its frame stay.
    void reset() noexcept
    {
        clear(inputSpectra);
        clear(outputSpectra);
        for (auto &f : timeFrames)
            std::fill(f.begin(), f.end(), 0.0f);
        overlapAdd.reset();
        processor.reset();
    }

    CountdownTrigger frameTrigger;
    Stage overlapAdd;
    typename Stage::Frame timeFrames{};
    detail::FftPointer analysisFft;
    Spectra inputSpectra;
    Processor processor;
    detail::FftPointer synthesisFft;
    Spectra outputSpectra;

  private:
    // The construction's steps between the analysis transform and the
    // processor: the transform must exist, the input spectra start at zero.
    static Spectra *zeroedAfter(const detail::FftPointer &fft, Spectra &s) noexcept
    {
        KELMARA_ASSERT(fft);
        clear(s);
        return &s;
    }

    static void clear(Spectra &s) noexcept
    {
        for (auto &c : s)
            std::fill(c.begin(), c.end(), dsp::Complex<float>{});
    }

    void frame() noexcept
    {
        for (auto &c : outputSpectra) {
            c[0].imag = 0.0f;
            c[N / 2].imag = 0.0f;
        }
        for (int c = 0; c < 2; ++c)
            dsp::detail::fftInverse(synthesisFft.get(), outputSpectra[c].data(), timeFrames[c].data());
        overlapAdd.output.pushZeros(H);
        overlapAdd.synthesis(typename Stage::FrameView{std::span<const float, N>(timeFrames[0]),
                                                       std::span<const float, N>(timeFrames[1])},
                             overlapAdd.window, overlapAdd.output);
        overlapAdd.analysis(overlapAdd.input, overlapAdd.window, timeFrames);
        for (int c = 0; c < 2; ++c)
            dsp::detail::fftForward(analysisFft.get(), timeFrames[c].data(), inputSpectra[c].data());
        processor.nextFrame();
    }
};

} // namespace kelmara::blocks
