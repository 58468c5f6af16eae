/*
 * Makes recoloured copies of a JUCE drawable, leaving the source as it is. Colour pairs are stored
 * in a hash table as small fill dictionaries, and each dictionary is turned into a JUCE fill when
 * first needed and then cached by its address. createRemappedCopy clones the drawable and walks
 * the clone, passing the fill and stroke of the shapes it meets through remapFill. Table and cache
 * must change together, or a cached fill could outlive its dictionary.
 */
#include "graphics/draw/drawable_remapper.h"

#include "graphics/draw/draw_records.h"
#include "graphics/draw/jgraphics_juce.h"
#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/hashtab.h"
#include "zov/jcolor.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <algorithm>
#include <cstdint>

namespace {

// The table's key for a colour: its straight-alpha ARGB value, as a key
// word that the table hashes and compares but never reads (bit 32 keeps
// transparent black from being a null key).
t_symbol *key_of(juce::Colour c)
{
    // Opaque red, 0xffff0000, becomes 0x1ffff0000. Alpha is part of the key, so a half-transparent
    // red does not match an opaque one.
    return reinterpret_cast<t_symbol *>(static_cast<uintptr_t>(c.getARGB()) | (uintptr_t{1} << 32));
}

t_dictionary *lookup(hashtab *map, juce::Colour c)
{
    void *value = nullptr;
    if (hashtab_getsize(map) == 0 || hashtab_lookup(map, key_of(c), &value) != ERR_NONE)
        return nullptr;
    return static_cast<t_dictionary *>(value);
}

} // namespace

// Keeps the drawable as a bare pointer that is not freed here, so it must stay alive as long as
// copies are made.
DrawableRemapper::DrawableRemapper(const juce::Drawable *d) : drawable(d), map(hashtab_new(0)) {}

DrawableRemapper::~DrawableRemapper()
{
    if (map)
        object_free(map);
}

void DrawableRemapper::setMapColor(juce::Colour from, juce::Colour to)
{
    if (!map)
        return;
    t_dictionary *d = dictionary_new();
    if (!d)
        return;
    const t_jrgba target = zov_draw::jrgba_from_colour(to);
    t_atom rgba[4];
    jrgba_to_atoms(&target, rgba);
    dictionary_appendatoms(d, gensym("color"), 4, rgba);
    dictionary_appendsym(d, gensym("type"), gensym("color"));
    // The replaced dictionary goes with the store; so does its built fill.
    if (t_dictionary *old = lookup(map, from))
        built.erase(std::remove_if(built.begin(), built.end(), [old](const auto &b) { return b.first == old; }),
                    built.end());
    // Comes after the cache clean-up, because the lookup above must still find the old dictionary;
    // once replaced, its address could no longer be matched to the stale fill.
    hashtab_store(map, key_of(from), d);
}

void DrawableRemapper::setSingleMapColor(juce::Colour c)
{
    singleColourMode = true;
    singleColour = c;
}

void DrawableRemapper::clear()
{
    built.clear();
    if (map)
        hashtab_clear(map);
}

// Both callers copy from the returned reference at once, as a later change to the cache can
// invalidate it.
const juce::FillType &DrawableRemapper::builtFill(t_dictionary *d) const
{
    for (const auto &b : built)
        if (b.first == d)
            return b.second;
    juce::FillType fill;
    jgraphics_filltype_from_dictionary(d, 0, 0, 100, 100, fill);
    built.emplace_back(d, fill);
    return built.back().second;
}

std::unique_ptr<juce::Drawable> DrawableRemapper::createRemappedCopy() const
{
    if (!drawable)
        return nullptr;
    std::unique_ptr<juce::Drawable> copy = drawable->createCopy();
    remapInternal(copy.get());
    return copy;
}

juce::ColourGradient DrawableRemapper::getRemappedGradient(const juce::ColourGradient &g) const
{
    juce::ColourGradient out(g);
    if (!map)
        return out;
    // Stops are recoloured in place, keeping their positions; a stop whose colour has no mapping
    // keeps its colour.
    for (int i = 0; i < out.getNumColours(); ++i)
        if (t_dictionary *d = lookup(map, out.getColour(i)))
            out.setColour(i, builtFill(d).colour);
    return out;
}

bool DrawableRemapper::remapFill(juce::FillType &fill) const
{
    // Tested before single-colour mode, so gradients go through the table in that mode too.
    if (fill.isGradient()) {
        fill.setGradient(getRemappedGradient(*fill.gradient));
        return true;
    }
    if (!fill.isColour())
        return false; // image fills stay
    if (singleColourMode) {
        // A fully transparent fill stays so, since painting it would make an invisible area
        // appear.
        if (fill.colour.getAlpha() == 0)
            return false;
        fill.setColour(singleColour);
        return true;
    }
    t_dictionary *d = map ? lookup(map, fill.colour) : nullptr;
    if (!d)
        return false;
    fill = builtFill(d);
    return true;
}

void DrawableRemapper::remapInternal(juce::Drawable *d) const
{
    if (!d)
        return;
    for (auto *child : d->getChildren()) {
        // A shape is itself a Drawable, so this test must come first, or shapes would fall into
        // the recursive branch and keep their colours.
        if (auto *shape = dynamic_cast<juce::DrawableShape *>(child)) {
            juce::FillType fill = shape->getFill();
            if (remapFill(fill))
                shape->setFill(fill);
            juce::FillType stroke = shape->getStrokeFill();
            if (remapFill(stroke))
                shape->setStrokeFill(stroke);
        } else if (auto *drawing = dynamic_cast<juce::Drawable *>(child))
            remapInternal(drawing);
    }
}
