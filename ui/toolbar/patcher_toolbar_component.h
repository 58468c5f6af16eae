// A toolbar of a patcher window along one edge of its frame. As yet a
// toolbar has no items: it stays hidden and pinned, takes no room, and only
// keeps the progress indicator it is given.
#pragma once

#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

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

class PatcherToolbarComponent : public juce::Component {
public:
    /** The frame edge: 0 bottom, 1 top, 2 left, 3 right. */
    enum Position { bottom = 0, top = 1, left = 2, right = 3 };
    /** Toolbars are this many pixels thick. */
    static constexpr int thickness = 34;

    explicit PatcherToolbarComponent(Position position);
    ~PatcherToolbarComponent() override;

    Position getPosition() const noexcept { return position; }
    /** Left and right toolbars stand upright. */
    bool isVertical() const noexcept { return position == left || position == right; }
    /** The thickness across the edge (height for top and bottom, width for left and right). */
    int getThickness() const noexcept { return isVertical() ? getWidth() : getHeight(); }
    /** Pinned toolbars stay where the layout puts them. */
    bool isPinned() const noexcept { return true; }
    /** Unpinned toolbars slide over the patcher while extended. */
    bool isExtended() const noexcept { return false; }
    /** Whether the window the toolbar sits in is the active one. */
    bool isWindowActive() const;
    /** When the mouse last left one of its entries (milliseconds of the
        high-resolution counter): a caption soon after shows at once. */
    double getLastCaptionExit() const noexcept { return lastCaptionExit; }
    void setLastCaptionExit(double ms) noexcept { lastCaptionExit = ms; }
    int getNumItems() const noexcept { return 0; }
    /** The item carrying the command, null when none. */
    juce::Component *getItemForCommand(t_symbol *) const noexcept { return nullptr; }

    /** The toolbar definition shown: an id of the interface file's toolbars. */
    void setToolbarId(t_symbol *id) noexcept { toolbarId = id; }
    t_symbol *getToolbarId() const noexcept { return toolbarId; }
    /** Builds the items of the toolbar definition: none yet. */
    void init() {}
    /** Retracts the toolbar and refreshes its items: nothing to do yet. */
    void updateTimer() {}
    /** Refreshes the entries' check and enabled states through the item
        factory: none yet. */
    void updateItemStates() {}
    /** Forgets the items' factory: there is none yet. */
    void deleteItemFactory() {}

    /** A new progress indicator, added visible, in place of an earlier one. */
    ToolbarProgressComponent *addProgressBar();
    ToolbarProgressComponent *getProgressBar() const noexcept { return progressBar.get(); }

    void resized() override;

private:
    Position position;
    t_symbol *toolbarId = nullptr;
    double lastCaptionExit = -1.0e9;
    std::unique_ptr<ToolbarProgressComponent> progressBar;
};
