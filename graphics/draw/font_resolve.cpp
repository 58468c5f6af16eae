// The font map over JUCE's font list, fontconfig and FreeType.
#include "graphics/draw/font_resolve.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace zov_draw {

namespace {

// How deep the current measure or layout went into fallback faces.
thread_local int fallback_depth = 0;

juce::String localized_name(const juce::String &family, const juce::String &style, const char *key,
                            const char *langkey, const juce::String &fallback);

// A JUCE typeface whose points are em sizes, as the program's fonts were
// measured: height-to-points is em / (ascender - descender).
class em_typeface final : public juce::Typeface {
public:
    em_typeface(juce::Typeface::Ptr inner_, float factor_)
        : juce::Typeface(inner_->getName(), inner_->getStyle()), inner(std::move(inner_)), factor(factor_)
    {
    }
    float getAscent() const override { return inner->getAscent(); }
    float getDescent() const override { return inner->getDescent(); }
    float getHeightToPointsFactor() const override { return factor; }
    // A character that neither the face nor the fallback face has would ask
    // the fallback's own fallback, a new wrapper each time, without end:
    // a fallback's fallback finds nothing. Measuring walks the same chain.
    float getStringWidth(const juce::String &text) override
    {
        if (fallback_depth >= 2)
            return 0;
        ++fallback_depth;
        const float width = inner->getStringWidth(text);
        --fallback_depth;
        return width;
    }
    void getGlyphPositions(const juce::String &text, juce::Array<int> &glyphs, juce::Array<float> &xs) override
    {
        if (fallback_depth >= 2)
            return;
        ++fallback_depth;
        inner->getGlyphPositions(text, glyphs, xs);
        --fallback_depth;
    }
    bool getOutlineForGlyph(int glyph, juce::Path &path) override { return inner->getOutlineForGlyph(glyph, path); }
    juce::EdgeTable *getEdgeTableForGlyph(int glyph, const juce::AffineTransform &t, float height) override
    {
        return inner->getEdgeTableForGlyph(glyph, t, height);
    }
    bool isHinted() const override { return inner->isHinted(); }
    juce::String getLocalizedFontFamily() const override
    {
        return localized_name(getName(), getStyle(), FC_FAMILY, FC_FAMILYLANG, getName());
    }
    juce::String getLocalizedFontStyle() const override
    {
        return localized_name(getName(), getStyle(), FC_STYLE, FC_STYLELANG, getStyle());
    }

private:
    juce::Typeface::Ptr inner;
    float factor;
};

bool is_placeholder(const juce::String &name)
{
    return name == juce::Font::getDefaultSansSerifFontName() || name == juce::Font::getDefaultSerifFontName() ||
           name == juce::Font::getDefaultMonospacedFontName();
}

// fontconfig's best face for a family and either a style or a weight and slant.
FcPattern *match(const juce::String &family, const juce::String &style, int weight, int slant)
{
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.toRawUTF8()));
    if (style.isNotEmpty())
        FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8 *>(style.toRawUTF8()));
    else {
        FcPatternAddInteger(pattern, FC_WEIGHT, weight);
        FcPatternAddInteger(pattern, FC_SLANT, slant);
    }
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern *found = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    return found;
}

juce::String text_of(FcPattern *p, const char *key)
{
    FcChar8 *s = nullptr;
    if (p && FcPatternGetString(p, key, 0, &s) == FcResultMatch && s)
        return juce::String::fromUTF8(reinterpret_cast<const char *>(s));
    return {};
}

// The user's language as fontconfig names languages ("de", "pt-br").
std::string user_language()
{
    for (const char *var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char *v = std::getenv(var);
        if (!v || !*v || !std::strcmp(v, "C") || !std::strcmp(v, "POSIX"))
            continue;
        std::string lang(v, std::strcspn(v, ":.@"));
        for (char &c : lang)
            c = c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return lang;
    }
    return {};
}

// Whether fontconfig's language tag is the user's: the whole tag, or its
// language alone ("de" for "de-at").
bool same_language(const std::string &tag, const std::string &user)
{
    if (user.empty())
        return false;
    std::string lower(tag);
    for (char &c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string base = user.substr(0, user.find('-'));
    return lower == user || lower == base;
}

// The face's name for the key in the user's language, else its first name;
// the fallback when fontconfig holds another family for it.
juce::String localized_name(const juce::String &family, const juce::String &style, const char *key,
                            const char *langkey, const juce::String &fallback)
{
    FcPattern *found = match(family, style, FC_WEIGHT_REGULAR, FC_SLANT_ROMAN);
    if (!found)
        return fallback;
    bool same_family = false;
    FcChar8 *s = nullptr;
    for (int i = 0; FcPatternGetString(found, FC_FAMILY, i, &s) == FcResultMatch; ++i)
        if (juce::String::fromUTF8(reinterpret_cast<const char *>(s)).equalsIgnoreCase(family))
            same_family = true;
    juce::String name = fallback;
    if (same_family) {
        // A face names itself several ways in one language ("Lato" and
        // "Lato Thin"): the name asked for stays when it is one of them.
        const std::string user = user_language();
        juce::StringArray names, inUserLanguage;
        FcChar8 *lang = nullptr;
        for (int i = 0; FcPatternGetString(found, key, i, &s) == FcResultMatch; ++i) {
            const juce::String n = juce::String::fromUTF8(reinterpret_cast<const char *>(s));
            names.add(n);
            if (FcPatternGetString(found, langkey, i, &lang) == FcResultMatch &&
                same_language(reinterpret_cast<const char *>(lang), user))
                inUserLanguage.add(n);
        }
        const juce::StringArray &pick = inUserLanguage.isEmpty() ? names : inUserLanguage;
        if (!pick.isEmpty())
            name = pick.contains(fallback) ? fallback : pick[0];
    }
    FcPatternDestroy(found);
    return name;
}

bool listed(const juce::String &family)
{
    // Not kept: fonts of the application's folders join the list at start-up.
    return juce::Font::findAllTypefaceNames().contains(family);
}

juce::String listed_style(const juce::String &family, const juce::String &wanted)
{
    for (const auto &style : juce::Font::findAllTypefaceStyles(family))
        if (style.equalsIgnoreCase(wanted))
            return style;
    return {};
}

// em / (ascender - descender) of the face's file; JUCE's own factor when
// the file cannot be read.
float points_factor(const juce::String &family, const juce::String &style, float fallback)
{
    FcPattern *found = match(family, style, FC_WEIGHT_REGULAR, FC_SLANT_ROMAN);
    juce::String file = text_of(found, FC_FILE);
    if (found)
        FcPatternDestroy(found);
    static FT_Library library = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    FT_Face face = nullptr;
    if (!library || file.isEmpty() || FT_New_Face(library, file.toRawUTF8(), 0, &face) != 0)
        return fallback;
    float factor = fallback;
    if (face->family_name && family == face->family_name && face->ascender - face->descender > 0)
        factor = static_cast<float>(face->units_per_EM) / static_cast<float>(face->ascender - face->descender);
    FT_Done_Face(face);
    return factor;
}

bool is_regular(const juce::String &style)
{
    return style.equalsIgnoreCase("Regular") || style.equalsIgnoreCase("Book") || style.equalsIgnoreCase("Roman");
}

// The interface's regular face and the faces it is drawn with in bold,
// italic and both; any other name is its own.
juce::String interface_face(const juce::String &name, bool bold, bool italic)
{
    if (!name.equalsIgnoreCase("Lato Regular") || !(bold || italic))
        return name;
    return bold && italic ? "Lato Heavy Italic" : bold ? "Lato Heavy" : "Lato Italic";
}

// The style of the family's face that fontconfig picks for the weight and
// slant, when JUCE lists it; empty when the family has no face of its own
// that is bolder or slanted (it is drawn in its regular face then).
juce::String matched_style(const juce::String &family, bool bold, bool italic)
{
    FcPattern *found = match(family, {}, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR,
                             italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    juce::String got = text_of(found, FC_FAMILY);
    juce::String style = text_of(found, FC_STYLE);
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    if (found) {
        FcPatternGetInteger(found, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(found, FC_SLANT, 0, &slant);
        FcPatternDestroy(found);
    }
    if (!got.equalsIgnoreCase(family) || (bold && weight <= FC_WEIGHT_MEDIUM) || (italic && slant == FC_SLANT_ROMAN))
        return {};
    return listed_style(family, style);
}

}

resolved_face resolve_font_name(const juce::String &requested, bool bold, bool italic)
{
    // The interface face names its own bold and italic faces; asked for
    // through one of them, the style is the face's.
    juce::String name = interface_face(requested, bold, italic);
    if (name != requested)
        bold = italic = false;
    const bool styled = bold || italic;
    juce::String wanted = bold && italic ? "Bold Italic" : bold ? "Bold" : italic ? "Italic" : "Regular";
    if (listed(name)) {
        juce::String style = listed_style(name, wanted);
        if (style.isEmpty() && styled)
            style = matched_style(name, bold, italic);
        return {name, style};
    }
    for (const auto &family : juce::Font::findAllTypefaceNames())
        if (name.startsWithIgnoreCase(family + " ")) {
            juce::String style = listed_style(family, name.substring(family.length() + 1).trim());
            if (style.isEmpty())
                continue;
            // "Family Regular" asked bold or italic: that family's own face.
            if (styled && is_regular(style))
                if (juce::String other = matched_style(family, bold, italic); other.isNotEmpty())
                    style = other;
            return {family, style};
        }
    FcPattern *found = match(name, {}, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR,
                             italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    juce::String family = text_of(found, FC_FAMILY);
    juce::String style = text_of(found, FC_STYLE);
    if (found)
        FcPatternDestroy(found);
    if (!listed(family))
        return {"DejaVu Sans", listed_style("DejaVu Sans", wanted)};
    return {family, listed_style(family, style)};
}

namespace {

// What a name resolved to, kept; the typefaces themselves are JUCE's to
// cache, so that its cache clearing (the fallback switch) reaches them.
struct resolved_entry {
    resolved_face face;
    float factor;
};

std::mutex faces_lock;
std::atomic<bool> library_shared{false}; // the web engine holds fontconfig too
std::map<std::string, resolved_entry> &faces()
{
    static std::map<std::string, resolved_entry> made;
    return made;
}

}

juce::Typeface::Ptr typeface_for_font(const juce::Font &font)
{
    std::string key = (font.getTypefaceName() + "|" + juce::String(font.isBold() ? 1 : 0) +
                       juce::String(font.isItalic() ? 1 : 0) + "|" + font.getTypefaceStyle())
                          .toStdString();
    std::lock_guard<std::mutex> hold(faces_lock);
    auto it = faces().find(key);
    bool placeholder = is_placeholder(font.getTypefaceName());
    juce::Typeface::Ptr inner;
    if (it != faces().end()) {
        juce::Font concrete(it->second.face.family, it->second.face.style, 10.0f);
        inner = placeholder ? juce::Font::getDefaultTypefaceForFont(font)
                            : juce::Typeface::createSystemTypefaceFor(concrete);
        return new em_typeface(inner, it->second.factor);
    }
    if (placeholder)
        inner = juce::Font::getDefaultTypefaceForFont(font);
    else {
        resolved_face face = resolve_font_name(font.getTypefaceName(), font.isBold(), font.isItalic());
        juce::Font concrete(face.family, face.style.isNotEmpty() ? face.style : font.getTypefaceStyle(), 10.0f);
        inner = juce::Typeface::createSystemTypefaceFor(concrete);
    }
    float factor = points_factor(inner->getName(), inner->getStyle(), inner->getHeightToPointsFactor());
    faces()[key] = {{inner->getName(), inner->getStyle()}, factor};
    return new em_typeface(inner, factor);
}

juce::String font_file_for_face(const juce::String &family, const juce::String &style, int &index)
{
    index = 0;
    FcPattern *found = match(family, style, FC_WEIGHT_REGULAR, FC_SLANT_ROMAN);
    juce::String file = text_of(found, FC_FILE);
    if (found) {
        FcPatternGetInteger(found, FC_INDEX, 0, &index);
        FcPatternDestroy(found);
    }
    return file;
}

void font_map_clear()
{
    std::lock_guard<std::mutex> hold(faces_lock);
    faces().clear();
    // fontconfig's configuration goes too, so that nothing of it is left at
    // exit; it is read again when needed. Not under a user that still holds
    // its caches: finalising them then aborts the process on its way out.
    if (!library_shared.load(std::memory_order_acquire))
        FcFini();
}

void font_library_shared()
{
    library_shared.store(true, std::memory_order_release);
}

}
