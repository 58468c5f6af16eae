/*
 * Turns the input spectrum of one channel into ringing partials and writes them to the output
 * spectrum. At a frame's start the voices advance, the walk over the groups is rewound, raised
 * flags are resolved and the output is cleared; the samples of the hop then process the groups,
 * which add to that output. Setters and voice callbacks raise flags instead of recomputing, and
 * triggerUpdates resolves them in order of dependence. Decay settings go another way: a counter
 * tells each group at its turn whether its factors are stale.
 */
#include "externals/dsp/blocks/morvex/morvex_processor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelmara::blocks::morvex {

namespace {

constexpr float twoPi = detail::twoPi;
// Radians per hop to bins of the 1024-point transform: 1024 / (512 · 2π).
constexpr float binsPerRadian = 1024.0f / (512.0f * twoPi);

float framesPerSecond(float sampleRate) noexcept { return sampleRate * (1.0f / 512.0f); }

float magnitude(const dsp::Complex<float> &c) noexcept { return std::sqrt(c.real * c.real + c.imag * c.imag); }

} // namespace

std::array<float, 33> MorvexProcessor::makeKernel() noexcept
{
    // The periodic Hann window's transform over 33 points, read every
    // quarter bin; its sines in double, once.
    const auto dirichlet = [](double x) {
        return std::sin(x / 33.0 * 103.67256) / std::sin(x / 33.0 * 3.141592653589793);
    };
    std::array<float, 33> k{};
    for (int i = 0; i < 33; ++i) {
        // At distances 0 and 1 one of the terms becomes 0/0, so the limits 1 and 0.5 are written
        // directly.
        const double e = std::abs(16 - i) * 0.25;
        if (e == 0.0)
            k[i] = 1.0f;
        else if (e == 1.0)
            k[i] = 0.5f;
        else
            k[i] = static_cast<float>((dirichlet(e) + 0.5 * dirichlet(e + 1.0) + 0.5 * dirichlet(e - 1.0)) / 33.0);
    }
    return k;
}

MorvexProcessor::MorvexProcessor(float sampleRate, const Bin *input, Bin *output, bool right)
    : bank(right, framesPerSecond(sampleRate)), kernel(makeKernel()), poly(framesPerSecond(sampleRate)),
      inputSpectrum(input), outputSpectrum(output), rightChannel(right), frameRate(framesPerSecond(sampleRate))
{
    setModMode(ModulationModes::None);
    updateDecayTimes();
    bank.divisor = 512;
    // The callbacks keep this pointer, so the processor has to stay at its address for as long as
    // its voices may call them.
    MorvexProcessor *self = this;
    for (std::size_t s = 0; s < poly.voices.size(); ++s) {
        Voice &v = poly.voices[s];
        v.slot = s;
        v.assignmentChanged = [self] { self->voiceAssignmentFlag = true; };
        v.fundamentalChanged = [self] { self->fundamentalFlag = true; };
        v.voiceCleared = [self](std::size_t slot) {
            // With one layout voice the groups are not divided among slots, so a cleared voice
            // must not silence them.
            if (self->layoutVoices() < 2)
                return;
            for (Group &g : self->bank.partials)
                if (g.voiceIndex == slot) {
                    g.amplitude = V(0.0f);
                    g.enabled = false;
                    g.active = false;
                }
        };
    }
    for (Group &g : bank.partials)
        g.randomisePhase();
    raiseAllFlags();
    poly.tick();
    startFrame();
    triggerUpdates();
    clearOutput();
}

unsigned MorvexProcessor::layoutVoices() const noexcept
{
    // The floor of one keeps the division in the layout defined when polyVoices is 0.
    return pitchMode == PitchModes::Midi && monoPolyMode == MonoPolyModes::Poly ? std::max(polyVoices, 1u) : 1u;
}

void MorvexProcessor::raiseAllFlags() noexcept
{
    fundamentalFlag = layoutFlag = voiceAssignmentFlag = ratioFlag = true;
}

void MorvexProcessor::reseed() noexcept
{
    // Without modulation or unison both channels restart from one constant, so they draw the same
    // phases in the same order. Otherwise the bank's own seed is used.
    bank.reseed(modMode == ModulationModes::None && unisonVoices == 1 ? 5031937u : bank.seed);
}

void MorvexProcessor::startFrame() noexcept
{
    bank.cursor = 0;
    if (bank.countChanged) {
        // Rounded up so that the walk fits in the hop: 512 groups need one per sample, and so do
        // 64. The range changes here and not in the setters, so a frame under way keeps the range
        // it began with.
        bank.groupsPerSample = (bank.activeCount + bank.divisor - 1) / bank.divisor;
        bank.end = bank.activeCount;
        bank.countChanged = false;
    }
}

void MorvexProcessor::setActiveCountFromLanes() noexcept
{
    // One voice without unison takes 256 lanes, or 64 groups. Four unison copies of two voices
    // reach the cap of 2048; beyond it, more copies or voices mean fewer harmonics for each.
    const unsigned lanes = std::min<unsigned>(unisonVoices * polyVoices * 256u, static_cast<unsigned>(maxLanes));
    bank.activeCount = lanes / 4 == 0 ? 1 : lanes / 4;
    bank.countChanged = true;
    raiseAllFlags();
    laneCount = lanes;
}

void MorvexProcessor::clearOutput() noexcept { std::fill(outputSpectrum, outputSpectrum + bins, Bin{}); }

void MorvexProcessor::setUnison(unsigned voices) noexcept
{
    unisonVoices = voices;
    // Comes after unisonVoices is stored, because the choice of seed depends on it.
    reseed();
    if (voices == 1)
        for (Group &g : bank.partials)
            g.randomisePhase();
    setActiveCountFromLanes();
}

void MorvexProcessor::setMonoPolyMode(MonoPolyModes mode) noexcept
{
    monoPolyMode = mode;
    for (std::size_t i = 0; i < poly.releasingCount; ++i) {
        Voice *v = poly.releasing[i];
        v->gate = false;
        if (!v->isIdle())
            v->triggerStage(Voice::Stage::Release);
        v->assignmentChanged();
    }
    // The list is emptied after the walk that indexes it. The lane count that follows raises the
    // layout flag, as the mode also decides how many voices share the lanes.
    poly.releasingCount = 0;
    setActiveCountFromLanes();
    for (Voice &v : poly.voices)
        v.setGlideTime(mode != MonoPolyModes::Mono ? 0.0f : glideTime);
}

void MorvexProcessor::setModMode(ModulationModes mode) noexcept
{
    modMode = mode;
    reseed();
    for (Group &g : bank.partials) {
        g.randomisePhase();
        // The channels start a quarter cycle apart, so their chorus movements do not coincide.
        if (mode == ModulationModes::Chorus)
            g.chorus.phase = V(g.channel ? 0.0f : 0.25f);
        g.installModulation(mode);
    }
}

bool MorvexProcessor::dampingOn() const noexcept
{
    return dsp::anyLane(highFreqDamp != V(0.0f)) || dsp::anyLane(lowFreqDamp != V(0.0f));
}

float MorvexProcessor::frameDecay() const noexcept
{
    const float T = decayTime;
    // At 48 kHz there are 93.75 frames per second, so a decay time of 1 s gives about 0.929 per
    // frame. A time of 0 would divide by zero; its factor 0 makes a partial follow a falling input
    // at once.
    return T == 0.0f ? 0.0f : dsp::fastExp2(1.442695f * (-6.90776f / (frameRate * T)));
}

void MorvexProcessor::applyDecay(Group &p, float g) const noexcept
{
    // Up to 0.5 the damping is a straight line over the harmonics, above it an exponential curve
    // that falls faster early on. At 0.25, harmonic 255 keeps 0.5 of the factor. At 0.75 kappa is
    // 5, and a harmonic halfway up keeps about 0.076. Close to kappa 0 the curve's formula
    // approaches 0/0, so its limit, 1 - n, stands in.
    const float d = highFreqDamp[0];
    const float kappa = 20.0f * d - 10.0f;
    const V n = dsp::min(p.harmonic / 255.0f, V(1.0f));
    V high;
    if (d <= 0.5f)
        high = 1.0f - 2.0f * d * n;
    else if (std::fabs(kappa) <= 0.001f)
        high = 1.0f - n;
    else
        high = (dsp::fastExp(kappa * (1.0f - n)) - 1.0f) / (dsp::fastExp(V(kappa)) - 1.0f);
    high = dsp::max(dsp::min(high, V(1.0f)), V(0.0f));
    // At full low damping harmonic 0 keeps 0.8, harmonic 5 keeps 0.9, and from harmonic 10 up
    // nothing is taken away.
    V low = 1.0f + 0.02f * p.harmonic - 0.2f * lowFreqDamp;
    low = dsp::max(dsp::min(low, V(1.0f)), V(0.0f));
    const V c = g * high * low;
    p.decay = c;
    p.granular.envelopeDecay = c;
}

void MorvexProcessor::updateReleaseTimes() noexcept
{
    // In Mono the release is made as long as a float allows, so the decay time does not shape it
    // there. Voices already releasing enter the stage again after their time is changed.
    const float release = monoPolyMode != MonoPolyModes::Mono ? decayTime : std::numeric_limits<float>::max();
    for (Voice &v : poly.voices) {
        v.releaseTime = release;
        if (v.stage == Voice::Stage::Release)
            v.triggerStage(Voice::Stage::Release);
    }
}

void MorvexProcessor::updateDecayTimes() noexcept
{
    const float g = frameDecay();
    for (Group &p : bank.partials)
        applyDecay(p, g);
    // Marks the groups as up to date, so that processGroup does not compute the same factors
    // again.
    groupDecaySetting.fill(decaySetting);
    updateReleaseTimes();
}

void MorvexProcessor::decayChanged() noexcept
{
    // Groups test for inequality alone, so the counter may wrap around.
    ++decaySetting;
    updateReleaseTimes();
}

void MorvexProcessor::applyFrequency(Group &g) noexcept
{
    // The chorus step needs the frequency in Hz and the active test needs the new frequency, so
    // both follow it.
    g.frequency = g.fundamental * g.ratio;
    g.modulatedFrequency = g.frequency;
    g.chorus.frequencyHz = g.frequency * frameRate / twoPi;
    g.updateChorusIncrement();
    g.updateActive();
}

void MorvexProcessor::triggerUpdates() noexcept
{
    const std::size_t n = bank.activeCount;
    // Layout comes first because the later steps read its harmonic, unison and voice numbers; it
    // raises ratioFlag itself.
    if (layoutFlag) {
        const std::size_t L = std::max<std::size_t>(4 * n / layoutVoices(), 1);
        const std::size_t U = std::max(unisonVoices, 1u);
        for (std::size_t g = 0; g < n; ++g) {
            Group &p = bank.partials[g];
            float h[4], v[4];
            for (std::size_t j = 0; j < 4; ++j) {
                // With 512 groups, 8 voices and 2 unison copies, L is 256. Lane 261 is then lane 5
                // of its voice: harmonic 2, copy 1. Copies of a harmonic sit side by side, so low
                // harmonics come first within a voice.
                const std::size_t t = 4 * g + j;
                h[j] = static_cast<float>((t % L) / U);
                v[j] = static_cast<float>(t % U);
            }
            p.harmonic = V(h[0], h[1], h[2], h[3]);
            p.unison = V(v[0], v[1], v[2], v[3]);
            // A group holds one voice number, taken from its last lane. If L is not a multiple of
            // 4, a group across a border goes to the later voice: with L at 682, lanes 680 to 683
            // belong to voice 1.
            p.voiceIndex = (4 * g + 3) / L;
            p.updateActive();
        }
        ratioFlag = true;
        layoutFlag = false;
    }
    if (voiceAssignmentFlag) {
        if (pitchMode == PitchModes::Midi)
            for (Group &p : bank.partials) {
                // Undoes the switch-off made when a voice was cleared; updateActive would
                // otherwise keep the group inactive.
                p.enabled = true;
                p.updateActive();
            }
        voiceAssignmentFlag = false;
    }
    if (fundamentalFlag) {
        if (pitchMode == PitchModes::Midi) {
            updatePartialFundamentalsMidi();
        } else {
            // At 48 kHz, 110 Hz becomes about 7.37 radians per hop, which is bin 2.35.
            const V w0(fundamentalHz * twoPi / frameRate);
            for (Group &p : bank.partials) {
                p.fundamental = w0;
                applyFrequency(p);
            }
            if (dampingOn())
                updateDecayTimes();
        }
        fundamentalFlag = false;
    }
    if (ratioFlag) {
        const V c = rightChannel ? unisonCoefficient : -unisonCoefficient;
        for (std::size_t g = 0; g < n; ++g) {
            Group &p = bank.partials[g];
            // Harmonic 2 has ratio 3 without stretch and 4 at a stretch of 0.5. Copy 0 is not
            // detuned.
            p.ratio = (c * p.unison + 1.0f) * ((stretch + 1.0f) * p.harmonic + 1.0f);
            applyFrequency(p);
        }
        // Damping depends on the harmonic number, which a new layout changes. With both dampings
        // at 0 the factor is the same for all harmonics, so nothing needs recomputing.
        if (dampingOn())
            updateDecayTimes();
        ratioFlag = false;
    }
}

void MorvexProcessor::updatePartialFundamentalsMidi() noexcept
{
    const float t = dsp::fastExp2(static_cast<float>(transposition) / 12.0f);
    for (std::size_t i = 0; i < poly.activeCount; ++i) {
        const Voice &v = *poly.active[i];
        const V w0(v.soundingFrequency * t * twoPi / frameRate);
        for (std::size_t g = 0; g < bank.activeCount; ++g) {
            Group &p = bank.partials[g];
            // Groups whose slot has no active voice keep their last fundamental, so a tail rings
            // on at its old pitch. With one layout voice the groups in use carry number 0, so slot
            // 0 sets the pitch.
            if (p.voiceIndex != v.slot)
                continue;
            p.fundamental = w0;
            applyFrequency(p);
        }
    }
    if (dampingOn())
        updateDecayTimes();
}

MorvexProcessor::V MorvexProcessor::readSpectrumInterpolated(const V &positions) const noexcept
{
    float out[4];
    for (int l = 0; l < 4; ++l) {
        const float b = positions[l];
        // Written as a negation so that NaN also reads as silence. The upper limit keeps bin k + 1
        // within the spectrum's last bin, 512.
        if (!(b >= 0.0f && b <= 511.0f)) {
            out[l] = 0.0f;
            continue;
        }
        const auto k = static_cast<std::size_t>(b);
        const float f = b - static_cast<float>(k);
        // Bin 0 counts half, the counterpart of the doubling in pasteSinusoid.
        const float m0 = k == 0 ? magnitude(inputSpectrum[0] * 0.5f) : magnitude(inputSpectrum[k]);
        const float m1 = magnitude(inputSpectrum[k + 1]);
        out[l] = m0 * (1.0f - f) + m1 * f;
    }
    return V(out[0], out[1], out[2], out[3]);
}

void MorvexProcessor::pasteSinusoid(const V &positions, const V &real, const V &imag) noexcept
{
    for (int l = 0; l < 4; ++l) {
        const float X = positions[l];
        // Past bin 516 every weight falls above the spectrum; a position that
        // is not a number pastes nothing.
        if (!(X > -5.0f && X < 517.0f))
            continue;
        const float re = real[l], im = imag[l];
        // Eight bins around the position are written. For X = 10.3 they start at bin 7, and q =
        // 2.8 is that bin's place in the kernel; one bin further is four kernel points on.
        const int k0 = static_cast<int>(std::ceil(X)) - 4;
        const float q = (X - static_cast<float>(k0)) * -4.0f + 16.0f;
        const int b = static_cast<int>(std::floor(q));
        const float g = q - static_cast<float>(b);
        for (int j = 0; j < 8; ++j) {
            const float w = kernel[b + 4 * j] * (1.0f - g) + kernel[b + 4 * j + 1] * g;
            const int k = k0 + j;
            if (k > 512)
                break;
            if (k >= 1) {
                outputSpectrum[k].real += w * re;
                outputSpectrum[k].imag += w * im;
            } else if (k == 0) {
                // A real signal's spectrum mirrors itself as a conjugate, so parts below zero fold
                // back with the sign of the imaginary part turned. At bin 0 the two halves meet:
                // imaginary parts cancel, real parts double.
                outputSpectrum[0].real += 2.0f * w * re;
            } else {
                outputSpectrum[-k].real += w * re;
                outputSpectrum[-k].imag += w * -im;
            }
        }
    }
}

void MorvexProcessor::processGroup(std::size_t index) noexcept
{
    Group &g = bank.partials[index];
    // Has to precede the group's tick, which uses the decay factor.
    if (groupDecaySetting[index] != decaySetting) {
        applyDecay(g, frameDecay());
        groupDecaySetting[index] = decaySetting;
    }
    // An inactive group still ticks with silent input, so its modulation keeps running. Reading
    // uses the unmodulated frequency, pasting the modulated one.
    g.inputAmplitude = g.active ? readSpectrumInterpolated(g.frequency * inversePi * readRatio) : V(0.0f);
    g.tick();
    if (g.audible)
        pasteSinusoid(g.modulatedFrequency * binsPerRadian, g.outputReal, g.outputImag);
}

void MorvexProcessor::nextFrame() noexcept
{
    // Voices go first, so that flags raised by their callbacks are handled in this same frame.
    poly.tick();
    startFrame();
    triggerUpdates();
    clearOutput();
}

void MorvexProcessor::reset() noexcept
{
    for (Group &g : bank.partials) {
        // The generator is not restarted here, so another reset draws other phases.
        g.randomisePhase();
        g.amplitude = V(0.0f);
    }
    raiseAllFlags();
    poly.tick();
    startFrame();
    triggerUpdates();
    clearOutput();
}

StereoMorvexProcessor::StereoMorvexProcessor(const Spectra *input, Spectra *output, float sampleRate)
    : left(sampleRate, (*input)[0].data(), (*output)[0].data(), false),
      right(sampleRate, (*input)[1].data(), (*output)[1].data(), true)
{
    reset();
}

} // namespace kelmara::blocks::morvex
