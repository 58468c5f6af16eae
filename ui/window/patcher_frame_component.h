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
    /** The obtrusive-error display: none yet, only counted. */
    void updateObtrusiveErrors() noexcept { ++obtrusiveErrorUpdates; }
    /** Without tabs, the view that made the frame. */
    t_object *getActivePatcherview() const noexcept { return ownerView; }
    /** No bar takes patcher room. */
    int getHeightOfTopBarsThatCurrentlyConsumePatcherSpace() const noexcept { return 0; }
    /* The bars and the drawer: as yet their state is stored, nothing is shown. */

    void setFindVisible(bool show, bool selectAllVisible = true) noexcept
    {
        find.visible = show;
        if (show)
            find.selectAllVisible = selectAllVisible;
    }
    bool isFindVisible() const noexcept { return find.visible; }
    /** What the find bar holds. Its flags start with every kind of match on. */
    struct FindState {
        bool visible = false;
        bool selectAllVisible = true;
        bool enabled = false;
        t_object *master = nullptr; // not owned
        unsigned long flags = 0xffff;
        juce::String text, result1, result2;
    };
    const FindState &getFindState() const noexcept { return find; }
    void setFindMaster(t_object *master) noexcept { find.master = master; }
    juce::String getFindText() const { return find.text; }
    void setFindText(const juce::String &text) { find.text = text; }
    unsigned long getFindFlags() const noexcept { return find.flags; }
    void setFindResult1Text(const juce::String &text) { find.result1 = text; }
    void setFindResult2Text(const juce::String &text) { find.result2 = text; }
    void setFindEnablement(bool enabled) noexcept { find.enabled = enabled; }
    void setClueBarVisible(bool show) noexcept { clueBarVisible = show; }
    bool isClueBarVisible() const noexcept { return clueBarVisible; }
    void setTransportBarVisible(bool show) noexcept { transportBarVisible = show; }
    bool isTransportBarVisible() const noexcept { return transportBarVisible; }
    void setFormatPaletteVisible(bool show) noexcept { formatPaletteVisible = show; }
    bool isFormatPaletteVisible() const noexcept { return formatPaletteVisible; }
    bool isDrawerOpen() const noexcept { return drawerOpen; }
    void setDrawerOpen(bool open) noexcept { drawerOpen = open; }
    /** How often the error bar was brought up to date. */
    int getObtrusiveErrorUpdates() const noexcept { return obtrusiveErrorUpdates; }

    t_object *getOwnerView() const noexcept { return ownerView; }
    juce::Component *getPatcherComponent() const noexcept { return patcherComponent.getComponent(); }

private:
    t_object *ownerView; // not owned
    juce::Component::SafePointer<juce::Component> patcherComponent;
    int toolbarMode = 1;
    FindState find;
    bool clueBarVisible = false, transportBarVisible = false, formatPaletteVisible = false, drawerOpen = false;
    int obtrusiveErrorUpdates = 0;
};
