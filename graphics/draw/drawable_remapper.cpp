#include "graphics/draw/drawable_remapper.h"

juce::Colour DrawableRemapper::remap(juce::Colour c) const
{
    if (single)
        return *single;
    auto it = pairs.find(c.getARGB());
    return it == pairs.end() ? c : it->second;
}

void DrawableRemapper::remap(juce::FillType &fill) const
{
    if (fill.isColour())
        fill.setColour(remap(fill.colour));
    else if (fill.isGradient())
        for (int i = 0; i < fill.gradient->getNumColours(); ++i)
            fill.gradient->setColour(i, remap(fill.gradient->getColour(i)));
}

void DrawableRemapper::walk(juce::Drawable &d) const
{
    if (auto *shape = dynamic_cast<juce::DrawableShape *>(&d)) {
        juce::FillType fill = shape->getFill();
        juce::FillType stroke = shape->getStrokeFill();
        remap(fill);
        remap(stroke);
        shape->setFill(fill);
        shape->setStrokeFill(stroke);
    } else if (auto *text = dynamic_cast<juce::DrawableText *>(&d))
        text->setColour(remap(text->getColour()));
    for (auto *child : d.getChildren())
        if (auto *drawable = dynamic_cast<juce::Drawable *>(child))
            walk(*drawable);
}

std::unique_ptr<juce::Drawable> DrawableRemapper::perform() const
{
    if (!source)
        return nullptr;
    std::unique_ptr<juce::Drawable> copy = source->createCopy();
    walk(*copy);
    return copy;
}
