/*
 * Draws a round button over a grid cell and shows the client's help text for that cell while the
 * mouse is on it. The constructor only sets bounds and colours; the first timer tick puts the
 * button on the desktop, so nothing appears until a timer is started. The owner must set section,
 * row and columnId before the mouse enters, because showBubble looks the cell up from them. The
 * button owns its bubble, which goes when the mouse leaves or the button is destroyed.
 */
#include "ui/dataview/gui/info_button.h"

#include "app/prefs/simple_prefs.h"
#include "graphics/draw/jgraphics_juce.h"
#include "ui/dataview/gui/data_view_component.h"
#include "zov/jcolor.h"
#include "zov/symbol.h"

namespace {

juce::Colour theme(const char *name)
{
    t_jrgba c{0, 0, 0, 1};
    jcolor_getcolor(gensym(name), &c, nullptr);
    return juce_color_from_jrgba(&c);
}

constexpr int kKeepsKeysAway = juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses;

}

InfoButtonComponent::InfoButtonComponent(DataViewComponent *o, juce::Rectangle<int> screenBounds, juce::Colour circle,
                                         juce::Colour letter)
    : owner(o), letterColour(letter), circleColour(circle)
{
    setOpaque(false);
    setBounds(screenBounds);
}

InfoButtonComponent::~InfoButtonComponent()
{
    stopTimer();
    bubble.reset();
}

void InfoButtonComponent::timerCallback()
{
    // The timer keeps running; once shown, later calls change nothing.
    if (isOnDesktop())
        return;
    addToDesktop(kKeepsKeysAway);
    setVisible(true);
}

void InfoButtonComponent::paint(juce::Graphics &g)
{
    // The disc darkens under the mouse, which is why entering and leaving both ask for a repaint.
    g.setColour(isMouseOver() ? circleColour.darker(0.3f) : circleColour);
    g.fillEllipse(getLocalBounds().toFloat());
    t_symbol *face = preferences_getsystemfontname_style(1, 1);
    g.setColour(letterColour);
    g.setFont(juce::Font(juce::String::fromUTF8(face ? face->s_name : ""), 11.5f,
                         juce::Font::bold | juce::Font::italic));
    g.drawText("i", juce::Rectangle<int>(0, 1, getWidth(), getHeight() - 1), juce::Justification::centred, false);
}

void InfoButtonComponent::mouseEnter(const juce::MouseEvent &)
{
    showBubble();
    repaint();
}

void InfoButtonComponent::mouseExit(const juce::MouseEvent &)
{
    bubble.reset(); // at once: no fade-out
    repaint();
}

void InfoButtonComponent::showBubble()
{
    t_jdataview *grid = owner->getGrid();
    owner->makeActive();
    char *text = nullptr;
    jdataview_getcellclue(grid, jdataview_id2colname(grid, columnId),
                          jdataview_id2row(grid, static_cast<t_jsection *>(section), row), &text);
    // The pointer stays null when the column has no clue message, so such a cell gets no bubble.
    if (!text || !text[0])
        return;
    bubble = std::make_unique<MyBubbleMessageComponent>();
    // The bubble also ignores clicks, so it can't catch those aimed at what lies beneath it.
    bubble->addToDesktop(kKeepsKeysAway | juce::ComponentPeer::windowIgnoresMouseClicks);
    bubble->setAlwaysOnTop(true);
    bubble->setFadeTimes(0, 0);
    bubble->setShowArrow(true);
    bubble->centreOnArea = true;
    const juce::Colour back = theme("assistance_background");
    bubble->setColours(back, back, back.darker(0.15f).withAlpha(1.0f));
    bubble->textColour = theme("assistance_text");
    bubble->setRound(4);
    const juce::Rectangle<int> screen = getScreenBounds();
    // Shown last, once colours, arrow and fade times are set. The anchor is the middle of the
    // button's bottom edge, in screen coordinates.
    bubble->showAt(screen.getCentreX(), screen.getBottom(), screen, juce::String::fromUTF8(text));
}
