// The font map: the names the program's fonts use ("Lato Regular",
// "Arial") turned into installed faces that JUCE can draw, sized as em
// sizes in points.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zov_draw {

struct resolved_face {
    juce::String family;
    juce::String style;
};

/** The installed family and style a font name stands for: the name itself
    when JUCE lists it; a listed family that prefixes it followed by one of
    its styles; else fontconfig's match for the name, weight and slant.
    Bold and italic take the family's own bold or italic face (fontconfig's
    match for the family, weight and slant), the interface's "Lato Regular"
    its "Lato Heavy", "Lato Italic" and "Lato Heavy Italic"; a family without
    such a face keeps its regular one. */
resolved_face resolve_font_name(const juce::String &name, bool bold, bool italic);

/** The typeface to draw a font with (JUCE's typeface hook): the resolved
    face, whose height-to-points factor makes a point size an em size. */
juce::Typeface::Ptr typeface_for_font(const juce::Font &font);

/** The file (and face index in it) fontconfig holds for an installed
    family and style; empty when it has none. */
juce::String font_file_for_face(const juce::String &family, const juce::String &style, int &index);

/** Lets go of the typefaces made so far (before JUCE shuts down), and of
    fontconfig's state unless another user holds it. */
void font_map_clear();

/** Says that another part of the process (the web engine) uses fontconfig
    for the rest of its life: its state is then never finalised. */
void font_library_shared();

/** A look-and-feel that hands JUCE the font map's typefaces. */
class font_map_look_and_feel : public juce::LookAndFeel_V4 {
public:
    juce::Typeface::Ptr getTypefaceForFont(const juce::Font &font) override { return typeface_for_font(font); }
};

}
