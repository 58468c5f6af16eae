// A tooltip client that speaks with another client's voice: the box's text
// area and its editor show the box's tooltip.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TooltipClientDelegating : public juce::TooltipClient {
public:
    explicit TooltipClientDelegating(juce::TooltipClient *d = nullptr) : delegate(d) {}

    juce::String getTooltip() override { return delegate ? delegate->getTooltip() : juce::String(); }
    /** The toolkit's clients have no delay of their own: a second. */
    int getDelayBeforeTipAppears() const { return 1000; }
    void setTooltipDelegate(juce::TooltipClient *d) noexcept { delegate = d; }
    juce::TooltipClient *getTooltipDelegate() const noexcept { return delegate; }

private:
    juce::TooltipClient *delegate; // not owned
};
