#include "app/toolkit/toolkit_stubs.h"

#include <juce_graphics/juce_graphics.h>

namespace {

std::string &sansserif()
{
    static std::string name;
    return name;
}

} // namespace

extern "C" {

void jfont_copy_juce_platform_fontname(void *, long)
{
    // The face the toolkit draws its default sans-serif font with.
    juce::Font font(juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::plain);
    sansserif() = font.getTypefacePtr() ? font.getTypefacePtr()->getName().toStdString()
                                        : juce::Font::getDefaultSansSerifFontName().toStdString();
}

void jgraphics_shutdown(void) {}

void sysmenu_shutdown(void) {}

void sparkle_checkforupdates(void) {}
}

const std::string &jfont_juce_platform_sansserif()
{
    return sansserif();
}
