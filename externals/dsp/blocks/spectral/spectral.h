#pragma once

// The block of the spectral time device: the input through an STFT engine
// whose processor freezes and delays each channel's bins, the result
// limited to 0 dBFS and mixed with the input delayed by the engine's
// latency (1.25 N). The transform size follows the sample rate and the
// resolution; one engine of the six sizes is in use at a time, built in
// place in one variant over delay histories sized once. The block keeps the freezer's time settings and the
// delay time, so that they reach a new engine; every other setting goes to
// the engine in use only.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <variant>
#include <vector>

#include "externals/dsp/blocks/spectral/spectral_effect_chain_processor.h"
#include "externals/dsp/dynamics/compressor.h"
#include "externals/dsp/spectral/stft.h"
#include "externals/dsp/stereo_pair.h"

namespace kelmara::blocks::spectral {

enum class SpectralResolution : std::int32_t { Low = 0, Mid = 1, High = 2, Ultra = 3 };

/// The transform size at a sample rate: 512 to 4096 up to 48 kHz, twice
/// that up to 96 kHz, four times above. A resolution outside 0 to 3 gives 0.
std::uint64_t getWindowSize(float sampleRate, SpectralResolution resolution) noexcept;

template <std::size_t N> using SpectralTraits = StftTraits<dsp::StereoPair<float>, N, 4, 0>;
template <std::size_t N>
using SpectralEngine = Stft<SpectralTraits<N>, SpectralEffectChainProcessor<SpectralTraits<N>>>;

class Spectral {
  public:
    using Pair = dsp::StereoPair<float>;
    /// No engine (its build failed), then the six sizes from 512 to 16384.
    using Engines = std::variant<std::monostate, SpectralEngine<512>, SpectralEngine<1024>, SpectralEngine<2048>,
                                 SpectralEngine<4096>, SpectralEngine<8192>, SpectralEngine<16384>>;
    static constexpr std::size_t dryCapacity = 20480;

    explicit Spectral(float sampleRate);
    Spectral(const Spectral &) = delete;
    Spectral &operator=(const Spectral &) = delete;

    Pair tick(Pair in) noexcept
    {
        const Pair dry = dryDelay[dryWriteIndex];
        dryDelay[dryWriteIndex] = in;
        if (++dryWriteIndex == dryDelay.size())
            dryWriteIndex = 0;
        Pair wet = tickEngine(engineAddress, {in.left * sendGain.left, in.right * sendGain.right});
        wet = limiter.tick(wet, wet);
        return {dryGain * dry.left + wetGain * wet.left, dryGain * dry.right + wetGain * wet.right};
    }

    /// The engine's reset, the dry delay zeroed, the limiter's gain released.
    void reset() noexcept;

    void setInputSendGain(float gain) noexcept { sendGain = {gain, gain}; }
    void setDryWet(float mix) noexcept;
    /// The same resolution keeps the engine, unless there is none (a build
    /// that failed is tried again).
    void setSpectralResolution(SpectralResolution r);
    void setFreezeOn(bool on) noexcept;
    void setProcessingOrder(EffectProcessingOrder order) noexcept;
    void setFreezeMainMode(FreezeMainModes mode) noexcept;
    void setFreezeRetriggerMode(FreezeRetriggerModes mode) noexcept;
    void setFreezeFadeType(FreezerFadeTypes type) noexcept;
    void setFreezeSyncIntervalSeconds(float seconds) noexcept;
    void setFreezeFadeIn(float seconds) noexcept;
    void setFreezeFadeOut(float seconds) noexcept;
    void setFreezeCrossfadePercent(float fraction) noexcept;
    void setFreezeSensitivity(float sensitivity) noexcept;
    void setDelayTimeSeconds(float seconds) noexcept;
    void setDelayFeedback(float feedback) noexcept;
    void setDelayFrequencyShift(float hz) noexcept;
    void setDelayDryWet(float mix) noexcept;
    void setDelayTilt(float seconds) noexcept;
    void setDelayStereoSpread(float spread) noexcept;
    void setDelaySpray(float seconds) noexcept;
    void setDelayMask(float mask) noexcept;

    /// f(processor) on the engine in use, whatever its size.
    template <typename F> void visitSpectralProcessingChain(F &&f)
    {
        std::visit(
            [&](auto &e) {
                if constexpr (!std::is_same_v<std::decay_t<decltype(e)>, std::monostate>)
                    f(e.processor);
            },
            engine);
    }
    template <typename F> void visitFreezer(F &&f)
    {
        visitSpectralProcessingChain([&](auto &p) {
            f(p.leftFreezer);
            f(p.rightFreezer);
        });
    }
    template <typename F> void visitFreezeTrigger(F &&f)
    {
        visitSpectralProcessingChain([&](auto &p) { f(p.clock); });
    }
    template <typename F> void visitDelay(F &&f)
    {
        visitSpectralProcessingChain([&](auto &p) {
            f(p.leftDelay);
            f(p.rightDelay);
        });
    }

    /// Whether an engine is in use.
    bool hasEngine() const noexcept { return engine.index() != 0; }
    /// Frames per second of the engine in use (the sample rate over N / 4).
    float framesPerSecond() const noexcept { return sampleRate / static_cast<float>(windowSize / 4); }

    SpectralResolution resolution = SpectralResolution::Mid;
    std::uint64_t windowSize = 0;
    /// Both channels' spectral delay histories (1,024 frames each) of the
    /// largest engine the sample rate can select, made once: the engines
    /// of every size keep their frames here, so a change of resolution
    /// allocates none of them again. Declared before the engine, which
    /// points into it.
    std::vector<dsp::Complex<float>> delayHistories;
    Engines engine;
    std::uint64_t dryWriteIndex = 0;
    std::vector<Pair> dryDelay;
    Compressor<Pair> limiter;
    Pair sendGain{1.0f, 1.0f};
    float dryGain = 0.0f;
    float wetGain = 1.0f;
    float sampleRate;
    float fadeIn = 120.0f;
    float fadeOut = 120.0f;
    float crossfadePercent = 0.0f;
    float syncInterval = 0.5f;
    float delayTime = 0.0f;
    float effectiveInterval = 0.0f;
    float effectiveFadeIn = 0.0f;
    FreezeMainModes mainMode = FreezeMainModes::Freeze;
    FreezeRetriggerModes retriggerMode = FreezeRetriggerModes::TwoFrames;
    FreezerFadeTypes fadeType = FreezerFadeTypes::CrossFade;

  private:
    void buildEngine();
    void updateFreezerTimeParameters() noexcept;
    void updateDelayTimes() noexcept;
    void updateOnsetDetection() noexcept;

    // The engine in use, ticked without a visit per sample.
    using EngineTick = Pair (*)(void *, Pair) noexcept;
    EngineTick tickEngine = nullptr;
    void *engineAddress = nullptr;
};

} // namespace kelmara::blocks::spectral
