#pragma once

// The per-bin spectral freezer: eight layers, each a captured spectrum whose
// bins advance every frame by the phase step measured when it was captured,
// with a linear fader. One layer, the write layer, carries the incoming
// spectrum; a capture turns it into a frozen layer and moves writing on to
// the next slot. Driven once per hop: nextFrame, then tickBin for each bin.

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "externals/dsp/aligned_array.h"
#include "externals/dsp/complex.h"
#include "externals/dsp/spectral/ring_buffer.h"

namespace kelmara::blocks::spectral {

enum class FreezeMainModes : std::int32_t { Freeze = 0, RetriggeredFreeze = 1 };
enum class FreezeRetriggerModes : std::int32_t { TwoFrames = 0, OneFrame = 1 };
enum class FreezerFadeTypes : std::int32_t { CrossFade = 0, Envelope = 1 };

namespace detail {

/// A frame count from a float length: NaN and anything below 1 give 0, and
/// lengths past 2^63 are held there (the conversion would be undefined).
inline std::size_t framesOf(float length) noexcept
{
    if (!(length >= 1.0f))
        return 0;
    return length < 0x1p63f ? static_cast<std::size_t>(length) : std::size_t{1} << 63;
}

/// A linear fade over whole frames, with the state of the layer it drives.
struct Fader {
    enum State : std::int32_t { Off = 0, FadingIn = 1, On = 2, FadingInThenOut = 3, FadingOut = 4 };

    float gain = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    std::size_t remaining = 0;
    std::size_t length = 0;
    State state = Off;
    float fadeOutLength = 0.0f; // the second half of FadingInThenOut

    /// Towards t over frames frames; fewer than 2, or already there, jumps.
    void start(float t, std::size_t frames) noexcept
    {
        target = t;
        length = frames;
        if (frames < 2 || gain == t) {
            gain = t;
            remaining = 0;
        } else {
            remaining = frames - 1;
            step = (t - gain) / static_cast<float>(frames - 1);
        }
    }

    /// One frame of the fade, then the state's next move.
    void tick() noexcept
    {
        if (remaining > 0) {
            --remaining;
            gain = target - static_cast<float>(remaining) * step;
        }
        if (state == FadingIn && gain >= 1.0f) {
            state = On;
        } else if (state == FadingInThenOut && gain >= 1.0f) {
            start(0.0f, framesOf(fadeOutLength));
            state = FadingOut;
        } else if (state == FadingOut && gain <= 0.0f) {
            state = Off;
        }
    }

    /// A running fade keeps the fraction still to run of a new length.
    void rescale(std::size_t frames) noexcept
    {
        if (remaining == 0)
            return;
        const auto rest = static_cast<std::size_t>(static_cast<float>(remaining) / static_cast<float>(length) *
                                                   static_cast<float>(frames));
        length = frames;
        if (rest < 2) {
            gain = target;
            remaining = 0;
        } else {
            remaining = rest - 1;
            step = (target - gain) / static_cast<float>(rest - 1);
        }
    }

    void switchOff() noexcept { *this = Fader{}; }
};

} // namespace detail

template <std::size_t B> class Freezer {
  public:
    using Bin = dsp::Complex<float>;
    static constexpr std::size_t layerCount = 8;

    struct Layer {
        dsp::AlignedVector<Bin> bins = dsp::AlignedVector<Bin>(B);
        dsp::AlignedVector<Bin> rotations = dsp::AlignedVector<Bin>(B);
        detail::Fader fader;
    };

    explicit Freezer(float frameRate)
        : retriggerHistory(static_cast<std::size_t>(std::ceil(0.02f * frameRate)) + 5), frameRate(frameRate)
    {
        clearLayers();
        refreshActiveLayers();
    }

    Freezer(const Freezer &) = delete;
    Freezer &operator=(const Freezer &) = delete;

    /// One bin of the current frame in, one out.
    [[gnu::always_inline]] Bin tickBin(Bin x, std::size_t k) noexcept
    {
        const Bin previous = writeBins[k];
        Bin rotation{1.0f, 0.0f};
        if (!(previous == Bin{}) && !(x == Bin{})) {
            const float n2 = dsp::norm(previous);
            const float scale = n2 > FLT_MIN ? n2 : FLT_MIN;
            const Bin p = x * dsp::conj(previous);
            const Bin r{p.real / scale, p.imag / scale};
            const float n = dsp::norm(r);
            if (n > 0.0f) {
                const float length = std::sqrt(n);
                rotation = {r.real / length, r.imag / length};
            }
        }
        writeRotations[k] = rotation;
        writeBins[k] = x;

        Bin y{};
        for (std::size_t a = 0; a < activeCount; ++a) {
            const Active &l = active[a];
            Bin b = l.bins[k];
            if (l.rotations) { // null for the write layer, which carries the input
                b *= l.rotations[k];
                l.bins[k] = b;
            }
            y += l.gain * b;
        }
        return y;
    }

    /// Once per frame before the bins; trigger is an onset or a tempo pulse.
    void nextFrame(bool trigger) noexcept
    {
        if (freezeRequested) {
            if (mainMode == FreezeMainModes::RetriggeredFreeze && trigger)
                pendingRetrigger = true;
            if (!frozen)
                freezeTheCurrentFrame();
        } else if (frozen) {
            unfreeze();
        }

        retriggerHistory.push(pendingRetrigger);
        pendingRetrigger = false;
        const std::size_t delay = wholeHistoryDelay ? retriggerHistory.length - 1 : retriggerDelay;
        const std::size_t size = retriggerHistory.size();
        if (delay < size && retriggerHistory[size - 1 - delay])
            freezeTheCurrentFrame();

        for (Layer &l : layers)
            l.fader.tick();
        refreshActiveLayers();
    }

    /// Marks the freezer frozen; with freeze requested, the write layer's
    /// last frame becomes the current frozen layer and writing moves on.
    void freezeTheCurrentFrame() noexcept
    {
        frozen = true;
        if (!freezeRequested)
            return;
        const std::size_t oldWrite = writeLayer;
        const std::size_t lastCaptured = currentFrozenLayer;
        const std::size_t previousBefore = previousFrozenLayer;
        writeLayer = (oldWrite + 1) % layerCount;
        currentFrozenLayer = oldWrite;
        previousFrozenLayer = (oldWrite + layerCount - 1) % layerCount;

        detail::Fader &write = layers[writeLayer].fader;
        detail::Fader &frozenLayer = layers[currentFrozenLayer].fader;
        if (mainMode == FreezeMainModes::Freeze) {
            // The pass-through moves to the new write layer and fades out there.
            write.gain = layers[oldWrite].fader.gain;
            write.start(0.0f, detail::framesOf(fadeInLength));
            write.state = detail::Fader::FadingOut;
            fadeIn(frozenLayer, fadeInLength, detail::Fader::FadingIn);
        } else if (fadeType == FreezerFadeTypes::CrossFade) {
            clearLayer(layers[previousBefore]);
            detail::Fader &last = layers[lastCaptured].fader;
            if (last.state != detail::Fader::Off && last.state != detail::Fader::FadingOut) {
                last.start(0.0f, detail::framesOf(crossFadeLength));
                last.state = detail::Fader::FadingOut;
            }
            fadeIn(frozenLayer, crossFadeLength, detail::Fader::FadingIn);
        } else {
            fadeIn(frozenLayer, fadeInLength, detail::Fader::FadingInThenOut);
            frozenLayer.fadeOutLength = fadeOutLength;
            clearLayer(layers[writeLayer]);
        }
        refreshActiveLayers();
    }

    /// Back to pass-through: the write layer fades in again.
    void unfreeze() noexcept
    {
        frozen = false;
        const bool envelope = mainMode == FreezeMainModes::RetriggeredFreeze && fadeType == FreezerFadeTypes::Envelope;
        const float length = mainMode == FreezeMainModes::Freeze ? fadeOutLength : envelope ? fadeInLength : crossFadeLength;
        if (!envelope)
            for (std::size_t i = 0; i < layerCount; ++i) {
                detail::Fader &f = layers[i].fader;
                if (i != writeLayer && f.state != detail::Fader::Off && f.state != detail::Fader::FadingOut) {
                    f.start(0.0f, detail::framesOf(length));
                    f.state = detail::Fader::FadingOut;
                }
            }
        detail::Fader &write = layers[writeLayer].fader;
        if (write.state != detail::Fader::FadingIn) {
            write.start(1.0f, detail::framesOf(length));
            write.state = detail::Fader::FadingIn;
        }
        refreshActiveLayers();
    }

    /// Sets the fade-in and the cross-fade length; running fade-ins (and in
    /// cross-fade type the fade-outs) keep the fraction still to run.
    void setFadeInTime(float seconds) noexcept
    {
        fadeInLength = crossFadeLength = seconds * frameRate;
        const std::size_t frames = detail::framesOf(fadeInLength);
        visitFaders([&](detail::Fader &f) {
            const bool fadingIn = f.state == detail::Fader::FadingIn || f.state == detail::Fader::FadingInThenOut;
            if (fadingIn || (fadeType == FreezerFadeTypes::CrossFade && f.state == detail::Fader::FadingOut))
                f.rescale(frames);
        });
    }

    /// Sets the fade-out length; running fade-outs keep their fraction, and
    /// layers still to fade out use the new length.
    void setFadeOutTime(float seconds) noexcept
    {
        fadeOutLength = seconds * frameRate;
        const std::size_t frames = detail::framesOf(fadeOutLength);
        visitFaders([&](detail::Fader &f) {
            if (f.state == detail::Fader::FadingOut)
                f.rescale(frames);
            else if (f.state == detail::Fader::FadingInThenOut)
                f.fadeOutLength = fadeOutLength;
        });
    }

    /// Sets the frames between a trigger and its capture: 2 or 1.
    void setRetriggerMode(FreezeRetriggerModes mode) noexcept
    {
        retriggerMode = mode;
        retriggerDelay = mode == FreezeRetriggerModes::TwoFrames ? 2 : 1;
    }

    /// Switching retriggered captures to envelopes fades the latest one out.
    void setFadeType(FreezerFadeTypes type) noexcept
    {
        if (type == fadeType)
            return;
        fadeType = type;
        detail::Fader &latest = layers[currentFrozenLayer].fader;
        if (type == FreezerFadeTypes::Envelope && mainMode == FreezeMainModes::RetriggeredFreeze &&
            latest.state != detail::Fader::Off && latest.state != detail::Fader::FadingOut) {
            latest.start(0.0f, detail::framesOf(fadeOutLength));
            latest.state = detail::Fader::FadingOut;
        }
        refreshActiveLayers();
    }

    /// Pass-through again with the layer indices kept; a plain freeze still
    /// requested is captured again.
    void reset() noexcept
    {
        frozen = false;
        clearLayers();
        retriggerHistory.reset();
        pendingRetrigger = freezeRequested && mainMode == FreezeMainModes::Freeze;
        refreshActiveLayers();
    }

    /// Applies change to all eight faders. tickBin sums the gains as of the
    /// last call of the freezer's own that changed them.
    template <typename F> void visitFaders(F &&change)
    {
        for (Layer &l : layers)
            change(l.fader);
        refreshActiveLayers();
    }

    std::array<Layer, layerCount> layers;
    RingBuffer<bool> retriggerHistory;
    float frameRate;
    float fadeInLength = 0.0f;
    float fadeOutLength = 0.0f;
    float crossFadeLength = 0.0f;
    std::size_t retriggerDelay = 2;
    FreezeMainModes mainMode = FreezeMainModes::Freeze;
    FreezeRetriggerModes retriggerMode = FreezeRetriggerModes::TwoFrames;
    FreezerFadeTypes fadeType = FreezerFadeTypes::CrossFade;
    std::size_t previousFrozenLayer = 7;
    std::size_t currentFrozenLayer = 0;
    std::size_t writeLayer = 1;
    bool freezeRequested = false;
    bool wholeHistoryDelay = false; // the retrigger delay becomes the history's length - 1
    bool frozen = false;
    bool pendingRetrigger = false;

  private:
    static void fadeIn(detail::Fader &f, float length, detail::Fader::State state) noexcept
    {
        f.gain = 0.0f;
        f.start(1.0f, detail::framesOf(length));
        f.state = state;
    }

    static void clearLayer(Layer &l) noexcept
    {
        std::fill(l.bins.begin(), l.bins.end(), Bin{});
        std::fill(l.rotations.begin(), l.rotations.end(), Bin{});
        l.fader.switchOff();
    }

    void clearLayers() noexcept
    {
        for (Layer &l : layers)
            clearLayer(l);
        detail::Fader &write = layers[writeLayer].fader;
        write.gain = write.target = 1.0f;
        write.state = detail::Fader::On;
    }

    // The layers tickBin sums, in index order, with their gains for the
    // frame: no bin tests a state or follows a layer's storage.
    void refreshActiveLayers() noexcept
    {
        writeBins = layers[writeLayer].bins.data();
        writeRotations = layers[writeLayer].rotations.data();
        activeCount = 0;
        for (std::size_t i = 0; i < layerCount; ++i)
            if (layers[i].fader.state != detail::Fader::Off)
                active[activeCount++] = {layers[i].bins.data(), i == writeLayer ? nullptr : layers[i].rotations.data(),
                                         layers[i].fader.gain};
    }

    struct Active {
        Bin *bins;
        const Bin *rotations;
        float gain;
    };
    std::array<Active, layerCount> active{};
    std::size_t activeCount = 0;
    Bin *writeBins = nullptr;
    Bin *writeRotations = nullptr;
};

} // namespace kelmara::blocks::spectral
