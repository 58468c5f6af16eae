// The console's rows in a list of rows of different heights: badge, time
// stamp, device and object names, then the text wrapped to the width.
#pragma once

#include "ui/console/viewer/event_viewer_model.h"
#include "ui/lists/irregular_list_box.h"

#include <functional>

class EventViewerComponent : public juce::Component,
                             public juce::IrregularListBoxModel,
                             public juce::FileDragAndDropTarget,
                             public juce::Timer {
public:
    /** The model is not owned; it outlives the component. */
    explicit EventViewerComponent(EventViewerModel *model);
    ~EventViewerComponent() override;

    int getNumRows() override;
    int getLinesForRow(int row) override;
    void paintListBoxItem(int row, juce::Graphics &g, int width, int height, bool selected) override;
    void paintBackground(juce::Graphics &g, int x, int y, int width, int height) override;
    void listBoxItemMouseMoved(int row, const juce::MouseEvent &e) override;
    void listBoxItemClicked(int row, const juce::MouseEvent &e) override;
    void listBoxItemDoubleClicked(int row, const juce::MouseEvent &e) override;
    void selectedRowsChanged(int lastRow) override;
    /** Inside a host files dropped on the console are not taken. */
    bool isInterestedInFileDrag(const juce::StringArray &) override;
    void fileDragEnter(const juce::StringArray &, int, int) override {}
    void fileDragMove(const juce::StringArray &, int, int) override {}
    void fileDragExit(const juce::StringArray &) override {}
    void filesDropped(const juce::StringArray &files, int x, int y) override;
    void timerCallback() override;
    void paint(juce::Graphics &) override {}
    void resized() override;
    void focusGained(juce::Component::FocusChangeType) override { followFocus(); }
    void focusLost(juce::Component::FocusChangeType) override { followFocus(); }
    void focusOfChildComponentChanged(juce::Component::FocusChangeType) override { followFocus(); }

    /** Told (true: gained) when the keyboard focus enters or leaves the component or its list; the
        selected rows are then drawn again. */
    std::function<void(bool)> onFocusChange;

    /** Forgets the hovered row, remeasures the last row, updates the list and repaints its last row. */
    void refresh();
    /** The list's line height: the font's height times 1.5, truncated. */
    void fontChanged();

    juce::IrregularListBox &getList() noexcept { return list; }
    int getHoveredRow() const noexcept { return hoveredRow; }
    EventViewerModel *getModel() const noexcept { return model; }

private:
    void drawTitleColumn(int row, juce::Graphics &g, const juce::String &name, int baseline,
                         const juce::Font &bold, float &x);
    int lineHeight() const;
    void followFocus();

    juce::IrregularListBox list;
    EventViewerModel *model;
    int hoveredRow = -1;
    int mouseX = 0;
    int mouseY = 0;
    bool focused = false;
};
