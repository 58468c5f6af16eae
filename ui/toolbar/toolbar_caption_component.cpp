/*
 * Places, shows and removes the caption bubble of a toolbar item. One timer drives both phases:
 * while the bubble is hidden a tick shows it, and once it is visible each tick tests whether the
 * mouse has left. The container owns the caption, so hiding it means deleting it, and a timer tick
 * or a mouse exit may end with the object gone.
 */
#include "ui/toolbar/toolbar_caption_component.h"
#include "ui/text/system_font.h"

#include "ui/toolbar/patcher_toolbar_item_component.h"
#include "zov/systemfont.h"

#include <cmath>

// Defined here, where the caption's type is complete, because the unique_ptr has to delete it.
ToolbarCaptionContainer::~ToolbarCaptionContainer() = default;

void ToolbarCaptionContainer::hideCaption() { caption.reset(); }

void ToolbarCaptionContainer::hideCaptionIfMouseNotOver(const juce::MouseEvent &e)
{
    // The 3 pixel margin lets the mouse cross the caption's border without losing it: with a left
    // edge at 100, x = 97 still counts as over.
    if (caption && caption->getScreenBounds().expanded(3).contains(e.getScreenPosition()))
        return;
    hideCaption();
}

namespace {

juce::Font caption_font()
{
    return juce::Font(zov_ui::system_font_face(), 12.0f, juce::Font::bold);
}

}

ToolbarCaptionComponent::ToolbarCaptionComponent(ToolbarCaptionContainer *container, const juce::String &text,
                                                 juce::Rectangle<int> anchor, int orientation,
                                                 juce::Rectangle<int> limit, juce::Colour textColour,
                                                 juce::Colour background, bool sideLines)
    : container(container), text(text), font(caption_font()), anchor(anchor), orientation(orientation),
      textColour(textColour), background(background), sideLines(sideLines)
{
    setAlwaysOnTop(true);
    // An anchor at x 100, 24 wide, with a caption 60 wide gives 100 + 12 - 30 = 82, centred on the
    // entry. Beside an anchor at y 40, 32 high, the caption starts at 40 + (32 - 26) / 2 = 43.
    const int w = widthFor(text);
    juce::Point<int> at;
    switch (orientation) {
    case 0: at = {anchor.getX() + anchor.getWidth() / 2 - w / 2, anchor.getY() - height}; break;
    case 1: at = {anchor.getX() + anchor.getWidth() / 2 - w / 2, anchor.getBottom()}; break;
    case 2: at = {anchor.getRight(), anchor.getY() + (anchor.getHeight() - height) / 2}; break;
    default: at = {anchor.getX() - w, anchor.getY() + (anchor.getHeight() - height) / 2}; break;
    }
    // Moved inside the frame, never resized.
    if (at.x < limit.getX())
        at.x = limit.getX();
    else if (at.x + w > limit.getRight())
        at.x = limit.getRight() - w;
    if (at.y < limit.getY())
        at.y = limit.getY();
    else if (at.y + height > limit.getBottom())
        at.y = limit.getBottom() - height;
    setBounds(at.x, at.y, w, height);
}

ToolbarCaptionComponent::~ToolbarCaptionComponent()
{
    stopTimer();
    setVisible(false);
}

int ToolbarCaptionComponent::widthFor(const juce::String &s) const
{
    // The 14 pixels are 7 on either side, matching the text's start at x = 7 in paint. A text 40.2
    // wide gives 41 + 14 = 55.
    return static_cast<int>(std::ceil(font.getStringWidthFloat(s))) + 14;
}

void ToolbarCaptionComponent::setText(const juce::String &newText)
{
    if (newText == text)
        return;
    text = newText;
    const int w = widthFor(text);
    auto r = getBounds();
    // The edge that touches the entry stays put. For orientation 3 that is the right one: bounds
    // from 100 to 160 with a new width of 80 become 80 to 160.
    if (orientation == 3)
        r = r.withLeft(r.getRight() - w);
    else if (orientation == 2)
        r = r.withWidth(w);
    else
        r = r.withSizeKeepingCentre(w, height);
    setBounds(r.withHeight(height));
    repaint();
}

void ToolbarCaptionComponent::show(bool now)
{
    // After half a second the tick finds the component still invisible and calls show(true), which
    // restarts the same timer at the 250 ms polling rate.
    if (!now) {
        startTimer(500);
        return;
    }
    // A temporary window that never takes the keyboard.
    addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses);
    setVisible(true);
    startTimer(250);
}

void ToolbarCaptionComponent::mouseEnter(const juce::MouseEvent &)
{
    hover = true;
    repaint();
}

// Tests at once instead of waiting for the next tick, so this object may be deleted before the
// call returns.
void ToolbarCaptionComponent::mouseExit(const juce::MouseEvent &) { timerCallback(); }

void ToolbarCaptionComponent::mouseDown(const juce::MouseEvent &)
{
    // The cast yields null for a container that is not a toolbar entry, and for none at all, so a
    // click there does nothing.
    if (auto *entry = dynamic_cast<PatcherToolbarItemComponent *>(container))
        entry->showCaptionMenu();
}

bool ToolbarCaptionComponent::showsMenuHint() const
{
    const auto *entry = dynamic_cast<const PatcherToolbarItemComponent *>(container);
    return hover && entry && entry->captionOffersMenu();
}

void ToolbarCaptionComponent::paint(juce::Graphics &g)
{
    g.fillAll(background);
    const bool hint = showsMenuHint();
    g.setColour(hint ? juce::Colours::orange : textColour);
    // Or-ing the flag in keeps the bold style of the base font.
    g.setFont(hint ? font.withStyle(font.getStyleFlags() | juce::Font::underlined) : font);
    g.drawText(text, 7, 0, getWidth() - 7, getHeight(), juce::Justification::centredLeft, false);
    if (sideLines) {
        g.setColour(juce::Colours::white);
        g.fillRect(0, 0, 1, getHeight());
        g.fillRect(getWidth() - 1, 0, 1, getHeight());
    }
}

void ToolbarCaptionComponent::timerCallback()
{
    if (!isVisible()) {
        show(true);
        return;
    }
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
    // The anchor is compared with the mouse's screen position, so it must be given in screen
    // coordinates.
    if (anchor.contains(mouse) || menuShowing || getScreenBounds().contains(mouse))
        return;
    // Without a container no unique_ptr holds the caption, so it has to delete itself.
    if (!container) {
        delete this;
        return;
    }
    // While hold is set the timer keeps running, so a later tick removes the caption once hold is
    // cleared. No member may be touched after hideCaption.
    if (!container->hold)
        container->hideCaption(); // deletes this
}
