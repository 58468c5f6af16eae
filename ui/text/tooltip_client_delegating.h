// A tooltip client that speaks with another client's voice: the box's text
// area and its editor show the box's tooltip, after its delay, where it
// places it.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_basics/mouse/juce_TooltipClientHooks.h>

class TooltipClientDelegating : public juce::TooltipClient, public juce::TooltipClientHooks {
public:
    explicit TooltipClientDelegating(juce::TooltipClient *d = nullptr) : delegate(d) {}

    juce::String getTooltip() override { return delegate ? delegate->getTooltip() : juce::String(); }
    /** The delegate's delay; a second without one (or from a client that keeps the window's). */
    int getDelayBeforeTipAppears() override
    {
        auto *hooks = dynamic_cast<juce::TooltipClientHooks *>(delegate);
        const int delay = hooks ? hooks->getDelayBeforeTipAppears() : -1;
        return delay >= 0 ? delay : 1000;
    }
    void updateTooltipBounds(const juce::String &tip, juce::Point<int> position, juce::Rectangle<int> parentArea,
                             juce::Rectangle<int> &bounds) override
    {
        if (auto *hooks = dynamic_cast<juce::TooltipClientHooks *>(delegate))
            hooks->updateTooltipBounds(tip, position, parentArea, bounds);
    }
    void setTooltipDelegate(juce::TooltipClient *d) noexcept { delegate = d; }
    juce::TooltipClient *getTooltipDelegate() const noexcept { return delegate; }

private:
    juce::TooltipClient *delegate; // not owned
};
