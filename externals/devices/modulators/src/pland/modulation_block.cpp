/*
 * Holds the generator and two transformer slots of a modulator and passes settings on to them.
 * Generator and slots keep one object of each kind, built up front, and an index to the one in
 * use. Settings are stored and sent only to that one, so a kind gets the current values when it is
 * selected. ModulationBlock keeps the phase and its step per sample and spreads frequency and
 * reset to all three.
 */
#include "externals/devices/modulators/blocks/pland/modulation_block.h"

namespace kelmara::blocks::pland {

SwappableModGenerator::SwappableModGenerator(float sr) : sampleRate(sr), generators(detail::makeModGenerators())
{
    sendSettings();
}

void SwappableModGenerator::sendSettings() noexcept
{
    // Every stored setting is sent, since those changed while another generator was in use didn't
    // reach this one.
    detail::IModGenerator &g = *generators[static_cast<std::size_t>(current)];
    g.setPhaseOffset(phaseOffset);
    g.setMacro1(macro1);
    g.setMacro2(macro2);
    g.setFrequency(frequency, sampleRate);
}

void SwappableModGenerator::select(ModGeneratorType t) noexcept
{
    const int i = static_cast<int>(t);
    if (i < 0 || i >= static_cast<int>(ModGeneratorType::count))
        return;
    current = i;
    sendSettings();
}

void SwappableModGenerator::setFrequency(float f) noexcept
{
    frequency = f;
    generators[static_cast<std::size_t>(current)]->setFrequency(f, sampleRate);
}

void SwappableModGenerator::setSampleRate(float sr) noexcept
{
    sampleRate = sr;
    generators[static_cast<std::size_t>(current)]->setFrequency(frequency, sr);
}

void SwappableModGenerator::setMacro1(float m) noexcept
{
    macro1 = m;
    generators[static_cast<std::size_t>(current)]->setMacro1(m);
}

void SwappableModGenerator::setMacro2(float m) noexcept
{
    macro2 = m;
    generators[static_cast<std::size_t>(current)]->setMacro2(m);
}

void SwappableModGenerator::reset() noexcept
{
    generators[static_cast<std::size_t>(current)]->reset();
    // Sent after the reset, so the stored settings hold whatever the reset touched.
    sendSettings();
}

ModTransformerSlot::ModTransformerSlot(float sr) : sampleRate(sr), kinds(detail::makeModTransformers())
{
    // Only the first kind is set up here; the others get their settings from select.
    kinds[0]->setMacro(amount);
    kinds[0]->setFrequency(frequency, sampleRate);
}

void ModTransformerSlot::select(ModTransformerType k) noexcept
{
    const int i = static_cast<int>(k);
    if (i < 0 || i >= static_cast<int>(ModTransformerType::count))
        return;
    // Not reset: the kind goes on from where it was last used.
    current = i;
    kinds[static_cast<std::size_t>(i)]->setMacro(amount);
    kinds[static_cast<std::size_t>(i)]->setFrequency(frequency, sampleRate);
}

void ModTransformerSlot::setAmount(float m) noexcept
{
    amount = m;
    kinds[static_cast<std::size_t>(current)]->setMacro(m);
}

void ModTransformerSlot::setFrequency(float f) noexcept
{
    frequency = f;
    kinds[static_cast<std::size_t>(current)]->setFrequency(f, sampleRate);
}

void ModTransformerSlot::setSampleRate(float sr) noexcept
{
    sampleRate = sr;
    // The macro goes first, with the old rate still in the kind; setFrequency then brings the new
    // one, from which values that depend on it are worked out again.
    kinds[static_cast<std::size_t>(current)]->setMacro(amount);
    kinds[static_cast<std::size_t>(current)]->setFrequency(frequency, sr);
}

ModulationBlock::ModulationBlock(float sr) : sampleRate(sr), generator(sr), slots{ModTransformerSlot(sr), ModTransformerSlot(sr)}
{
    generator.setSampleRate(sr);
    for (ModTransformerSlot &s : slots)
        s.setSampleRate(sr);
    // Limited to half the rate here only; later changes are not clamped.
    increment = std::min(sr * 0.5f, frequency) / sr;
}

void ModulationBlock::setFrequency(float f) noexcept
{
    frequency = f;
    // Cycles per sample: 2 Hz at a rate of 48000 is about 0.0000417.
    increment = f / sampleRate;
    generator.setFrequency(f);
    for (ModTransformerSlot &s : slots)
        s.setFrequency(f);
}

void ModulationBlock::reset() noexcept
{
    phase = 0;
    generator.reset();
    for (ModTransformerSlot &s : slots)
        s.reset();
}

} // namespace kelmara::blocks::pland
