/*
 * Implements the setters for which storing a value is not enough. After the write they recompute
 * the clipping threshold, have the voice blocks choose their routines again, or refresh the
 * voices' tuning. The write comes first because the refresh works from the stored settings.
 */
#include "externals/devices/veltra/veltra.h"

namespace kelmara::blocks::veltra {

Veltra::Veltra(float sampleRate) : state(sampleRate), voiceManager(state) {}

// The louder enabled oscillator decides, and a higher gain gives a lower threshold. With both off
// x is 1/3 and the result about 0.317; a gain of 1 gives about 0.301 and a gain of 3 gives 0.27.
Vec4 clippingThreshold(const MixerState &mixer) noexcept
{
    const Vec4 a = mixer.oscillator1On ? mixer.oscillator1Gain : Vec4(0.0f);
    const Vec4 b = mixer.oscillator2On ? mixer.oscillator2Gain : Vec4(0.0f);
    const Vec4 x = (dsp::max(a, b) + Vec4(1.5f)) / Vec4(4.5f);
    const Vec4 t = Vec4(0.34f) * (Vec4(1.0f) - x) + Vec4(0.27f) * x;
    // Takes effect for gains above 3 or below -1.5, where x leaves the range 0 to 1.
    return clamp4(t, Vec4(0.27f), Vec4(0.34f));
}

void Veltra::updateClippingThreshold() noexcept
{
    state.global.postFilterClippingThreshold = clippingThreshold(state.mixer);
}

void Veltra::updateTickFunctions()
{
    for (VeltraVoiceBlock &b : voiceManager.voiceBlocks)
        b.updateTickFunction();
}

void Veltra::setOscillator1Type(OscillatorTypes t)
{
    state.oscillator1.setType(t);
    updateTickFunctions();
}

void Veltra::setOscillator2Type(OscillatorTypes t)
{
    state.oscillator2.setType(t);
    updateTickFunctions();
}

void Veltra::setOscillator1Gain(float g) noexcept
{
    state.mixer.setOscillator1Gain(g);
    updateClippingThreshold();
}

void Veltra::enableOscillator1(bool on) noexcept
{
    state.mixer.enableOscillator1(on);
    updateClippingThreshold();
}

void Veltra::setOscillator2Gain(float g) noexcept
{
    state.mixer.setOscillator2Gain(g);
    updateClippingThreshold();
}

void Veltra::enableOscillator2(bool on) noexcept
{
    state.mixer.enableOscillator2(on);
    updateClippingThreshold();
}

void Veltra::setModulationMatrixTarget(std::size_t slot, ModMatrixModulationTarget t)
{
    state.modulationMatrix[slot].target = t;
    for (VeltraVoiceBlock &b : voiceManager.voiceBlocks)
        b.updateModulationTickFunction();
}

void Veltra::setEnvelope2Mode(Envelope2Modes m)
{
    state.global.setEnvelope2Mode(m);
    updateTickFunctions();
}

void Veltra::setVoiceMode(VoiceModes m)
{
    // Stored before the reset, so the reset already runs under the new mode.
    voiceManager.voiceMode = m;
    voiceManager.reset();
}

void Veltra::setVoiceCount(VoiceCounts c)
{
    static constexpr std::uint64_t counts[] = {4, 8, 16, 24};
    const auto i = static_cast<std::size_t>(c);
    // The table covers indices 0 to 3; ThirtyTwo, and any value beyond it, becomes 32, so the
    // table is never read past its end.
    const std::uint64_t n = i < 4 ? counts[i] : 32;
    voiceManager.activeHandler().setVoiceCount(n);
    voiceManager.voiceCount = n;
}

void Veltra::setStereoVoiceDepth(float d)
{
    // The stereo handler gets the depth even when another mode is active, while the detunes are
    // recomputed on the active handler.
    voiceManager.stereoHandler.setVoiceDepth(d);
    voiceManager.activeHandler().updateVoiceDetunes();
}

void Veltra::setMonoVoiceDepth(float d)
{
    voiceManager.monoHandler.setVoiceDepth(d);
    voiceManager.activeHandler().updateVoiceDetunes();
}

void Veltra::setUnisonVoiceDepth(float d)
{
    voiceManager.unisonHandler.setVoiceDepth(d);
    voiceManager.activeHandler().updateVoiceDetunes();
}

void Veltra::setVeltraDepth(float d)
{
    state.global.setVeltraDepth(d);
    voiceManager.updateRandomTuning();
}

} // namespace kelmara::blocks::veltra
