/*
 * Owns a spectral engine whose type depends on the window size, together with a delay for the dry
 * signal and a limiter. The engine is reached through a function pointer and an untyped address,
 * which buildEngine keeps matched, with a silent function when there is no engine. Setters pass
 * values on to the engine's freezers, trigger clocks, delays and onset detectors. Values that
 * depend on one another are stored first and then combined by the update functions at the end.
 */
#include "externals/dsp/blocks/spectral/spectral.h"

#include <algorithm>
#include <new>

#include "externals/dsp/dry_wet.h"
#include "externals/dsp/windows/window_function.h"

namespace kelmara::blocks::spectral {

namespace {

// Indexed by resolution. The sizes double from one rate class to the next, which keeps the
// duration: 2048 at 48,000 Hz and 4096 at 96,000 Hz both last about 43 ms.
constexpr std::uint64_t resolutionsLowSampleRate[] = {512, 1024, 2048, 4096};
constexpr std::uint64_t resolutionsMidSampleRate[] = {1024, 2048, 4096, 8192};
constexpr std::uint64_t resolutionsHighSampleRate[] = {2048, 4096, 8192, 16384};

// Stands in for an engine and ignores its address, so tickEngine stays callable while
// engineAddress is null.
Spectral::Pair silence(void *, Spectral::Pair) noexcept { return {0.0f, 0.0f}; }

template <typename Engine> Spectral::Pair tickOf(void *engine, Spectral::Pair x) noexcept
{
    // The cast holds only if the address belongs to this very Engine type, so the pointer and the
    // address must be set together.
    return static_cast<Engine *>(engine)->tick(x);
}

// The equal-power split of the device's mixes.
dsp::DryWetGains<float> equalPower(float mix) noexcept
{
    return dsp::computeDryWetGains(mix, dsp::DryWetGainMode::SinCos);
}

} // namespace

std::uint64_t getWindowSize(float sampleRate, SpectralResolution resolution) noexcept
{
    // Unsigned, so a negative value also ends up above 3 and gives 0, a size for which buildEngine
    // makes no engine.
    const auto r = static_cast<std::uint32_t>(resolution);
    if (r > 3)
        return 0;
    // The limits are inclusive: 48,000 Hz takes the low table, 88,200 Hz the middle one, 192,000
    // Hz the high one.
    if (sampleRate <= 48000.0f)
        return resolutionsLowSampleRate[r];
    if (sampleRate <= 96000.0f)
        return resolutionsMidSampleRate[r];
    return resolutionsHighSampleRate[r];
}

Spectral::Spectral(float rate) : sampleRate(rate)
{
    windowSize = getWindowSize(rate, resolution);
    const std::uint64_t largest = getWindowSize(rate, SpectralResolution::Ultra);
    // Room for two channels at the Ultra window's N/2 + 1 bins, so engines of other resolutions
    // can use the same storage. It has to exist before buildEngine, which passes pointers into it.
    delayHistories.assign(2 * SpectralDelay<1>::historyFrames * (largest / 2 + 1), dsp::Complex<float>{});
    buildEngine();
    dryDelay.reserve(dryCapacity);
    // One window and a quarter: a window of 2048 gives 2560 samples.
    dryDelay.assign(windowSize + windowSize / 4, Pair{0.0f, 0.0f});
    // Set up as a gentle compressor first, then as the limiter at 0 dBFS.
    limiter.sampleRate = {rate, rate};
    limiter.threshold = {-6.0f, -6.0f};
    limiter.slope = {0.25f, 0.25f};
    limiter.attackTime = {0.01f, 0.01f};
    limiter.releaseTime = {0.1f, 0.1f};
    limiter.computeCoeff();
    limiter.attackTime = {0.001f, 0.001f};
    limiter.releaseTime = {0.25f, 0.25f};
    limiter.computeCoeff();
    limiter.makeUpGain = {1.0f, 1.0f};
    limiter.threshold = {0.0f, 0.0f};
    limiter.slope = {1e-6f, 1e-6f};
    reset();
    // Comes after buildEngine because it passes the stored fade-out on to the engine.
    setFreezeFadeOut(fadeOut);
}

// The engine for the current size, in place of the one in use. Running out
// of memory leaves no engine: the wet path is silent until the next try.
void Spectral::buildEngine()
{
    // Destroys the old engine before the new one is built, so the two don't need memory at the
    // same time. The silent function is in place before anything below can fail.
    engine.emplace<0>();
    tickEngine = &silence;
    engineAddress = nullptr;
    const StftStrategy strategy{StftSynthesis::LeastSquaresOverlapAdd, StftPhase::ZeroPhase};
    const dsp::WindowPrototype window = dsp::WindowPrototypes::makeHann(windowSize, dsp::Sampling::Periodic);
    // The index arrives as a type, which lets the run-time window size pick a variant alternative
    // at compile time.
    const auto build = [&]<std::size_t I>(std::integral_constant<std::size_t, I>) {
        using Engine = std::variant_alternative_t<I, Engines>;
        try {
            dsp::Complex<float> *left = delayHistories.data();
            // Both channels' histories lie back to back in the shared storage, the right one
            // starting historyBins after the left.
            Engine &e = engine.emplace<I>(strategy, window, sampleRate, left,
                                          left + decltype(Engine::processor)::historyBins);
            // Reached only when construction succeeded; after an exception the silent function and
            // the null address remain.
            tickEngine = &tickOf<Engine>;
            engineAddress = &e;
        } catch (const std::bad_alloc &) {
            // A constructor that throws inside emplace can leave the variant without a value, and
            // std::visit would then throw inside the noexcept reset. Going back to the empty
            // alternative prevents that.
            engine.emplace<0>();
        } catch (const std::length_error &) {
            engine.emplace<0>();
        }
    };
    // The indices must follow the order of the alternatives in Engines, where 0 is the empty one.
    switch (windowSize) {
    case 512: build(std::integral_constant<std::size_t, 1>{}); break;
    case 1024: build(std::integral_constant<std::size_t, 2>{}); break;
    case 2048: build(std::integral_constant<std::size_t, 3>{}); break;
    case 4096: build(std::integral_constant<std::size_t, 4>{}); break;
    case 8192: build(std::integral_constant<std::size_t, 5>{}); break;
    case 16384: build(std::integral_constant<std::size_t, 6>{}); break;
    default: break;
    }
}

void Spectral::reset() noexcept
{
    std::visit(
        [](auto &e) {
            // The empty alternative has no reset to call, so that branch must not be compiled for
            // it.
            if constexpr (!std::is_same_v<std::decay_t<decltype(e)>, std::monostate>)
                e.reset();
        },
        engine);
    // Clears the contents but keeps the length, which belongs to the current window size.
    std::fill(dryDelay.begin(), dryDelay.end(), Pair{0.0f, 0.0f});
    dryWriteIndex = 0;
    limiter.reset();
}

void Spectral::setDryWet(float mix) noexcept
{
    const auto g = equalPower(mix);
    dryGain = g.dry;
    wetGain = g.wet;
}

void Spectral::setSpectralResolution(SpectralResolution r)
{
    // The same resolution is accepted again when no engine exists, which is how a build that ran
    // out of memory gets retried.
    if (static_cast<std::uint32_t>(r) > 3 || (r == resolution && hasEngine()))
        return;
    resolution = r;
    // Has to precede buildEngine, which reads windowSize for both the window and the engine type.
    windowSize = getWindowSize(sampleRate, r);
    buildEngine();
    // Within the reserved capacity: never reallocates.
    dryDelay.assign(windowSize + windowSize / 4, Pair{0.0f, 0.0f});
    // An index from a longer buffer could lie outside the new one: 5000 fits the 5120 samples of a
    // 4096 window but not the 2560 of a 2048 window.
    dryWriteIndex = 0;
}

void Spectral::setFreezeOn(bool on) noexcept
{
    visitFreezer([on](auto &f) { f.freezeRequested = on; });
}

void Spectral::setProcessingOrder(EffectProcessingOrder order) noexcept
{
    visitSpectralProcessingChain([order](auto &p) {
        p.order = order;
        // Run after the order is stored, so the chain is updated with the new order in place.
        p.updateChain();
    });
}

void Spectral::setFreezeMainMode(FreezeMainModes mode) noexcept
{
    // Stored before the two updates below, which decide from it whether the crossfade sets the
    // fade-in and whether onsets are detected.
    mainMode = mode;
    visitFreezer([mode](auto &f) { f.mainMode = mode; });
    updateFreezerTimeParameters();
    updateOnsetDetection();
}

void Spectral::setFreezeRetriggerMode(FreezeRetriggerModes mode) noexcept
{
    retriggerMode = mode;
    visitFreezeTrigger([mode](RetriggerClock &c) { c.mode = mode; });
    // Onsets look back two frames, sync one.
    visitFreezer([mode](auto &f) { f.setRetriggerMode(mode); });
    updateFreezerTimeParameters();
    updateOnsetDetection();
}

void Spectral::setFreezeFadeType(FreezerFadeTypes type) noexcept
{
    // Needed by updateFreezerTimeParameters, as the crossfade type can replace the fade-in time.
    fadeType = type;
    visitFreezer([type](auto &f) { f.setFadeType(type); });
    updateFreezerTimeParameters();
}

void Spectral::setFreezeSyncIntervalSeconds(float seconds) noexcept
{
    // Besides the clock's interval this may change the fade-in, which is a share of the interval
    // when crossfading.
    syncInterval = seconds;
    updateFreezerTimeParameters();
}

void Spectral::setFreezeFadeIn(float seconds) noexcept
{
    // Kept even while a crossfade overrides it, so it applies again once the mode or fade type
    // changes.
    fadeIn = seconds;
    updateFreezerTimeParameters();
}

void Spectral::setFreezeCrossfadePercent(float fraction) noexcept
{
    // A fraction despite the name: 0.25 of a 0.5 s interval fades in over 0.125 s.
    crossfadePercent = fraction;
    updateFreezerTimeParameters();
}

void Spectral::setFreezeFadeOut(float seconds) noexcept
{
    fadeOut = seconds;
    // Sent directly, since the fade-out doesn't depend on the mode, the interval or the fade type.
    visitFreezer([seconds](auto &f) { f.setFadeOutTime(seconds); });
}

void Spectral::setFreezeSensitivity(float sensitivity) noexcept
{
    visitSpectralProcessingChain([sensitivity](auto &p) { p.onsetDetector.setSensitivity(sensitivity); });
}

void Spectral::setDelayTimeSeconds(float seconds) noexcept
{
    delayTime = seconds;
    updateDelayTimes();
}

void Spectral::setDelayFeedback(float feedback) noexcept
{
    visitDelay([feedback](auto &d) { d.feedback = feedback; });
}

void Spectral::setDelayFrequencyShift(float hz) noexcept
{
    // A bin is rate/N wide, so with a window of 2048 at 48,000 Hz a shift of 100 Hz is about 4.27
    // bins. The result may be fractional or negative.
    const float bins = static_cast<float>(windowSize) * hz / sampleRate;
    visitDelay([bins](auto &d) { d.setFrequencyShift(bins); });
}

void Spectral::setDelayDryWet(float mix) noexcept
{
    // Computed once outside the visitor, so every delay visited gets the same pair of gains.
    const auto g = equalPower(mix);
    visitDelay([g](auto &d) {
        d.dryGain = g.dry;
        d.wetGain = g.wet;
    });
}

void Spectral::setDelayTilt(float seconds) noexcept
{
    visitDelay([seconds](auto &d) { d.setTilt(seconds); });
}

void Spectral::setDelayStereoSpread(float spread) noexcept
{
    // Goes to the right delay alone, so the spread is the right channel's departure from the left.
    visitSpectralProcessingChain([spread](auto &p) { p.rightDelay.setStereoSpread(spread); });
}

void Spectral::setDelaySpray(float seconds) noexcept
{
    visitDelay([seconds](auto &d) { d.setSprayTime(seconds); });
}

void Spectral::setDelayMask(float mask) noexcept
{
    visitDelay([mask](auto &d) { d.setMask(mask); });
}

void Spectral::updateFreezerTimeParameters() noexcept
{
    // The effective values are rebuilt from the stored ones on each call, so an earlier crossfade
    // override doesn't linger.
    effectiveInterval = syncInterval;
    effectiveFadeIn = fadeIn;
    const float interval = effectiveInterval;
    visitFreezeTrigger([interval](RetriggerClock &c) { c.setInterval(interval); });
    // All three conditions must hold: retriggered freezing, by the clock rather than by onsets,
    // with a crossfade. Otherwise the fade-in set by the user stands.
    if (mainMode == FreezeMainModes::RetriggeredFreeze && retriggerMode == FreezeRetriggerModes::OneFrame &&
        fadeType == FreezerFadeTypes::CrossFade)
        effectiveFadeIn = effectiveInterval * crossfadePercent;
    visitFreezeTrigger([](RetriggerClock &c) { c.setFreeRunning(); });
    const float fade = effectiveFadeIn;
    visitFreezer([fade](auto &f) { f.setFadeInTime(fade); });
}

void Spectral::updateDelayTimes() noexcept
{
    const float seconds = delayTime;
    visitDelay([seconds](auto &d) { d.setDelayTime(seconds); });
}

// On exactly for retriggering at onsets.
void Spectral::updateOnsetDetection() noexcept
{
    // TwoFrames is the onset mode. Both mode setters call this, because either one can turn the
    // condition on or off.
    const bool on = mainMode == FreezeMainModes::RetriggeredFreeze && retriggerMode == FreezeRetriggerModes::TwoFrames;
    visitSpectralProcessingChain([on](auto &p) { p.onsetDetectionOn = on; });
}

} // namespace kelmara::blocks::spectral
