// The font map: an ordered list of unique font names and their
// replacements, and the save font map beside it.
#include "patcher/styles/fontmap.h"

#include <vector>

namespace {

// Keeps two ordered lists of font replacements, one for lookups and one for saving. fontmap_map
// updates a known font in place, so fonts stay unique and entries keep their index;
// fontmap_savemap just appends, so repeats remain. Readers walk either list by index through
// fontmap_count and fontmap_getentry.
struct fontmap_entry {
    t_symbol *font;
    t_symbol *replacement;
    int16_t generic;
};

// Both lists are filled and read on the main thread.
std::vector<fontmap_entry> s_map;
std::vector<fontmap_entry> s_savemap;

const std::vector<fontmap_entry> &list(long saved)
{
    return saved ? s_savemap : s_map;
}

} // namespace

extern "C" {

void fontmap_init(void)
{
    s_map.clear();
    s_savemap.clear();
}

void fontmap_map(t_symbol *font, t_symbol *replacement, int16_t generic)
{
    if (!font || !replacement)
        return;
    for (fontmap_entry &e : s_map) {
        // Symbols are unique per name, so comparing pointers compares names, case included.
        if (e.font == font) {
            e.replacement = replacement;
            e.generic = generic;
            return;
        }
    }
    s_map.push_back({font, replacement, generic});
}

void fontmap_savemap(t_symbol *font, t_symbol *replacement, int16_t generic)
{
    if (font && replacement)
        s_savemap.push_back({font, replacement, generic});
}

t_symbol *fontmap_getmapping(t_symbol *font, long *found)
{
    // One step only: with A mapped to B and B to C, asking for A gives B. An unmapped font comes
    // back as itself.
    for (const fontmap_entry &e : s_map) {
        if (e.font == font) {
            if (found)
                *found = 1;
            return e.replacement;
        }
    }
    if (found)
        *found = 0;
    return font;
}

long fontmap_count(long saved)
{
    return static_cast<long>(list(saved).size());
}

long fontmap_getentry(long saved, long index, t_symbol **font, t_symbol **replacement, int16_t *generic)
{
    const std::vector<fontmap_entry> &l = list(saved);
    if (index < 0 || index >= static_cast<long>(l.size()))
        return -1;
    const fontmap_entry &e = l[static_cast<size_t>(index)];
    // Each output may be null when the caller does not need it.
    if (font)
        *font = e.font;
    if (replacement)
        *replacement = e.replacement;
    if (generic)
        *generic = e.generic;
    return 0;
}

}
