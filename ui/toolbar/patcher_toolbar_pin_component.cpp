/*
 * Draws a small triangle that pins or unpins its toolbar, with a caption naming what a click would
 * do. The pinned state is read from the toolbar at each use and not kept here. active() gates
 * drawing and clicking. The caption is built on mouse enter and taken down on exit, on an active
 * click and on destruction.
 */
#include "ui/toolbar/patcher_toolbar_pin_component.h"

#include "app/ui/theme_colour.h"
#include "graphics/draw/jgraphics_juce.h"
#include "ui/toolbar/patcher_toolbar_component.h"
#include "ui/window/patcher_frame_component.h"
#include "zov/symbol.h"
#include "zov/utils.h"

PatcherToolbarPinComponent::PatcherToolbarPinComponent(PatcherToolbarComponent &toolbar) : toolbar(toolbar) {}

// The caption was built with a pointer to this component, so it has to go first.
PatcherToolbarPinComponent::~PatcherToolbarPinComponent() { hideCaption(); }

// The pin works only where toolbars may be unpinned.
bool PatcherToolbarPinComponent::active() const
{
    const auto *frame = toolbar.getFrame();
    return frame && frame->getToolbarMode() == 2;
}

void PatcherToolbarPinComponent::paint(juce::Graphics &g)
{
    if (!active() || !toolbar.isMouseOverToolbar())
        return;
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    juce::Path triangle;
    switch (toolbar.getPosition()) {
    // The first point is the tip, on the side the position names; the other two span the opposite
    // side. For bottom at 20 by 8 the tip is (10, 8) and the base runs from (0, 0) to (20, 0).
    case PatcherToolbarComponent::bottom: triangle.addTriangle(w / 2, h, 0, 0, w, 0); break;
    case PatcherToolbarComponent::top: triangle.addTriangle(w / 2, 0, 0, h, w, h); break;
    case PatcherToolbarComponent::left: triangle.addTriangle(0, h / 2, w, 0, w, h); break;
    case PatcherToolbarComponent::right: triangle.addTriangle(w, h / 2, 0, 0, 0, h); break;
    }
    juce::Colour colour;
    if (isMouseOver()) {
        jcolor_getjucecolor(gensym("yellowpin"), colour);
    } else {
        jcolor_getjucecolor(gensym("toolbar_background_active"), colour);
        colour = colour.brighter(0.25f);
    }
    g.setColour(colour);
    g.fillPath(triangle);
}

void PatcherToolbarPinComponent::mouseEnter(const juce::MouseEvent &)
{
    const auto *frame = toolbar.getFrame();
    juce::Colour text, background;
    jcolor_getjucecolor(gensym("yellowpin"), text);
    jcolor_getjucecolor(gensym("toolbar_background_active"), background);
    const bool sideLines =
        frame && ((toolbar.getPosition() == PatcherToolbarComponent::top &&
                   frame->getContent() != frame->getPatcherComponent()) ||
                  frame->isFindVisible() || frame->isFormatPaletteVisible());
    // Without a frame the top-level component supplies the bounds handed to the caption.
    const auto limit = frame ? frame->getScreenBounds() : getTopLevelComponent()->getScreenBounds();
    caption = std::make_unique<ToolbarCaptionComponent>(
        this, juce::String::fromUTF8(str_tr(toolbar.isPinned() ? "Unpin toolbar" : "Pin toolbar")),
        getScreenBounds(), static_cast<int>(toolbar.getPosition()), limit, text, background, sideLines);
    caption->show(false);
    repaint();
}

void PatcherToolbarPinComponent::mouseExit(const juce::MouseEvent &)
{
    if (active())
        repaint();
    hideCaption();
}

void PatcherToolbarPinComponent::mouseDown(const juce::MouseEvent &e)
{
    if (!active())
        return;
    // The caption's text names the action for the state before the click, so it goes before that
    // state flips.
    hideCaption();
    // Option is Alt here.
    if (e.mods.isAltDown())
        toolbar.setAllToolbarsPinned(!toolbar.isPinned());
    else
        toolbar.setPinned(!toolbar.isPinned());
    repaint();
}
