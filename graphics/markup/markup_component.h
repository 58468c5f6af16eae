// The markup box's component: a hypertext component, optionally inside a
// scrolling viewport, that hands link clicks to its owner's "action".
#pragma once

#include "ui/hypertext/hypertext_component.h"
#include "zov/types.h"

#include <memory>

class MarkupComponent : public juce::Component, public HypertextComponent::Listener {
public:
    MarkupComponent(t_object *owner, bool withViewport);
    ~MarkupComponent() override;

    /** Stores the border, gives it to the hypertext, resizes and repaints. */
    void setBorderSize(int size);
    /** Stores the colour; no repaint. */
    void setBackgroundColor(juce::Colour colour) { backgroundColor = colour; }
    juce::Colour getBackgroundColor() const noexcept { return backgroundColor; }
    HypertextComponent *getLayout() const noexcept { return hypertext.get(); }
    juce::Viewport *getViewport() const noexcept { return viewport.get(); }
    int getBorderSize() const noexcept { return borderSize; }

    void paint(juce::Graphics &g) override;
    void resized() override;
    void linkClicked(HypertextComponent *source, const juce::String &target) override;

private:
    t_object *owner;
    std::unique_ptr<juce::Viewport> viewport;
    std::unique_ptr<HypertextComponent> hypertext;
    int borderSize = 2;
    juce::Colour backgroundColor;
};
