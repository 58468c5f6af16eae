/*
 * Shows one box's picture in one view and handles the mouse there. The button keeps its own
 * pointer flags and value, so two views of a box can look different at the same moment. Events
 * change that state, ask for a repaint and notify the box; paint then fetches the colour pairs
 * afresh and draws a recoloured copy. The drawing comes from the picture cache and is null when
 * loading failed, which paint and reload check first.
 */
#include "ui/toolbar/svgcolor_button.h"
#include "ui/toolbar/svgcolor.h"

#include "core/object/messages/dispatch.h"
#include "graphics/draw/jgraphics_juce.h"
#include "ui/dragdrop/jdrag.h"
#include "ui/patcherview/boxes/box_component.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

namespace {

// juce::Colour holds eight bits per channel, so 0 and 1 become 0 and 255, and sources that differ
// by less than a step can meet as one colour.
juce::Colour colour_of(const t_jrgba &c)
{
    return juce::Colour::fromFloatRGBA(static_cast<float>(c.red), static_cast<float>(c.green),
                                       static_cast<float>(c.blue), static_cast<float>(c.alpha));
}

}

SvgButtonComponent::SvgButtonComponent(t_object *box, t_object *view, t_symbol *filename)
    : box(box), view(view), filename(filename)
{
    setMouseClickGrabsKeyboardFocus(false);
    jsvg_load_drawable(filename, &drawing);
    if (drawing)
        remapper = std::make_unique<DrawableRemapper>(drawing);
}

SvgButtonComponent::~SvgButtonComponent()
{
    stopTimer();
}

void SvgButtonComponent::setFilename(t_symbol *name)
{
    filename = name;
    // Cleared first so that a failed load leaves null and not the previous picture.
    drawing = nullptr;
    jsvg_load_drawable(name, &drawing);
    if (remapper)
        remapper->setDrawable(drawing);
    else if (drawing)
        remapper = std::make_unique<DrawableRemapper>(drawing);
    repaint();
}

void SvgButtonComponent::reload()
{
    if (!drawing)
        return;
    // Must come before the load, which would otherwise be answered from the cache with the old
    // picture. The remapper is rebuilt because it was working on that old drawing.
    jsvg_uncache_drawable(filename);
    drawing = nullptr;
    jsvg_load_drawable(filename, &drawing);
    remapper = drawing ? std::make_unique<DrawableRemapper>(drawing) : nullptr;
    repaint();
}

void SvgButtonComponent::setPulsing(bool on)
{
    alpha = 1.0f;
    pulseStep = 0.05f;
    if (on)
        startTimer(50);
    else
        stopTimer();
}

// Moves the opacity back and forth between about 0.5 and 1. From 1.0 in steps of 0.05 it takes
// some ten ticks of 50 ms to reach the lower end, where the step changes sign.
void SvgButtonComponent::timerCallback()
{
    alpha -= pulseStep;
    if (alpha <= 0.5f || alpha >= 1.0f)
        pulseStep = -pulseStep;
    repaint();
}

juce::String SvgButtonComponent::getTooltip()
{
    auto *b = findParentComponentOfClass<BoxComponent>();
    return b ? b->getTooltip() : juce::String();
}

void SvgButtonComponent::updateTooltipBounds(const juce::String &text, juce::Point<int> position,
                                             juce::Rectangle<int> parentArea, juce::Rectangle<int> &bounds)
{
    if (auto *b = findParentComponentOfClass<BoxComponent>())
        b->updateTooltipBounds(text, position, parentArea, bounds);
}

// The button covers the box, so the enclosing component is told of enter and exit by hand, with
// the position converted to its coordinates.
void SvgButtonComponent::passToBox(const juce::MouseEvent &e, bool enter)
{
    auto *b = findParentComponentOfClass<BoxComponent>();
    if (!b)
        return;
    const juce::MouseEvent relative = e.getEventRelativeTo(b);
    if (enter)
        b->mouseEnter(relative);
    else
        b->mouseExit(relative);
}

void SvgButtonComponent::mouseEnter(const juce::MouseEvent &e)
{
    over = true;
    object_notify(box, gensym("mouseenter"), nullptr);
    repaint();
    passToBox(e, true);
}

void SvgButtonComponent::mouseExit(const juce::MouseEvent &e)
{
    over = false;
    repaint();
    object_notify(box, gensym("mouseleave"), nullptr);
    passToBox(e, false);
}

void SvgButtonComponent::mouseDown(const juce::MouseEvent &)
{
    down = true;
    repaint();
    object_notify(box, gensym("mousedown"), nullptr);
}

void SvgButtonComponent::mouseUp(const juce::MouseEvent &e)
{
    down = false;
    // A pressed component keeps receiving events when the pointer leaves it, so the release may
    // lie outside: at (50, 10) on a 40 by 40 button, over becomes false.
    over = getLocalBounds().toFloat().contains(e.position);
    if (toggleMode)
        value = !value;
    repaint();
    // A drag of a draggable box is no click.
    if (e.mouseWasDraggedSinceMouseDown() && reinterpret_cast<t_svgcolor *>(box)->draggable)
        return;
    object_notify(box, gensym("mouseup"), nullptr);
}

juce::String SvgButtonComponent::getDragSourceDescription()
{
    // The cast relies on the object header being at the very start of t_svgcolor, so box must stay
    // its first member.
    if (!reinterpret_cast<t_svgcolor *>(box)->draggable)
        return {};
    t_object *drag = jdrag_new();
    if (!drag)
        return {};
    jdrag_addsource(drag, box, nullptr);
    const char *text = jdrag_tostring(drag);
    return juce::String::fromUTF8(text ? text : "");
}

juce::Image SvgButtonComponent::createDragImage()
{
    // At least one pixel each way, so that an image exists even for a button without size.
    juce::Image image(juce::Image::ARGB, juce::jmax(1, getWidth()), juce::jmax(1, getHeight()), true);
    {
        // The inner scope ends the drawing before the finished pixels are faded.
        juce::Graphics g(image);
        g.fillAll(juce::Colour(83, 88, 95));
        paint(g);
    }
    image.multiplyAllAlphas(0.9f);
    return image;
}

void SvgButtonComponent::mouseDrag(const juce::MouseEvent &e)
{
    const bool inside = getLocalBounds().toFloat().contains(e.position);
    if (inside != over) {
        over = inside;
        repaint();
    }
    if (!e.mouseWasDraggedSinceMouseDown())
        return;
    const juce::String description = getDragSourceDescription();
    if (description.isEmpty())
        return;
    auto *container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    // Drag events keep arriving while the button is held; this lets just the first start a drag.
    if (!container || container->isDragAndDropActive())
        return;
    // The negated position keeps the grabbed point under the pointer: grabbed at (12, 7), the
    // image's corner lies at (-12, -7) from it.
    const juce::Point<int> offset = -e.getPosition();
    container->startDragging(description, this, juce::ScaledImage(createDragImage(), 1.0), true, &offset,
                             &e.source);
}

void SvgButtonComponent::getAndApplyRemaps()
{
    if (!remapper)
        return;
    // Drops the pairs of the previous state, which would otherwise linger for sources the new
    // table doesn't name.
    remapper->clear();
    long count = 0;
    t_jrgba from[k_svgcolor_maxpairs], to[k_svgcolor_maxpairs];
    auto fetch = [&](long table) {
        // Reset before each call, so that a call that fills nothing in doesn't apply the previous
        // table again.
        count = 0;
        object_method(box, gensym("getremap"), reinterpret_cast<void *>(table), &count, from, to);
    };
    auto apply = [&] {
        for (long i = 0; i < count && i < k_svgcolor_maxpairs; ++i)
            remapper->setMapColor(colour_of(from[i]), colour_of(to[i]));
    };
    fetch(SVGCOLOR_GLOBAL);
    apply();
    fetch(svgcolor_statetable_of(reinterpret_cast<t_svgcolor *>(box), down, over, value));
    apply();
}

void SvgButtonComponent::paint(juce::Graphics &g)
{
    if (!drawing)
        return;
    juce::Graphics::ScopedSaveState saved(g);
    auto *composite = dynamic_cast<juce::DrawableComposite *>(drawing);
    const bool contentArea = drawContentArea && composite;
    const juce::Rectangle<float> source =
        contentArea ? composite->getContentArea() : drawing->getDrawableBounds();
    getAndApplyRemaps();
    const auto b = static_cast<float>(reinterpret_cast<t_svgcolor *>(box)->bordersize);
    juce::Rectangle<float> target(b, b, getWidth() - 2 * b, getHeight() - 2 * b);
    if (squareFit)
        target.setSize(juce::jmin(target.getWidth(), target.getHeight()), juce::jmin(target.getWidth(), target.getHeight()));
    // Recolouring works on a copy, which leaves the shared cached drawing as it was.
    std::unique_ptr<juce::Drawable> copy = remapper ? remapper->createRemappedCopy() : nullptr;
    if (!copy || source.isEmpty())
        return;
    const juce::AffineTransform fit = juce::RectanglePlacement(36).getTransformToFit(source, target);
    if (contentArea) {
        // The clip is given in the picture's coordinates, so the transform has to be added first;
        // the saved state undoes both on return.
        g.addTransform(fit);
        g.reduceClipRegion(source.getSmallestIntegerContainer());
        copy->draw(g, alpha);
    } else {
        copy->draw(g, alpha, fit);
    }
}
