// Slides an unpinned toolbar in when the mouse rests near its edge of the
// patcher area, and out again when the mouse leaves or the frame is resized.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PatcherToolbarComponent;

class PatcherToolbarPatcherComponentMouseListener : public juce::MouseListener,
                                                    public juce::ComponentListener,
                                                    public juce::Timer {
public:
    /** Registered on the toolbar's frame and all its children. */
    explicit PatcherToolbarPatcherComponentMouseListener(PatcherToolbarComponent &toolbar);
    ~PatcherToolbarPatcherComponentMouseListener() override;

    void mouseMove(const juce::MouseEvent &e) override;
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void componentMovedOrResized(juce::Component &c, bool moved, bool resized) override;
    void timerCallback() override;

    /** Where the mouse extends the toolbar: around its retracted or extended
        place, within the patcher area and its bars, 4 pixels wider. */
    bool isScreenPositionInActivationArea(juce::Point<int> screen) const;
    void activateIfMouseEventIsInRange(const juce::MouseEvent &e);
    bool isShowPending() const noexcept { return pendingShow; }

    static constexpr int activationMargin = 4;

private:
    void updateMouseOver(const juce::MouseEvent &e);
    // An extended, unpinned toolbar that nothing holds open goes back out.
    void retractIfLoose();

    PatcherToolbarComponent &toolbar;
    bool pendingShow = false;
};
