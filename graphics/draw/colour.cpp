// Colour conversion and arithmetic: JUCE's Colour operations between the
// interface's two conversions.
#include "graphics/draw/draw_records.h"
#include "graphics/draw/jgraphics_juce.h"

#include "zov/jcolor.h"

#include <cmath>
#include <cstring>

namespace zov_draw {

namespace {

// Clamps, scales and rounds one component. The tiny addition lifts values lying on a half, which
// rounding half to even could otherwise take down: 0.3 * 255 is 76.5 and gives 77, not 76.
juce::uint8 byte_of(double c)
{
    c = std::clamp(c, 0.0, 1.0);
    return static_cast<juce::uint8>(std::nearbyint(c * 255.0 + 1.5e-8));
}

}

juce::Colour colour_from_rgba(double red, double green, double blue, double alpha)
{
    return juce::Colour(byte_of(red), byte_of(green), byte_of(blue), byte_of(alpha));
}

// Dividing by 255 is undone exactly by byte_of, so converting back and forth again changes nothing
// further. The first trip does quantise: 0.3 becomes 77 / 255, about 0.302.
t_jrgba jrgba_from_colour(juce::Colour c)
{
    return {c.getRed() / 255.0, c.getGreen() / 255.0, c.getBlue() / 255.0, c.getAlpha() / 255.0};
}

juce::Colour readable_on(juce::Colour c, juce::Colour background)
{
    const float brightness = c.getPerceivedBrightness();
    // A difference of exactly 0.4 already counts as readable. Text of brightness 0.7 on a
    // background of 0.5 differs by just 0.2, and being above 0.6 it is darkened.
    if (std::abs(brightness - background.getPerceivedBrightness()) >= 0.4f)
        return c;
    return brightness > 0.6f ? c.darker(0.75f) : c.brighter(0.75f);
}

}

using zov_draw::colour_from_jrgba;
using zov_draw::jrgba_from_colour;

juce::Colour juce_color_from_jrgba(const t_jrgba *c)
{
    return colour_from_jrgba(*c);
}

void jrgba_from_juce_color(juce::Colour colour, t_jrgba *c)
{
    *c = jrgba_from_colour(colour);
}

namespace {

// A theme colour's rgba with its colour bytes truncated.
juce::Colour truncated(const t_jrgba &c)
{
    // Differs from byte_of by up to one step: 0.5 gives 127 here and 128 there. Nothing is
    // clamped, so the colour components must already lie in 0..1 for the casts to be defined.
    return juce::Colour(static_cast<juce::uint8>(c.red * 255), static_cast<juce::uint8>(c.green * 255),
                        static_cast<juce::uint8>(c.blue * 255), static_cast<float>(c.alpha));
}

}

// Leaves c1 and c2 as they were when the name is null or the lookup fails, and c2 also when the
// colour is flagged as having no off colour. Callers should therefore initialise both before the
// call.
void jcolor_getjucecolors(t_symbol *name, juce::Colour &c1, juce::Colour &c2)
{
    t_jrgba on{}, off{};
    if (!name || jcolor_getcolor(name, &on, &off) != 0)
        return;
    c1 = truncated(on);
    if (!(jcolor_getflags(jcolor_lookup(name)) & JCOLOR_FLAG_NOOFFCOLOR))
        c2 = truncated(off);
}

extern "C" {

void jgraphics_clip_rgba(t_jrgba *rgba)
{
    for (double *c : {&rgba->red, &rgba->green, &rgba->blue, &rgba->alpha})
        *c = std::clamp(*c, 0.0, 1.0);
}

void jgraphics_jrgba_contrasting(t_jrgba *result, const t_jrgba *c, double amount)
{
    *result = jrgba_from_colour(colour_from_jrgba(*c).contrasting(static_cast<float>(amount)));
}

// Uses JUCE's two-colour form, which looks for a colour that stands out against both c1 and c2,
// where the function above moves away from a single colour by an amount.
void jgraphics_jrgba_contrastwith(t_jrgba *result, const t_jrgba *c1, const t_jrgba *c2)
{
    *result = jrgba_from_colour(juce::Colour::contrasting(colour_from_jrgba(*c1), colour_from_jrgba(*c2)));
}

void jgraphics_jrgba_darker(t_jrgba *result, const t_jrgba *c, double amount)
{
    *result = jrgba_from_colour(colour_from_jrgba(*c).darker(static_cast<float>(amount)));
}

void jgraphics_jrgba_brighter(t_jrgba *result, const t_jrgba *c, double amount)
{
    *result = jrgba_from_colour(colour_from_jrgba(*c).brighter(static_cast<float>(amount)));
}

void jgraphics_jrgba_overlay(t_jrgba *result, const t_jrgba *base, const t_jrgba *overlay)
{
    // A fully transparent overlay returns the base untouched, without the trip through bytes: a
    // component of 0.3 stays 0.3 instead of becoming about 0.302.
    if (overlay->alpha == 0) {
        *result = *base;
        return;
    }
    *result = jrgba_from_colour(colour_from_jrgba(*base).overlaidWith(colour_from_jrgba(*overlay)));
}

void jgraphics_jrgba_interpolate(t_jrgba *result, const t_jrgba *c1, const t_jrgba *c2, double proportion)
{
    *result = jrgba_from_colour(
        colour_from_jrgba(*c1).interpolatedWith(colour_from_jrgba(*c2), static_cast<float>(proportion)));
}

void jgraphics_jrgba_gethsb(const t_jrgba *c, double *h, double *s, double *b)
{
    // JUCE fills float references, so the results pass through locals before being widened to the
    // caller's doubles.
    float fh, fs, fb;
    colour_from_jrgba(*c).getHSB(fh, fs, fb);
    *h = fh;
    *s = fs;
    *b = fb;
}

void jgraphics_jrgba_fromhsb(t_jrgba *c, double h, double s, double b, double a)
{
    *c = jrgba_from_colour(
        juce::Colour::fromHSV(static_cast<float>(h), static_cast<float>(s), static_cast<float>(b),
                              static_cast<float>(a)));
}

// The sign picks the direction: 0.5 brightens by 0.5 and -0.5 darkens by 0.5. Zero takes the
// darker branch with amount 0, which leaves the colour bytes alone.
void jgraphics_jrgba_set_brightness(t_jrgba *c, double amount)
{
    juce::Colour k = colour_from_jrgba(*c);
    *c = jrgba_from_colour(amount > 0 ? k.brighter(static_cast<float>(amount))
                                      : k.darker(static_cast<float>(-amount)));
}

// The text lives in one static buffer, so the next call overwrites it; copy it if two colours are
// needed together.
const char *jgraphics_jrgba_tohexstring(const t_jrgba *c, long withalpha)
{
    static char text[16];
    juce::String s = colour_from_jrgba(*c).toDisplayString(withalpha != 0);
    // At most 15 characters are copied, so the last byte of the static buffer stays zero and ends
    // the string. Eight hex digits are the longest text expected.
    std::strncpy(text, s.toRawUTF8(), sizeof text - 1);
    return text;
}

}
