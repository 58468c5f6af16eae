// What rides on a cord: the badge, the temporary channel badge, the
// watchpoint display and the message animation.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PatchlineComponent;

class PatchlineBadgeComponent : public juce::Component {
public:
    explicit PatchlineBadgeComponent(PatchlineComponent *) {}
    void updateComponentBounds() {}
    float getBadgePositionAlongPath() const { return 0; }
};

class PatchlineInfoBadgeComponent : public PatchlineBadgeComponent {
public:
    explicit PatchlineInfoBadgeComponent(PatchlineComponent *c) : PatchlineBadgeComponent(c) {}
};

class PatchlineMessageAnimation : public juce::Component {
public:
    PatchlineMessageAnimation(PatchlineComponent *, unsigned, unsigned, unsigned, float) {}
    void triggerCompleteLineAnimation(bool) {}
    void triggerPendingAnimation() {}
    void triggerBreakpointAnimation() {}
    void triggerContinueAnimation() {}
};

class WatchpointDisplayComponent : public juce::Component {
public:
    explicit WatchpointDisplayComponent(PatchlineComponent *) {}
    void show() {}
};
