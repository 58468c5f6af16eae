// Text bubbles and their activity indicator.
#include "app/ui/bubble_component.h"

#include "app/ui/theme_colour.h"
#include "app/ui/zov_look_and_feel.h"

#include <cmath>

namespace {

// Length of one flash in milliseconds. Calling startTimer on a running timer restarts it, so
// blinks that come closer together than this keep the dot lit without a gap.
constexpr int kBlinkMs = 175;
// Widest a wrapped line may be. Balancing the line lengths can make the layout narrower, and
// getContentSize uses the width it really got.
constexpr float kLayoutWidth = 250.0f;

}

void ActivityIndicator::blink()
{
    active = 1;
    owner.repaint();
    startTimer(kBlinkMs);
}

// One shot: the timer repeats by default, so it is stopped here before the dot goes back to its
// idle colour.
void ActivityIndicator::timerCallback()
{
    stopTimer();
    active = 0;
    owner.repaint();
}

void ActivityIndicator::paint(juce::Graphics &g, int, int height)
{
    // The dot spans x 4 to 13, clear of the text, which starts at 19 when there is an indicator.
    const juce::Rectangle<float> dot(4.0f, static_cast<float>(height / 2) - 3.5f, 9.0f, 9.0f);
    if (ringStyle) {
        g.setColour(onColour);
        g.fillEllipse(dot);
        g.setColour(offColour);
        g.drawEllipse(dot, 2.5f);
    } else {
        g.setColour(active ? onColour : offColour);
        g.fillEllipse(dot);
    }
}

MyBubbleMessageComponent::MyBubbleMessageComponent()
    : textColour(theme_colour("zovwindow_posttext")), font(zov_system_font(13.0f, juce::Font::bold))
{
}

void MyBubbleMessageComponent::updateText(const juce::String &text)
{
    // The one-line form needs its breaks turned into spaces; the wrapped form below is built from
    // the original text and keeps them.
    singleLineText = text.replaceCharacter('\n', ' ');
    singleLineWidth = font.getStringWidthFloat(singleLineText);
    // The layout is rebuilt only for wrapped text. Otherwise it still holds an earlier text, so
    // test wraps() before reading it, as getContentSize and paintContent do.
    if (wraps()) {
        juce::AttributedString s;
        s.append(text, font, textColour);
        s.setJustification(juce::Justification::centredLeft);
        layout.createLayoutWithBalancedLineLengths(s, kLayoutWidth);
    }
}

void MyBubbleMessageComponent::getContentSize(int &width, int &height)
{
    const int pad = activityIndicator ? 19 : 8;
    if (wraps()) {
        width = static_cast<int>(std::ceil(layout.getWidth())) + pad;
        height = static_cast<int>(std::ceil(layout.getHeight()));
    } else {
        width = static_cast<int>(std::ceil(singleLineWidth)) + pad;
        height = static_cast<int>(std::ceil(font.getHeight()));
    }
}

void MyBubbleMessageComponent::paintContent(juce::Graphics &g, int width, int height)
{
    int x = 8;
    if (activityIndicator) {
        activityIndicator->paint(g, width, height);
        x = 19;
    }
    if (wraps()) {
        layout.draw(g, juce::Rectangle<int>(x, 0, width - x, height).toFloat());
        return;
    }
    g.setColour(textColour);
    g.setFont(font);
    g.drawText(singleLineText, x, 0, width - x, height, juce::Justification::centredLeft, true);
}

void MyBubbleMessageComponent::blink()
{
    if (activityIndicator)
        activityIndicator->blink();
}

void MyBubbleMessageComponent::showAt(int x, int y, juce::Rectangle<int> avoid, const juce::String &text)
{
    // The text is measured first, so that any size asked for during placement is that of the new
    // text.
    updateText(text);
    setPosition(x, y, avoid);
    appear();
    blink();
}

void MyBubbleMessageComponent::showAt(juce::Rectangle<int> area, const juce::String &text)
{
    updateText(text);
    setPosition(area);
    appear();
    blink();
}

void MyBubbleMessageComponent::showAt(juce::Component *newTarget, const juce::String &text)
{
    setText(text);
    if (showContentAt(newTarget))
        blink();
}

void MyBubbleMessageComponent::setText(const juce::String &text)
{
    updateText(text);
    if (pointX != -1)
        setPosition(pointX, pointY, getTargetArea());
    else
        setPosition(getTargetArea());
    // False brings the bubble forward without taking the keyboard focus.
    toFront(false);
    repaint();
    blink();
}
