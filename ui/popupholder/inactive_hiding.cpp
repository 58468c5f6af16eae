/*
 * Polls the application's foreground state on a timer and acts when it changes. A visible window
 * is hidden when the application leaves the front, and a window hidden this way is shown again on
 * return; one that was already invisible is left alone.
 */
#include "ui/popupholder/inactive_hiding.h"

namespace zov_popup {

namespace {

// Often enough that a window leaves with its application.
constexpr int kCheckMs = 200;

}

// wasForeground is initialised by calling foreground, so the class must keep foreground declared
// before it.
InactiveHiding::InactiveHiding(juce::Component &w, ForegroundQuery query)
    : window(&w), foreground(query ? std::move(query) : [] { return juce::Process::isForegroundProcess(); }),
      wasForeground(foreground())
{
    startTimer(kCheckMs);
}

InactiveHiding::~InactiveHiding()
{
    stopTimer();
}

void InactiveHiding::check()
{
    const bool now = foreground();
    if (now == wasForeground || !window)
        return;
    wasForeground = now;
    if (!now && window->isVisible()) {
        window->setVisible(false);
        hidden = true;
    } else if (now && hidden) {
        hidden = false;
        window->setVisible(true);
    }
}

std::unique_ptr<InactiveHiding> addToDesktopHidingWhenInactive(juce::Component &window, int styleFlags,
                                                               InactiveHiding::ForegroundQuery query)
{
    window.addToDesktop(styleFlags & ~kHideWhenInactive);
    if (!(styleFlags & kHideWhenInactive))
        return nullptr;
    return std::make_unique<InactiveHiding>(window, std::move(query));
}

}
