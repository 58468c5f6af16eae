// Recoloured copies of drawings: exact colour pairs for fills, strokes and
// gradient stops, or one colour for everything.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <optional>

class DrawableRemapper {
public:
    explicit DrawableRemapper(const juce::Drawable *drawing) : source(drawing) {}

    void addColour(juce::Colour from, juce::Colour to) { pairs[from.getARGB()] = to; }
    void setSingleColour(juce::Colour c) { single = c; }

    /** A copy of the drawing with the colours replaced; null without one. */
    std::unique_ptr<juce::Drawable> perform() const;

private:
    juce::Colour remap(juce::Colour c) const;
    void remap(juce::FillType &fill) const;
    void walk(juce::Drawable &d) const;

    const juce::Drawable *source;
    std::map<juce::uint32, juce::Colour> pairs;
    std::optional<juce::Colour> single;
};
