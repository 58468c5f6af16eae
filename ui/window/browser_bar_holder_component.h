// Shows a browser's patcher component inside a bar of a patcher window (the
// browser bar), following the bar's size. Its holder object learns when the
// bar deletes it.
#pragma once

#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

class BrowserBarHolderComponent : public juce::Component, public juce::ComponentListener {
public:
    /** Adds itself to the parent at its full size, holding the browser's
        "patchercomponent". */
    BrowserBarHolderComponent(t_object *browser, juce::Component *parent);
    ~BrowserBarHolderComponent() override;

    /** The object told "component_deleted" when this component goes. */
    void setNotifiedObject(t_object *object) noexcept { notified = object; }
    t_object *getNotifiedObject() const noexcept { return notified; }
    /** The view whose window frame shows the bar. */
    void setOwnerView(t_object *view) noexcept { ownerView = view; }
    t_object *getOwnerView() const noexcept { return ownerView; }
    juce::Component *getHeldComponent() const noexcept { return held.getComponent(); }
    juce::Component *getHolderParent() const noexcept { return parent.getComponent(); }

    void resized() override;
    /** The parent's resizes: the holder fills it again. */
    void componentMovedOrResized(juce::Component &component, bool moved, bool resized) override;

private:
    t_object *browser; // not owned
    t_object *ownerView = nullptr;
    juce::Component::SafePointer<juce::Component> held;
    juce::Component::SafePointer<juce::Component> parent;
    t_object *notified = nullptr;
};
