#include "graphics/draw/drawable_remapper.h"

#include "graphics/draw/draw_records.h"
#include "graphics/draw/jgraphics_juce.h"
#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/hashtab.h"
#include "zov/jcolor.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <cstdio>

namespace {

// The table's key for a colour: its straight-alpha ARGB value.
t_symbol *key_of(juce::Colour c)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(c.getARGB()));
    return gensym(text);
}

t_dictionary *lookup(hashtab *map, juce::Colour c)
{
    void *value = nullptr;
    if (hashtab_getsize(map) == 0 || hashtab_lookup(map, key_of(c), &value) != ERR_NONE)
        return nullptr;
    return static_cast<t_dictionary *>(value);
}

} // namespace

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
    hashtab_store(map, key_of(from), d);
}

void DrawableRemapper::setSingleMapColor(juce::Colour c)
{
    singleColourMode = true;
    singleColour = c;
}

void DrawableRemapper::clear()
{
    if (map)
        hashtab_clear(map);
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
    for (int i = 0; i < out.getNumColours(); ++i)
        if (t_dictionary *d = lookup(map, out.getColour(i))) {
            juce::FillType fill;
            jgraphics_filltype_from_dictionary(d, 0, 0, 100, 100, fill);
            out.setColour(i, fill.colour);
        }
    return out;
}

void DrawableRemapper::remapFill(juce::FillType &fill) const
{
    if (fill.isGradient()) {
        fill.setGradient(getRemappedGradient(*fill.gradient));
        return;
    }
    if (!fill.isColour())
        return; // image fills stay
    if (singleColourMode) {
        if (fill.colour.getAlpha() != 0)
            fill.setColour(singleColour);
        return;
    }
    if (t_dictionary *d = map ? lookup(map, fill.colour) : nullptr)
        jgraphics_filltype_from_dictionary(d, 0, 0, 100, 100, fill);
}

void DrawableRemapper::remapInternal(juce::Drawable *d) const
{
    if (!d)
        return;
    for (auto *child : d->getChildren()) {
        if (auto *shape = dynamic_cast<juce::DrawableShape *>(child)) {
            juce::FillType fill = shape->getFill();
            juce::FillType stroke = shape->getStrokeFill();
            remapFill(fill);
            remapFill(stroke);
            shape->setFill(fill);
            shape->setStrokeFill(stroke);
        } else if (auto *drawing = dynamic_cast<juce::Drawable *>(child))
            remapInternal(drawing);
    }
}
