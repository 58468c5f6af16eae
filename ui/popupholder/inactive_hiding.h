// Desktop windows that hide while the application is inactive. The style
// bit that asks for it is not the toolkit's: it is taken off before the
// window joins the desktop, and a watcher of the application's activation
// hides the window when the application goes to the background and shows
// it again when it comes back. A window shown while the application is
// inactive stays shown until the application has been active once.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace zov_popup {

constexpr int kHideWhenInactive = 0x800000;

class InactiveHiding : private juce::Timer {
public:
    // Whether the application is in front (tests give their own).
    using ForegroundQuery = std::function<bool()>;

    InactiveHiding(juce::Component &window, ForegroundQuery query = {});
    ~InactiveHiding() override;
    // Checks the application's state now, as the timer does.
    void check();

private:
    void timerCallback() override { check(); }

    juce::Component::SafePointer<juce::Component> window;
    ForegroundQuery foreground;
    bool wasForeground;
    bool hidden = false; // hidden by this watcher, shown again by it
};

// Adds the window to the desktop with the style flags less the hiding bit;
// with that bit, the watcher that hides it (null without).
std::unique_ptr<InactiveHiding> addToDesktopHidingWhenInactive(juce::Component &window, int styleFlags,
                                                               InactiveHiding::ForegroundQuery query = {});

}
