// Font objects: a counted JUCE font whose size is its em size in points.
#include "graphics/draw/draw_records.h"
#include "graphics/draw/font_resolve.h"
#include "graphics/draw/jgraphics_juce.h"

#include "zov/attr.h"
#include "zov/fontinfo.h"
#include "zov/jbox.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstring>
#include <string>

namespace {

// Wraps a juce::Font in a reference-counted t_jfont, with calls to create, restyle, measure and
// name fonts, and to build one from a box's attributes. A new font starts with one reference, and
// jfont_destroy deletes it when the last is given up. The string returned here is shared state: it
// stays empty until jfont_copy_juce_platform_fontname is called with a null buffer, and calls with
// a buffer then copy from it.
std::string &sansserif()
{
    static std::string name;
    return name;
}

t_symbol *symbol_of(const juce::String &s)
{
    return gensym(s.toRawUTF8());
}

}

namespace zov_draw {

const juce::Font &default_font()
{
    static const juce::Font font;
    return font;
}

juce::Font font_of(const char *family, bool italic, bool bold, double size)
{
    juce::Font f;
    if (family && *family)
        f.setTypefaceName(juce::String::fromUTF8(family));
    f.setItalic(italic);
    f.setBold(bold);
    // The size comes last because the conversion from points to JUCE's height uses the chosen
    // face's factor: at a factor of 0.8, 12 points become a height of 15.
    return f.withPointHeight(static_cast<float>(size));
}

float text_width(const juce::Font &font, const juce::String &text)
{
    return font.getStringWidthFloat(text);
}

}

const std::string &jfont_juce_platform_sansserif()
{
    return sansserif();
}

extern "C" {

t_jfont *jfont_create(const char *family, t_jgraphics_font_slant slant, t_jgraphics_font_weight weight, double size)
{
    return new t_jfont{1, zov_draw::font_of(family, slant != 0, weight != 0, size)};
}

t_jfont *jfont_create_from_zovfont(short number, short size)
{
    t_symbol *name = fontinfo_getname(number);
    // A number with no name, or an empty one, falls back to Courier. Symbols are unique per
    // string, so comparing pointers is enough.
    const char *family = name && name != gensym("") ? name->s_name : "Courier";
    return jfont_create(family, JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, size);
}

t_jfont *jfont_reference(t_jfont *font)
{
    if (font)
        ++font->refcount;
    return font;
}

void jfont_destroy(t_jfont *font)
{
    if (font && --font->refcount <= 0)
        delete font;
}

// Compares the JUCE fonts by value, so two separately created objects can be equal. A null equals
// nothing, not even another null.
long jfont_isequalto(t_jfont *a, t_jfont *b)
{
    return a && b && a->font == b->font ? 1 : 0;
}

void jfont_set_family(t_jfont *font, t_symbol *family)
{
    if (font && family)
        font->font.setTypefaceName(juce::String::fromUTF8(family->s_name));
}

t_symbol *jfont_get_family(t_jfont *font)
{
    return font ? symbol_of(font->font.getTypefaceName()) : gensym("");
}

void jfont_set_slant(t_jfont *font, t_jgraphics_font_slant slant)
{
    if (font)
        font->font.setItalic(slant == JGRAPHICS_FONT_SLANT_ITALIC);
}

t_jgraphics_font_slant jfont_get_slant(t_jfont *font)
{
    return font && font->font.isItalic() ? JGRAPHICS_FONT_SLANT_ITALIC : JGRAPHICS_FONT_SLANT_NORMAL;
}

void jfont_set_weight(t_jfont *font, t_jgraphics_font_weight weight)
{
    if (font)
        font->font.setBold(weight == JGRAPHICS_FONT_WEIGHT_BOLD);
}

t_jgraphics_font_weight jfont_get_weight(t_jfont *font)
{
    return font && font->font.isBold() ? JGRAPHICS_FONT_WEIGHT_BOLD : JGRAPHICS_FONT_WEIGHT_NORMAL;
}

void jfont_set_font_size(t_jfont *font, double size)
{
    if (font)
        font->font = font->font.withPointHeight(static_cast<float>(size));
}

double jfont_get_font_size(t_jfont *font)
{
    return font ? font->font.getHeightInPoints() : 0;
}

void jfont_set_underline(t_jfont *font, char underline)
{
    if (font)
        font->font.setUnderline(underline != 0);
}

char jfont_get_underline(t_jfont *font)
{
    return font && font->font.isUnderlined() ? 1 : 0;
}

void jfont_extents(t_jfont *font, t_jgraphics_font_extents *extents)
{
    if (!font || !extents)
        return;
    *extents = {font->font.getAscent(), font->font.getDescent(), font->font.getHeight(), 0, 0};
}

void jfont_text_measure(t_jfont *font, const char *utf8, double *width, double *height)
{
    // A null font leaves both results as they were, and null text leaves the width, so callers
    // need to preset them.
    if (!font)
        return;
    if (height)
        *height = font->font.getHeight();
    if (utf8 && width)
        *width = zov_draw::text_width(font->font, juce::String::fromUTF8(utf8));
}

void jfont_text_measuretext_wrapped(t_jfont *font, const char *utf8, double wrapwidth, long includewhitespace,
                                    double *width, double *height, long *numlines)
{
    // The wrapping is left to a temporary text layout, which is set up at wrapwidth, measured and
    // destroyed within this call.
    t_jtextlayout *layout = jtextlayout_create();
    jtextlayout_set(layout, utf8, font, 0, 0, wrapwidth, 100, JGRAPHICS_TEXT_JUSTIFICATION_LEFT,
                    static_cast<t_jgraphics_textlayout_flags>(0));
    jtextlayout_measuretext(layout, 0, -1, includewhitespace, width, height, numlines);
    jtextlayout_destroy(layout);
}

// Shortens the text in place, trying ever shorter prefixes until one fits together with the
// ellipsis, down to the ellipsis alone. If not even that fits, the buffer keeps its full text.
void jfont_ellipsifytext(t_jfont *font, char *utf8, long buffersize, double width)
{
    if (!font || !utf8 || buffersize < 1)
        return;
    juce::String text = juce::String::fromUTF8(utf8);
    if (width > zov_draw::text_width(font->font, text))
        return;
    const juce::String ellipsis = juce::String::charToString(0x2026);
    float dots = zov_draw::text_width(font->font, ellipsis);
    // Whole characters only: the prefix is cut between code points.
    for (int n = text.length() - 1; n >= 0; --n) {
        juce::String prefix = text.substring(0, n);
        if (zov_draw::text_width(font->font, prefix) + dots <= width) {
            std::string out = (prefix + ellipsis).toStdString();
            size_t room = static_cast<size_t>(buffersize - 1);
            // The ellipsis takes three bytes in UTF-8, so the result can outgrow a buffer that
            // held the original. With a buffersize of 8, six ASCII letters and the ellipsis are
            // nine bytes, cut to seven: the letters and the ellipsis's first byte.
            if (out.size() > room) {
                out.resize(room);
                // Trailing continuation bytes go first, then the lead byte they followed, so the
                // text never ends inside a character.
                while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xc0) == 0x80)
                    out.pop_back();
                if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xc0)
                    out.pop_back();
            }
            std::memcpy(utf8, out.c_str(), out.size() + 1);
            return;
        }
    }
}

void jfont_get_em_dimensions(t_jfont *font, double *width, double *height)
{
    if (!font || !font->font.getTypefacePtr())
        return;
    if (width)
        *width = zov_draw::text_width(font->font, "M");
    if (height)
        *height = font->font.getHeight();
}

double jfont_get_heighttocharheightratio(t_jfont *font)
{
    if (!font || !font->font.getTypefacePtr())
        return 1.0;
    // The factor is points per unit of height, so this is height per point: 0.8 gives 1.25.
    return 1.0 / font->font.getTypefacePtr()->getHeightToPointsFactor();
}

t_zov_err jfont_getfontlist(long *count, t_symbol ***list)
{
    if (!count || !list)
        return -1;
    *count = 0;
    *list = nullptr;
    std::vector<t_symbol *> names;
    // A regular face is listed under its family alone, any other as family and style, such as
    // "Lato" and "Lato Bold". resolve_font_name splits such names again.
    for (const auto &family : juce::Font::findAllTypefaceNames())
        for (const auto &style : juce::Font::findAllTypefaceStyles(family))
            names.push_back(symbol_of(style.equalsIgnoreCase("Regular") ? family : family + " " + style));
    // The array passes to the caller. If it cannot be allocated, count and list stay at the zero
    // and null set above.
    auto *out = static_cast<t_symbol **>(sysmem_newptr(static_cast<t_ptr_size>(names.size() * sizeof(t_symbol *))));
    if (!out)
        return -1;
    std::copy(names.begin(), names.end(), out);
    *count = static_cast<long>(names.size());
    *list = out;
    return 0;
}

void jfont_normalizefontname(t_symbol *name, t_symbol **family, t_symbol **style)
{
    juce::Font f;
    if (name)
        f.setTypefaceName(juce::String::fromUTF8(name->s_name));
    // Asking for the typeface resolves the name, so the answers describe the face that is really
    // used, which may differ from the one requested. A null name gives the default font's face.
    juce::Typeface::Ptr face = f.getTypefacePtr();
    if (family)
        *family = face ? symbol_of(face->getName()) : gensym("");
    if (style)
        *style = face ? symbol_of(face->getStyle()) : gensym("");
}

long jfont_isfixedwidth(const char *family)
{
    juce::Font f(juce::String::fromUTF8(family ? family : ""), 12.0f, juce::Font::plain);
    // Narrow and wide letters take the same room only in a fixed-width face; the widths must match
    // exactly.
    return zov_draw::text_width(f, "iiii") == zov_draw::text_width(f, "MMMM") ? 1 : 0;
}

const char *jfont_get_default_fixedwidth_name(void)
{
    // Looked up once and kept, so the returned pointer stays valid between calls. It points to an
    // empty string when no typeface is found.
    static const std::string name = [] {
        juce::Font f(juce::Font::getDefaultMonospacedFontName(), 12.0f, juce::Font::plain);
        return f.getTypefacePtr() ? f.getTypefacePtr()->getName().toStdString() : std::string();
    }();
    return name.c_str();
}

void jfont_copy_juce_platform_fontname(char *buffer, long size)
{
    // A null buffer means look up and store the name, and size is ignored; otherwise the stored
    // name is copied out. The null call therefore has to come first.
    if (!buffer) {
        // The face that JUCE draws its default sans-serif font with.
        juce::Font font(juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::plain);
        std::string name = font.getTypefacePtr() ? font.getTypefacePtr()->getName().toStdString()
                                                 : juce::Font::getDefaultSansSerifFontName().toStdString();
        sansserif() = name.substr(0, 127);
        return;
    }
    if (size < 1)
        return;
    std::strncpy(buffer, sansserif().c_str(), static_cast<size_t>(size - 1));
    // strncpy adds no terminator when the name fills the space: with size 4, "Lato" becomes "Lat"
    // and this zero.
    buffer[size - 1] = 0;
}

void jbox_fontface_to_weight_slant(t_object *box, long *weight, long *slant)
{
    // Only the low byte of the attribute counts: 1 is bold, 2 italic, 3 both, and other values are
    // plain, as is a null box.
    long face = box ? static_cast<unsigned char>(object_attr_getlong(box, gensym("fontface"))) : 0;
    if (weight)
        *weight = face == 1 || face == 3;
    if (slant)
        *slant = face == 2 || face == 3;
}

// The caller owns the one reference of the new font. A box without a font name gets JUCE's default
// typeface.
t_jfont *jbox_createfont(t_object *box)
{
    if (!box)
        return nullptr;
    long weight = 0, slant = 0;
    jbox_fontface_to_weight_slant(box, &weight, &slant);
    t_symbol *name = jbox_get_fontname(box);
    return jfont_create(name ? name->s_name : nullptr, static_cast<t_jgraphics_font_slant>(slant),
                        static_cast<t_jgraphics_font_weight>(weight), jbox_get_fontsize(box));
}

void jgraphics_shutdown(void)
{
    // The font map goes last because clearing it may also finalise fontconfig, and a font lookup
    // after that would load it again.
    zov_draw::svg_cache_free();
    jgraphics_cleanup();
    zov_draw::font_map_clear();
}

}
