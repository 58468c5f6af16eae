#pragma once

// The per-bin spectral delay: every bin read back from its own whole number
// of frames ago out of a 1024-frame history, with feedback and an optional
// frequency shift. The delays come from a tilt across frequency, a mask and
// per-bin random values; for 0.2 s after they change, each bin continues its
// previous output's phase by the delayed signal's phase change, so the
// jump in delay does not click. Driven once per hop: nextFrame, then tickBin.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <random>
#include <span>
#include <vector>

#include "externals/dsp/complex.h"
#include "externals/dsp/fast_math.h"
#include "externals/dsp/spectral/countdown_trigger.h"
#include "externals/dsp/uniform_noise.h"

namespace kelmara::blocks::spectral {

template <std::size_t B, std::size_t Frames> class SpectralDelayLine {
  public:
    using Bin = dsp::Complex<float>;
    static_assert((Frames & (Frames - 1)) == 0, "frame indices wrap by masking");

    /// Over a history of its own, or over Frames * B bins of storage that
    /// the owner keeps and reuses (zeroed here).
    explicit SpectralDelayLine(Bin *storage = nullptr)
        : owned(storage ? 0 : Frames * B), history(storage ? storage : owned.data(), Frames * B), previousOutput(B),
          delays(B, 1)
    {
        std::fill(history.begin(), history.end(), Bin{});
    }
    // The view may point into its own vector.
    SpectralDelayLine(const SpectralDelayLine &) = delete;
    SpectralDelayLine &operator=(const SpectralDelayLine &) = delete;

    Bin &at(std::size_t frame, std::size_t k) noexcept { return history[(frame & (Frames - 1)) * B + k]; }

    /// Bin k from its delay ago, phase-continued while correction runs.
    Bin readBin(std::size_t k) noexcept
    {
        const std::size_t frame = (writeIndex - delays[k]) & (Frames - 1);
        Bin r = at(frame, k);
        if (phaseCorrection && !frameFlags[frame])
            r = continuePhase(r, at(frame - 1, k), previousOutput[k]);
        previousOutput[k] = r;
        return r;
    }

    /// The history between bins floor(b) and floor(b) + 1, each from its own
    /// delay; 0 outside bins 1 to B - 2.
    Bin readBinShifted(float b) noexcept
    {
        if (!(b >= 1.0f) || b > static_cast<float>(B - 2))
            return {};
        const auto i = static_cast<std::size_t>(b);
        const float f = b - static_cast<float>(i);
        const std::size_t f0 = (writeIndex - delays[i]) & (Frames - 1);
        const std::size_t f1 = (writeIndex - delays[i + 1]) & (Frames - 1);
        Bin r = (1.0f - f) * at(f0, i) + f * at(f1, i + 1);
        if (phaseCorrection && !frameFlags[f0] && !frameFlags[f1]) {
            const Bin g = (1.0f - f) * at(f0 - 1, i) + f * at(f1 - 1, i + 1);
            r = continuePhase(r, g, previousOutput[i]);
        }
        previousOutput[i] = r;
        return r;
    }

    /// r's magnitude with the phase of t advanced by the change from g to r.
    static Bin continuePhase(Bin r, Bin g, Bin t) noexcept
    {
        const float gm = dsp::abs(g), tm = dsp::abs(t);
        if (!(gm >= 1e-6f) || !(tm >= 1e-6f))
            return r;
        const Bin unitT{t.real / tm, t.imag / tm};
        const Bin unitG{g.real / gm, -g.imag / gm};
        return r * unitT * unitG;
    }

    std::vector<Bin> owned;            // empty over the owner's storage
    std::span<Bin> history;            // Frames frames of B bins
    std::vector<Bin> previousOutput;   // per bin
    std::array<bool, Frames> frameFlags{}; // a frame written at a trigger reads back uncorrected
    std::vector<std::size_t> delays;   // per bin, in frames
    std::size_t writeIndex = 0;
    bool phaseCorrection = false;
};

template <std::size_t B> class SpectralDelay {
  public:
    using Bin = dsp::Complex<float>;
    static constexpr std::size_t historyFrames = 1024;

    /// historyStorage: historyFrames * B bins the owner keeps, or null for a
    /// history of the delay's own.
    SpectralDelay(float frameRate, int overlap, Bin *historyStorage = nullptr)
        : line(historyStorage), random(B), frameRate(frameRate), phaseStepPerHop(2.0f * std::numbers::pi_v<float> / static_cast<float>(overlap)),
          rearmCount(static_cast<std::size_t>(0.2f * frameRate))
    {
        SpectralDelay *self = this;
        rearm.callback = [self] { self->line.phaseCorrection = false; };
        // A fixed sequence: the random delays are part of the sound.
        std::seed_seq sequence{5031937};
        std::uint32_t words[2];
        sequence.generate(words, words + 2);
        noise.x = words[0];
        noise.y = words[1];
        dsp::detail::guardZeroState(noise.x, noise.y);
        for (float &u : random)
            u = (noise.tick() + 1.0f) * 0.5f;
        reset();
    }

    SpectralDelay(const SpectralDelay &) = delete;
    SpectralDelay &operator=(const SpectralDelay &) = delete;

    /// One bin of the current frame in, one out.
    Bin tickBin(Bin x, std::size_t k) noexcept
    {
        const Bin r = frequencyShift == 0.0f
                          ? line.readBin(k)
                          : line.readBinShifted(static_cast<float>(k) - frequencyShift) * shiftPhasor;
        line.at(line.writeIndex, k) = feedback * r + x;
        return wetGain * r + dryGain * x;
    }

    /// Once per frame before the bins; a trigger marks the frame written now.
    void nextFrame(bool trigger) noexcept
    {
        rearm.tick();
        if (parametersDirty)
            applyParameters();
        line.writeIndex = (line.writeIndex + 1) & (historyFrames - 1);
        line.frameFlags[line.writeIndex] = trigger;
        shiftPhasor *= shiftPhasorStep;
    }

    /// Each bin's delay from the tilt, mask, spray and base delay.
    void updateDelays() noexcept
    {
        const float lnB = dsp::fastLog2(static_cast<float>(B)) * 0.6931472f;
        for (std::size_t k = 0; k < B; ++k) {
            const float o = dsp::fastLog2(static_cast<float>(k + 1)) * 0.6931472f / lnB;
            const float m = maskAt(o);
            const float u = random[k];
            const float rho = (1.0f - stereoSpread) * u + (1.0f - u) * stereoSpread;
            const float d = m * (spray * rho + lowEndDelay + (highEndDelay - lowEndDelay) * o) + baseDelay;
            // NaN fails the first test and gives 1.
            const float held = d > 1.0f ? (d < 1022.0f ? d : 1022.0f) : 1.0f;
            line.delays[k] = static_cast<std::size_t>(std::round(held));
        }
    }

    /// History zeroed; the delays as after a parameter change.
    void reset() noexcept
    {
        std::fill(line.history.begin(), line.history.end(), Bin{});
        applyParameters();
    }

    // Setters of the delay shape: each takes effect at the next frame.
    void setDelayTime(float seconds) noexcept { changeParameter(baseDelay, seconds * frameRate); }
    void setSprayTime(float seconds) noexcept { changeParameter(spray, seconds * frameRate); }
    void setTilt(float seconds) noexcept { changeParameter(tilt, seconds); }
    void setMask(float mask) noexcept { changeParameter(maskShape, 0.9f * mask); }
    void setStereoSpread(float spread) noexcept { changeParameter(stereoSpread, spread); }
    /// A shift in bins (Hz times N over the sample rate); the phasor turns
    /// by the shift's phase change per hop.
    void setFrequencyShift(float bins) noexcept
    {
        frequencyShift = bins;
        const float angle = bins * phaseStepPerHop;
        // A component that is not a number would poison the phasor, and
        // through the feedback the whole history, for good.
        const auto finite = [](float c) { return std::isnan(c) ? 0.0f : c; };
        shiftPhasorStep = {finite(std::cos(angle)), finite(std::sin(angle))};
    }

    SpectralDelayLine<B, historyFrames> line;
    std::vector<float> random; // per bin, in [0, 1)
    bool parametersDirty = false;
    OneShotCountdownTrigger rearm; // ends the phase correction
    dsp::UniformNoise<float> noise;
    Bin shiftPhasor{1.0f, 0.0f};
    Bin shiftPhasorStep{1.0f, 0.0f};
    float dryGain = 0.0f;
    float wetGain = 1.0f;
    float baseDelay = 0.0f; // frames
    float feedback = 0.0f;
    float frameRate;
    float frequencyShift = 0.0f; // bins
    float tilt = 0.0f;           // seconds
    float highEndDelay = 0.0f;   // frames
    float lowEndDelay = 0.0f;    // frames
    float spray = 0.0f;          // frames
    float maskShape = 0.0f;
    float stereoSpread = 0.0f;
    float phaseStepPerHop;
    std::size_t rearmCount;
    std::size_t unusedOne = 1;

  private:
    void changeParameter(float &parameter, float value) noexcept
    {
        parameter = value;
        parametersDirty = true;
    }

    void applyParameters() noexcept
    {
        const float v = (1.0f - 2.0f * stereoSpread) * tilt * frameRate;
        highEndDelay = v >= 0.0f ? v : 0.0f;
        lowEndDelay = v >= 0.0f ? 0.0f : -v;
        line.phaseCorrection = true;
        rearm.arm(rearmCount + 1);
        updateDelays();
        parametersDirty = false;
    }

    // The mask over the log-frequency position o: 1 at shape 0, else a ramp
    // whose side and steepness the shape sets, held to [0, 1].
    float maskAt(float o) const noexcept
    {
        const float s = maskShape;
        if (s == 0.0f)
            return 1.0f;
        float m;
        if (s > -1.0f && s <= -0.5f)
            m = 1.0f - o / (2.0f * s + 2.0f);
        else if (s > -0.5f && s < 0.0f)
            m = (o - 1.0f) / (2.0f * s);
        else if (s > 0.0f && s <= 0.5f)
            m = o / (2.0f * s);
        else if (s > 0.5f && s < 1.0f)
            m = (o - 1.0f) / (2.0f - 2.0f * s) + 1.0f;
        else
            m = 0.0f;
        return m < 0.0f ? 0.0f : (m > 1.0f ? 1.0f : m);
    }
};

} // namespace kelmara::blocks::spectral
