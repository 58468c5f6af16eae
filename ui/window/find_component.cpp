#include "ui/window/find_component.h"

FindComponent::FindComponent()
{
    field.setSelectAllWhenFocused(true);
    for (juce::Label *l : {&result1, &result2})
        l->setJustificationType(juce::Justification::centredLeft);
    addAndMakeVisible(field);
    addAndMakeVisible(result1);
    addAndMakeVisible(result2);
    setFindEnablement(false);
    setFindColours(juce::Colours::black, background, juce::Colour(0xff9ec5f0));
}

void FindComponent::setFindText(const juce::String &text)
{
    field.setText(text, false);
}

void FindComponent::setFindResult1Text(const juce::String &text)
{
    result1.setText(text, juce::dontSendNotification);
}

void FindComponent::setFindResult2Text(const juce::String &text)
{
    result2.setText(text, juce::dontSendNotification);
}

void FindComponent::setFindEnablement(bool enabled)
{
    findEnabled = enabled;
    result1.setAlpha(enabled ? 1.0f : 0.5f);
    result2.setAlpha(enabled ? 1.0f : 0.5f);
}

void FindComponent::activateFind()
{
    if (field.isShowing())
        field.grabKeyboardFocus();
    field.selectAll();
}

void FindComponent::setFindColours(juce::Colour text, juce::Colour back, juce::Colour highlight)
{
    background = back;
    field.setColour(juce::TextEditor::textColourId, text);
    field.setColour(juce::TextEditor::highlightColourId, highlight);
    for (juce::Label *l : {&result1, &result2})
        l->setColour(juce::Label::textColourId, text);
    repaint();
}

void FindComponent::paint(juce::Graphics &g)
{
    g.fillAll(background);
}

void FindComponent::resized()
{
    juce::Rectangle<int> r = getLocalBounds().reduced(3);
    field.setBounds(r.removeFromLeft(juce::jmin(200, r.getWidth() / 2)));
    r.removeFromLeft(6);
    result1.setBounds(r.removeFromLeft(r.getWidth() / 2));
    result2.setBounds(r);
}
