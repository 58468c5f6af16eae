// The content of a patcher window around the view's patcher component. As
// yet it holds the patcher component alone, at its full size: no toolbars,
// bars, tabs or drawer take room, so a frame rectangle and the patcher area
// inside it are the same.
#pragma once

#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PatcherFrameComponent : public juce::Component {
public:
    /** Takes the view's patcher component ("patchercomponent") as its child. */
    explicit PatcherFrameComponent(t_object *view);
    ~PatcherFrameComponent() override;

    void resized() override;

    /** The frame rectangle around a patcher area: the same rectangle. */
    juce::Rectangle<int> getBoundsForPatcherComponentBounds(juce::Rectangle<int> r) const noexcept { return r; }
    /** The patcher area inside a frame rectangle: the same rectangle. */
    juce::Rectangle<int> getPatcherComponentBoundsForPatcherFrameComponentBounds(juce::Rectangle<int> r) const noexcept
    {
        return r;
    }
    /** 0 toolbars take no room, 1 always, 2 while pinned; stored only. */
    void setToolbarMode(int mode, bool resizeWindow);
    int getToolbarMode() const noexcept { return toolbarMode; }
    /** The toolbars are rebuilt for the active view's toolbar: none yet. */
    void toolbarChanged() {}
    /** The tabs follow the patcher's tab list: none yet. */
    void updateTabs() {}
    /** The obtrusive-error display: none yet. */
    void updateObtrusiveErrors() {}
    /** Without tabs, the view that made the frame. */
    t_object *getActivePatcherview() const noexcept { return ownerView; }
    /** No bar takes patcher room. */
    int getHeightOfTopBarsThatCurrentlyConsumePatcherSpace() const noexcept { return 0; }
    /** Stored only: there is no find bar to show. */
    void setFindVisible(bool visible) noexcept { findVisible = visible; }
    bool isFindVisible() const noexcept { return findVisible; }

    t_object *getOwnerView() const noexcept { return ownerView; }
    juce::Component *getPatcherComponent() const noexcept { return patcherComponent.getComponent(); }

private:
    t_object *ownerView; // not owned
    juce::Component::SafePointer<juce::Component> patcherComponent;
    int toolbarMode = 1;
    bool findVisible = false;
};
