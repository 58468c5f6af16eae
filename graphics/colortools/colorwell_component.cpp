/*
 * Draws a colour well in a view and turns mouse events on it into messages for the box. A press
 * records its position; on release the box is asked for its popup, unless the mouse was dragged,
 * which for a draggable box starts a drag with a snapshot of the well. Painting takes its colour
 * from the box's dynamic colour or from the fill kept here, and shows it through an icon's black
 * parts or as a plain disc. Box and component point at each other, so the destructor clears the
 * box's side.
 */
#include "graphics/colortools/colorwell_component.h"

#include "app/ui/theme_colour.h"
#include "graphics/draw/jgraphics_juce.h"
#include "patcher/styles/dynamiccolor.h"
#include "patcher/styles/fill.h"
#include "ui/dragdrop/jdrag.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <algorithm>
#include <string>

namespace {

void tell(t_colorwell *x, const char *message)
{
    object_method(&x->box.b_ob, gensym(message));
}

// A gradient kept without points of its own runs along its angle.
t_fillspec drawn_fill(const t_fillspec &f)
{
    // Equal end points would make a gradient of no length, so its line is rebuilt from the angle.
    // The work is done on a copy, which leaves the stored fill as it was.
    t_fillspec out = f;
    if (out.gradient && !out.points_given && out.pt1_x == out.pt2_x && out.pt1_y == out.pt2_y) {
        t_pt a{}, b{};
        fillspec_pointsfromangle(&a, &b, out.angle);
        out.pt1_x = a.x;
        out.pt1_y = a.y;
        out.pt2_x = b.x;
        out.pt2_y = b.y;
    }
    return out;
}

}

ColorWellComponent::ColorWellComponent(t_colorwell *owner) : owner(owner)
{
    setOpaque(false);
    getPreview();
    // These two are copies taken once. A later change in the box shows here when the public fields
    // are written again and the component is repainted.
    bgcolour = juce_color_from_jrgba(&owner->bgcolor);
    fill = owner->fill;
}

ColorWellComponent::~ColorWellComponent()
{
    // The view deletes its components; a box still pointing here forgets it.
    if (owner && owner->component == this)
        owner->component = nullptr;
}

// A preview "abc" loads "cp_abc.svg". An empty name or a failed load returns early and keeps the
// icon and remapper already in place. The two are replaced together, because the remapper works on
// that very drawable.
void ColorWellComponent::getPreview()
{
    if (!owner->preview || !*owner->preview->s_name)
        return;
    const std::string name = std::string("cp_") + owner->preview->s_name + ".svg";
    juce::Drawable *d = nullptr;
    jsvg_load_drawable(gensym(name.c_str()), &d);
    if (!d)
        return;
    drawable = d;
    remapper = std::make_unique<DrawableRemapper>(d);
}

void ColorWellComponent::setActive(bool on, bool repaintIt)
{
    active = on;
    if (repaintIt)
        repaint();
}

void ColorWellComponent::mouseEnter(const juce::MouseEvent &)
{
    tell(owner, "showcaption");
    repaint();
}

void ColorWellComponent::mouseExit(const juce::MouseEvent &)
{
    tell(owner, "hidecaption");
    repaint();
}

void ColorWellComponent::mouseDown(const juce::MouseEvent &e)
{
    // Kept for paint(), which darkens the colour for presses in the left part of the well. The
    // popup waits for mouseUp(), since this press may still become a drag.
    mousedownx = e.x;
    tell(owner, "hidecaption");
    repaint();
}

void ColorWellComponent::mouseDrag(const juce::MouseEvent &e)
{
    if (!e.mouseWasDraggedSinceMouseDown())
        return;
    const juce::String description = getDragSourceDescription();
    if (description.isEmpty())
        return;
    auto *container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    // Drag events keep coming while the mouse moves, so a drag already under way must not be
    // started again.
    if (!container || container->getCurrentDragDescription().toString().isNotEmpty())
        return;
    if (isMouseOver())
        repaint();
    // The snapshot is a square as high as the well, so a wider well is cut off at the right. An
    // image needs at least one pixel, hence the lower bound.
    const int s = std::max(1, getHeight());
    juce::Image image(juce::Image::ARGB, s, s, true);
    {
        juce::Graphics g(image);
        g.fillAll(juce::Colour(83, 88, 95));
        paintEntireComponent(g, false);
    }
    image.multiplyAllAlphas(0.9f);
    const juce::Point<int> offset(0, 0);
    container->startDragging(description, this, juce::ScaledImage(image, 1.0), true, &offset);
}

void ColorWellComponent::mouseUp(const juce::MouseEvent &e)
{
    repaint();
    if (!e.mouseWasDraggedSinceMouseDown())
        showColorPopup();
}

void ColorWellComponent::showColorPopup()
{
    tell(owner, "hidecaption");
    // Keeps a click that has just dismissed the popup from opening it again. Closed at 10000 ms, a
    // release at 10200 does nothing and one at 10501 opens it; popupclosetime must use the same
    // millisecond clock.
    if (static_cast<double>(juce::Time::currentTimeMillis()) - owner->popupclosetime > 500)
        tell(owner, "showpopup");
}

juce::String ColorWellComponent::getDragSourceDescription()
{
    if (!owner->draggable)
        return {};
    t_object *drag = jdrag_new();
    jdrag_addsource(drag, &owner->box.b_ob, nullptr);
    return juce::String(jdrag_tostring(drag));
}

void ColorWellComponent::paint(juce::Graphics &g)
{
    const float s = static_cast<float>(getHeight());
    const juce::Rectangle<float> swatch(3.0f, 3.0f, s - 6.0f, s - 6.0f);

    t_jrgba rgba{};
    bool isfill = false;
    juce::Colour colour;
    // isfill stays false here, so a dynamic colour is drawn flat even when the attribute is a
    // fill.
    if (owner->dynamiccolor_on) {
        dynamiccolor_rgba_from_colorname(&rgba, owner->dynamiccolor);
        colour = juce_color_from_jrgba(&rgba);
    } else {
        isfill = owner->isfillattr != 0;
        // What is drawn: the box's colour, or what "set" showed without storing it.
        colour = owner->enable ? juce_color_from_jrgba(&fill.color) : theme_colour("toolbar_disabled_inactive");
    }
    const bool translucent = colour.getAlpha() != 255;
    juce::Colour plain = colour;
    // In a well 30 wide the limit is 20.1, so a press at x 20 darkens and one at 21 does not.
    // Gradients and the translucent split do not use this colour.
    if (isMouseButtonDown() && mousedownx <= 0.67 * getWidth())
        plain = colour.darker(0.5f);

    if (drawable && remapper) {
        if (active) {
            g.setColour(bgcolour.darker(0.4f));
            g.fillRect(juce::Rectangle<float>(0, 0, s, s));
        }
        // Where the drawing lands: its black parts take the fill, its white
        // parts a colour that stands out from the well's background.
        const juce::Rectangle<float> b = drawable->getDrawableBounds();
        const juce::AffineTransform place =
            juce::RectanglePlacement(juce::RectanglePlacement::centred).getTransformToFit(b, swatch);
        const juce::Rectangle<float> area = b.transformedBy(place);
        juce::FillType black;
        if (translucent) {
            // A hard split, dark over light, that shows the translucency. The
            // gradient spans the whole drawing with the split in its middle:
            // one 0.02 of the height long, the toolkit would draw it in one colour.
            const juce::Colour c1 = juce::Colours::black.overlaidWith(colour).withAlpha(1.0f);
            const juce::Colour c2 = juce::Colours::white.overlaidWith(colour).withAlpha(1.0f);
            juce::ColourGradient split(c1, area.getCentreX(), area.getY(), c2, area.getCentreX(), area.getBottom(),
                                       false);
            // In a drawing 50 high the change from dark to light takes 1 pixel, from 24.5 to 25.5;
            // above and below it the colour is constant.
            split.addColour(0.49, c1);
            split.addColour(0.51, c2);
            black = juce::FillType(split);
        } else if (isfill) {
            const t_fillspec f = drawn_fill(fill);
            jgraphics_filltype_from_fillspec(&f, area.getX(), area.getY(), area.getWidth(), area.getHeight(), black);
        } else {
            black = juce::FillType(plain);
        }
        // The other parts first, the black ones left out.
        remapper->setMapColor(juce::Colours::black, juce::Colours::transparentBlack);
        remapper->setMapColor(juce::Colours::white, bgcolour.contrasting(0.6f));
        if (std::unique_ptr<juce::Drawable> copy = remapper->createRemappedCopy())
            copy->draw(g, 1.0f, place);
        // The black parts as a mask that the fill is painted through, so
        // that a gradient spans the whole drawing.
        remapper->setMapColor(juce::Colours::black, juce::Colours::white);
        // Both colours are mapped anew for this second pass, or the white parts would keep the
        // contrast colour and end up in the mask too.
        remapper->setMapColor(juce::Colours::white, juce::Colours::transparentBlack);
        // As large as the component, so that the mask needs no transform when it becomes the clip.
        // If no copy can be made it stays transparent and nothing is filled.
        juce::Image mask(juce::Image::ARGB, std::max(1, getWidth()), std::max(1, getHeight()), true);
        if (std::unique_ptr<juce::Drawable> copy = remapper->createRemappedCopy()) {
            juce::Graphics mg(mask);
            copy->draw(mg, 1.0f, place);
        }
        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(mask, juce::AffineTransform());
        g.setFillType(black);
        g.fillRect(area);
        return;
    }

    if (isfill) {
        const t_fillspec f = drawn_fill(fill);
        juce::FillType type;
        jgraphics_filltype_from_fillspec(&f, 0, 0, s - 6.0, s - 6.0, type);
        g.setFillType(type);
    } else {
        g.setColour(plain);
    }
    g.fillEllipse(swatch);
}
