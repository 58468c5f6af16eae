#pragma once

// The frame processor of the spectral time device: per channel a freezer
// and a spectral delay, chained per bin in either order, the onset detector
// on the mean magnitudes of both channels and the retrigger clock that
// tells the freezers when to capture. The engine's per-sample step runs the
// chain on two bins; the frame step feeds the detector, steps the clock and
// starts every stage's next frame.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "externals/dsp/complex.h"
#include "externals/dsp/function.h"
#include "externals/dsp/spectral/freezer.h"
#include "externals/dsp/spectral/onset_detector.h"
#include "externals/dsp/spectral/spectral_delay.h"
#include "externals/dsp/spectral/stft.h"
#include "externals/dsp/stereo_pair.h"

namespace kelmara::blocks::spectral {

enum class EffectProcessingOrder : std::int32_t { FreezeThenDelay = 0, DelayThenFreeze = 1 };

/// The time base of the sync retrigger: a phase that wraps every interval.
struct RetriggerClock {
    FreezeRetriggerModes mode = FreezeRetriggerModes::TwoFrames;
    double frameRate = 0;
    double phase = 0;
    double phaseStep = 0;
    double interval = 0.25;
    float previousPhase = 0;
    bool trigger = false;

    void setInterval(double seconds) noexcept
    {
        interval = seconds;
        setFreeRunning();
    }
    /// Runs in seconds, not locked to a tempo.
    void setFreeRunning() noexcept { phaseStep = 1.0 / (interval * frameRate); }
};

template <typename Traits> class SpectralEffectChainProcessor {
  public:
    static constexpr std::size_t N = Traits::frameSize;
    static constexpr std::size_t B = Traits::bins;
    using Bin = dsp::Complex<float>;
    using BinPair = dsp::StereoPair<Bin>;
    using Spectra = StftSpectra<Traits>;
    using StageFunction = dsp::Function<BinPair(BinPair, std::size_t), 8>;
    static constexpr std::size_t historyBins = SpectralDelay<B>::historyFrames * B;

    /// The delays' histories in storage the owner keeps (historyBins bins
    /// each), or of their own when null.
    SpectralEffectChainProcessor(const Spectra *input, Spectra *output, float sampleRate, Bin *leftHistory = nullptr,
                                 Bin *rightHistory = nullptr)
        : onsetDetector(sampleRate), inputSpectra(input), outputSpectra(output),
          leftFreezer(framesPerSecond(sampleRate)), rightFreezer(framesPerSecond(sampleRate)),
          leftDelay(framesPerSecond(sampleRate), 4, leftHistory), rightDelay(framesPerSecond(sampleRate), 4, rightHistory)
    {
        clock.frameRate = framesPerSecond(sampleRate);
        clock.setFreeRunning();
        SpectralEffectChainProcessor *self = this;
        freezerStage = [self](BinPair x, std::size_t k) {
            return BinPair{self->leftFreezer.tickBin(x.left, k), self->rightFreezer.tickBin(x.right, k)};
        };
        delayStage = [self](BinPair x, std::size_t k) {
            return BinPair{self->leftDelay.tickBin(x.left, k), self->rightDelay.tickBin(x.right, k)};
        };
        updateChain();
        nextFrame();
    }

    SpectralEffectChainProcessor(const SpectralEffectChainProcessor &) = delete;
    SpectralEffectChainProcessor &operator=(const SpectralEffectChainProcessor &) = delete;

    static float framesPerSecond(float sampleRate) noexcept { return sampleRate / static_cast<float>(Traits::hop); }

    /// Order 0 freezes then delays, 1 delays then freezes; others change nothing.
    void updateChain() noexcept
    {
        if (order == EffectProcessingOrder::FreezeThenDelay) {
            chain[0] = freezerStage;
            chain[1] = delayStage;
        } else if (order == EffectProcessingOrder::DelayThenFreeze) {
            chain[0] = delayStage;
            chain[1] = freezerStage;
        }
    }

    /// The engine's per-sample step: bins k and k + 1 through the chain.
    void tick() noexcept
    {
        for (int t = 0; t < 2; ++t) {
            const std::size_t k = binIndex;
            // Bin N/2 is never processed; the frame step starts over at 0.
            if (k >= N / 2)
                return;
            const Spectra &in = *inputSpectra;
            Spectra &out = *outputSpectra;
            out[0][k] = in[0][k];
            out[1][k] = in[1][k];
            BinPair x{in[0][k], in[1][k]};
            for (const StageFunction &f : chain)
                x = f(x, k);
            out[0][k] = x.left;
            out[1][k] = x.right;
            binIndex = k + 1;
        }
    }

    /// Once per frame, after the forward transform.
    void nextFrame() noexcept
    {
        const Spectra &in = *inputSpectra;
        for (std::size_t i = 0; i < B; ++i)
            magnitudes[i] = (std::hypot(in[0][i].real, in[0][i].imag) + std::hypot(in[1][i].real, in[1][i].imag)) / 2.0f;
        bool delayOnset = false;
        if (onsetDetectionOn) {
            onsetDetector.nextFrame(std::span<const float, B>(magnitudes));
            const float newest = onsetDetector.newestDetection();
            delayOnset = newest > onsetDetector.movingMaximum && newest >= onsetDetector.movingMean + 20.0f;
        }
        const double old = clock.phase;
        double next = old + clock.phaseStep;
        if (next >= 1.0)
            next -= 1.0;
        clock.phase = next;
        const float previous = clock.previousPhase;
        clock.previousPhase = static_cast<float>(old);
        clock.trigger = false;
        if (clock.mode == FreezeRetriggerModes::OneFrame)
            clock.trigger = static_cast<double>(previous) > old;
        else if (clock.mode == FreezeRetriggerModes::TwoFrames)
            clock.trigger = onsetDetector.onset;
        leftFreezer.nextFrame(clock.trigger);
        rightFreezer.nextFrame(clock.trigger);
        leftDelay.nextFrame(delayOnset);
        rightDelay.nextFrame(delayOnset);
        binIndex = 0;
    }

    /// The freezers' and the delays'; the detector and the clock keep theirs.
    void reset() noexcept
    {
        leftFreezer.reset();
        rightFreezer.reset();
        leftDelay.reset();
        rightDelay.reset();
    }

    OnsetDetector<Traits> onsetDetector;
    const Spectra *inputSpectra;
    Spectra *outputSpectra;
    dsp::AlignedArray<float, B> magnitudes{};
    RetriggerClock clock;
    Freezer<B> leftFreezer;
    Freezer<B> rightFreezer;
    SpectralDelay<B> leftDelay;
    SpectralDelay<B> rightDelay;
    std::size_t binIndex = N / 2;
    EffectProcessingOrder order = EffectProcessingOrder::FreezeThenDelay;
    std::array<StageFunction, 2> chain;
    StageFunction freezerStage;
    StageFunction delayStage;
    bool onsetDetectionOn = false;
};

} // namespace kelmara::blocks::spectral
