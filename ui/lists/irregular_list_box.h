// A scrolling list whose rows have different heights: a row is the line
// height times the number of lines its model reports. Declared in the
// toolkit's namespace beside its ListBox, written here.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce {

class IrregularListBoxModel {
public:
    virtual ~IrregularListBoxModel() = default;

    virtual int getNumRows() = 0;
    /** Asked for every row whenever positions are computed (row -1 too, for an empty list). */
    virtual int getLinesForRow(int) { return 1; }
    virtual void paintListBoxItem(int row, Graphics &g, int width, int height, bool rowIsSelected) = 0;
    virtual Component *refreshComponentForRow(int, bool, Component *) { return nullptr; }
    virtual void listBoxItemClicked(int, const MouseEvent &) {}
    virtual void listBoxItemDoubleClicked(int, const MouseEvent &) {}
    virtual void listBoxItemMouseMoved(int, const MouseEvent &) {}
    virtual void backgroundClicked(const MouseEvent &) {}
    virtual void selectedRowsChanged(int) {}
    virtual void deleteKeyPressed(int) {}
    virtual void returnKeyPressed(int) {}
    virtual void listWasScrolled() {}
    virtual var getDragSourceDescription(const SparseSet<int> &) { return {}; }
    virtual String getTooltipForRow(int) { return {}; }
    virtual MouseCursor getMouseCursorForRow(int) { return MouseCursor::NormalCursor; }
    virtual void paintBackground(Graphics &, int, int, int, int) {}
};

class IrregularListBox : public Component, public SettableTooltipClient {
public:
    IrregularListBox(const String &name, IrregularListBoxModel *model);
    ~IrregularListBox() override;

    void updateContent();
    void setMultipleSelectionEnabled(bool shouldBeEnabled) noexcept { multipleSelection = shouldBeEnabled; }
    /** At least 1. */
    void setLineHeight(int newHeight);
    int getLineHeight() const noexcept { return lineHeight; }
    void selectRowInternal(int row, bool dontScroll, bool deselectOthersFirst, bool isMouseClick);
    void selectRangeOfRows(int first, int last, bool dontScrollToShowThisRange = false);
    void selectRowsBasedOnModifierKeys(int row, ModifierKeys modifiers, bool isMouseUp);
    void deselectRow(int row);
    void deselectAllRows();
    SparseSet<int> getSelectedRows() const { return selected; }
    bool isRowSelected(int row) const { return selected.contains(row); }
    int getLastRowSelected() const noexcept { return anchor; }
    void scrollToEnsureRowIsOnscreen(int row);
    int getVisibleRowWidth() const noexcept;
    void repaintRow(int row);
    /** The rectangle repaintRow covers, in the list's coordinates. */
    Rectangle<int> getRowArea(int row) const;
    void startDragAndDrop(const MouseEvent &e, const SparseSet<int> &rows, const var &description,
                          bool allowDraggingToOtherWindows);
    virtual ScaledImage createSnapshotOfRows(const SparseSet<int> &rows, int &imageX, int &imageY);

    IrregularListBoxModel *getModel() const noexcept { return model; }
    int getNumRows() const noexcept { return totalRows; }
    /** The top of a row and its height, adding the rows above it up from row 0. */
    int getRowTop(int row) const;
    int getRowHeight(int row) const;
    /** The rows that have components, and the component showing a row (or none). */
    int getFirstIndex() const noexcept;
    int getLastWholeIndex() const noexcept;
    Component *getComponentForRow(int row) const;
    Viewport *getViewport() const noexcept;

    void mouseMove(const MouseEvent &e) override;
    void mouseExit(const MouseEvent &e) override;
    void mouseUp(const MouseEvent &e) override;
    void mouseWheelMove(const MouseEvent &e, const MouseWheelDetails &wheel) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void paint(Graphics &g) override;
    bool keyPressed(const KeyPress &key) override;
    bool keyStateChanged(bool isKeyDown) override;
    void resized() override;
    void colourChanged() override;

    class RowComponent;
    class ListViewport;

private:
    void applyOpacity();
    int visibleRowCount() const;

    IrregularListBoxModel *model;
    std::unique_ptr<ListViewport> viewport;
    SparseSet<int> selected;
    int totalRows = 0;
    int lineHeight = 22;
    int anchor = -1;
    bool multipleSelection = false;
    bool initialUpdateDone = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(IrregularListBox)
};

}
