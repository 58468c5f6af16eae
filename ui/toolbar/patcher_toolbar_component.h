// A toolbar of a patcher window along one edge of its frame: the entries of
// the active view's toolbar definition for that edge, pinned (taking room
// from the patcher area) or unpinned (sliding in over it), with a pin to
// switch and a progress strip on the bottom toolbar.
#pragma once

#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class PatcherFrameComponent;
class PatcherToolbarItemComponent;
class PatcherToolbarItemFactory;
class PatcherToolbarPinComponent;
class PatcherToolbarEditorMouseListener;
class PatcherToolbarPatcherComponentMouseListener;
struct t_jtoolbaritem;

/** A bar of progress drawn in a theme colour, "toolbar_active_unique" unless named otherwise. */
class ToolbarProgressComponent : public juce::Component {
public:
    ToolbarProgressComponent();

    /** The part done, 0 to 1; a value outside is clamped. */
    void setProgress(double progress);
    double getProgress() const noexcept { return progress; }
    /** The theme colour it is drawn in. */
    void setColourName(t_symbol *name);
    t_symbol *getColourName() const noexcept { return colourName; }

    void paint(juce::Graphics &g) override;

private:
    double progress = 0.0;
    t_symbol *colourName = nullptr;
};

class ZovTopLevelWindow;

class PatcherToolbarComponent : public juce::Toolbar {
public:
    /** The frame edge: 0 bottom, 1 top, 2 left, 3 right. */
    enum Position { bottom = 0, top = 1, left = 2, right = 3 };
    /** Toolbars are this many pixels thick. */
    static constexpr int thickness = 34;

    /** Takes the frame's active view's toolbar definition; outside a frame
        the toolbar stays empty until given an id. */
    explicit PatcherToolbarComponent(Position position, PatcherFrameComponent *frame = nullptr);
    ~PatcherToolbarComponent() override;

    Position getPosition() const noexcept { return position; }
    PatcherFrameComponent *getFrame() const noexcept { return frame; }
    /** The thickness across the edge (height for top and bottom, width for left and right). */
    int getThickness() const noexcept { return isVertical() ? getWidth() : getHeight(); }
    /** Pinned toolbars stay where the layout puts them. */
    bool isPinned() const noexcept { return pinned; }
    /** Unpinned toolbars slide over the patcher while extended. */
    bool isExtended() const noexcept { return extended; }
    /** While held open an extended toolbar never retracts. */
    bool isHeldOpen() const noexcept { return heldOpen; }
    void setHeldOpen(bool held) noexcept { heldOpen = held; }
    bool isMouseOverToolbar() const noexcept { return mouseOver; }
    void setMouseOverToolbar(bool over);
    /** Whether the window the toolbar sits in is the active one. */
    bool isWindowActive() const;
    /** When the mouse last left one of its entries (milliseconds of the
        high-resolution counter): a caption soon after shows at once. */
    double getLastCaptionExit() const noexcept { return lastCaptionExit; }
    void setLastCaptionExit(double ms) noexcept { lastCaptionExit = ms; }
    /** The entry carrying the command, null when none. */
    PatcherToolbarItemComponent *getItemForCommand(t_symbol *command) const;

    /** The toolbar definition shown: an id of the interface file's toolbars or groups. */
    void setToolbarId(t_symbol *id) noexcept { toolbarId = id; }
    t_symbol *getToolbarId() const noexcept { return toolbarId; }
    /** Makes the factory and the entries unless there is a factory. */
    void init();
    void deleteItemFactory();
    PatcherToolbarItemFactory *getFactory() const noexcept { return factory.get(); }
    /** Refreshes the entries' check and enabled states and captions. */
    void updateItemStates();
    /** Follows a change of the window's activity or of editing: refreshes
        the entries and retracts an unpinned toolbar. */
    void updateTimer();
    /** Refreshes the entries once the window's activity differs from what
        they were last drawn for: the next paint may come after a click. */
    void followWindowActivity();

    /** The saved pinned state of this edge in the owner view's patcher. */
    bool getPatcherToolbarPinnedAttribute() const;
    /** Where the toolbar lies extended or retracted. */
    juce::Rectangle<int> getBoundsForDynamicLayout() const;
    /** Slides an unpinned toolbar in, or puts it there at once. */
    void showDynamicToolbar(bool animate);
    /** Moves to the dynamic layout's place in the toolbars' slide. */
    void animateToDynamicLayout();
    /** Slides an extended toolbar out. */
    void retract();
    PatcherToolbarPatcherComponentMouseListener *getFrameListener() const noexcept { return frameListener.get(); }
    /** Pins or unpins this toolbar (one with entries), resizing the window. */
    void setPinned(bool pinned);
    /** Pins or unpins the frame's four toolbars. */
    void setAllToolbarsPinned(bool pinned);
    PatcherToolbarPinComponent *getPin() const noexcept { return pin.get(); }
    void positionPin();
    /** Where along the toolbar the pin goes: the gap nearest the middle. */
    int findMidpointSpaceBetweenIcons() const;

    // Editing: which entries may be added, and the edit menu.
    struct ItemLists {
        std::vector<t_jtoolbaritem *> eligible, hidden, shown;
    };
    /** Whether the item may appear (pass 0) or shows now (pass 1) for the view. */
    static bool itemEligible(t_jtoolbaritem *item, t_object *view, long pass);
    ItemLists getItemsToAdd() const;
    /** Drops the patcher's additions and exclusions of this toolbar's entries. */
    void resetToDefault();
    /** The edit menu at a screen point, for the entry under it (or none). */
    void showEditMenu(juce::Point<int> screen, PatcherToolbarItemComponent *entry);

    /** A new progress indicator, added visible, in place of an earlier one. */
    ToolbarProgressComponent *addProgressBar();
    ToolbarProgressComponent *getProgressBar() const noexcept { return progressBar.get(); }

    void mouseDown(const juce::MouseEvent &) override {}
    void paint(juce::Graphics &g) override;
    void resized() override;
    void moved() override;
    void parentHierarchyChanged() override;

private:
    t_object *activeView() const;

    PatcherFrameComponent *frame;
    t_symbol *toolbarId = nullptr;
    Position position;
    std::unique_ptr<PatcherToolbarItemFactory> factory;
    bool pinned = true, extended = true, heldOpen = false;
    bool windowActive = false;
    bool mouseOver = false;
    // The window found at the top and what it is, kept until the parents change.
    mutable const juce::Component *knownTop = nullptr;
    mutable ZovTopLevelWindow *knownOwnWindow = nullptr;
    mutable juce::TopLevelWindow *knownWindow = nullptr;
    std::unique_ptr<PatcherToolbarPinComponent> pin;
    std::unique_ptr<PatcherToolbarEditorMouseListener> editorListener;
    std::unique_ptr<PatcherToolbarPatcherComponentMouseListener> frameListener;
    double lastCaptionExit = -1.0e9;
    std::unique_ptr<ToolbarProgressComponent> progressBar;
};
