// Recoloured copies of drawings: exact 32-bit colour matches for fills,
// strokes and gradient stops, or one colour for every visible solid fill.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <utility>
#include <vector>

struct hashtab;
struct dictionary;
typedef struct dictionary t_dictionary;

class DrawableRemapper {
public:
    explicit DrawableRemapper(const juce::Drawable *drawable);
    ~DrawableRemapper();
    DrawableRemapper(const DrawableRemapper &) = delete;
    DrawableRemapper &operator=(const DrawableRemapper &) = delete;

    void setDrawable(const juce::Drawable *d) { drawable = d; }
    /** Maps from's exact ARGB value to to, replacing an earlier target. */
    void setMapColor(juce::Colour from, juce::Colour to);
    /** On for the rest of the remapper's life: clear() keeps it. */
    void setSingleMapColor(juce::Colour c);
    void clear();

    /** A recoloured copy of the drawing, or null without one; the source stays. */
    std::unique_ptr<juce::Drawable> createRemappedCopy() const;
    void remapInternal(juce::Drawable *d) const;
    juce::ColourGradient getRemappedGradient(const juce::ColourGradient &g) const;

private:
    /** False when the fill stays as it was. */
    bool remapFill(juce::FillType &fill) const;

    /** The fill a mapped dictionary describes, built once per mapping. */
    const juce::FillType &builtFill(t_dictionary *d) const;

    const juce::Drawable *drawable;
    hashtab *map;
    mutable std::vector<std::pair<t_dictionary *, juce::FillType>> built;
    bool singleColourMode = false;
    juce::Colour singleColour;
};
