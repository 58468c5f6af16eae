// The results list in one patcher view: a list box whose model asks the
// box's controller for every row, one row component per visible row (with
// the preview circle) and type-to-select. The view owns the component.
#pragma once

#include "browsers/window/results.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

class ResultsComponent;

namespace zov_browsers {

/** The text of one drag holding every source given (nulls skipped); empty without any. */
juce::String browser_dragtext(const std::vector<t_object *> &sources);
/** A dark popup menu of the labels at the mouse: the chosen item from 1, 0 for none. */
int browser_popupmenu(long count, t_symbol **labels);

}

/** The list-box model: rows, painting and reports, all through the controller. */
class Results : public juce::ListBoxModel
{
public:
    explicit Results(ResultsComponent &owner) noexcept : component(owner) {}

    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics &g, int width, int height, bool selected) override;
    juce::Component *refreshComponentForRow(int row, bool selected, juce::Component *existing) override;
    juce::String getNameForRow(int row) override;
    void listBoxItemDoubleClicked(int row, const juce::MouseEvent &) override;
    void selectedRowsChanged(int lastRow) override;
    juce::var getDragSourceDescription(const juce::SparseSet<int> &rows) override;

    /** Paints a row with its text starting at textStart. */
    void paintListBoxItemInternal(int row, juce::Graphics &g, int textStart, int width, int height, bool selected);
    /** The controller's context menu for the row, shown at the mouse. */
    void contextualMenu(int row);
    /** Opens the row's subcategory menu for a click at x <= 14; true when it did. */
    bool listBoxItemClickedPossiblyUsingMenu(int row, const juce::MouseEvent &e);

    ResultsComponent &component;
    bool suppress = false; // set while a selection must not be reported
};

/** The list box (with its tooltip) that selects the row closest to what is typed. */
class NavigableListBox : public juce::ListBox
{
public:
    NavigableListBox(t_results *box, Results *model) : juce::ListBox({}, model), box(box) {}

    bool keyPressed(const juce::KeyPress &key) override;
    /** Selects the row that scores best against `typed` and scrolls to it. */
    void search();

    t_results *box;
    std::string typed;
    juce::uint32 lastkeytime = 0;
};

/** One visible row: hover, clicks, drags and the preview circle. */
class ResultsRowComponent : public juce::Component
{
public:
    ResultsRowComponent(ResultsComponent &owner, int row) noexcept : component(owner), row(row) {}

    void mouseEnter(const juce::MouseEvent &) override;
    void mouseExit(const juce::MouseEvent &) override;
    void mouseDown(const juce::MouseEvent &) override;
    void mouseDrag(const juce::MouseEvent &) override;
    void mouseUp(const juce::MouseEvent &) override;
    void paint(juce::Graphics &g) override;

    /** The circle of the row's preview; with progress when active. */
    void paintPlayCircle(juce::Graphics &g, bool active);
    /** Makes this row the active preview row and tells the controller. */
    void setPreviewState(bool playing);

    ResultsComponent &component;
    int row;
    bool rowselected = false;
    bool dragging = false;
    bool hover = false;
    bool dragtried = false; // a drag was asked for during this press
};

class ResultsComponent : public juce::Component
{
public:
    explicit ResultsComponent(t_results *box);
    ~ResultsComponent() override;

    void paint(juce::Graphics &g) override;
    void resized() override;

    /** Deselects all, reloads the rows, scrolls row 0 into view and repaints. */
    void refresh();
    void repaintRow(int row);
    /** The row's rectangle on the screen; empty for a row not shown. */
    t_rect rowScreenRect(int row) const;
    void setActivePreviewProgress(double p);
    /** Nothing when both are as they are; else repaints both rows and lets the new row report. */
    void setActivePreviewRow(long row, bool playing);
    /** Row -1 deselects all; another row is selected alone. */
    void selectOnly(long row);
    std::vector<long> selectedRows() const;
    /** Selects exactly these rows and reports the selection. */
    void selectRows(const std::vector<long> &rows);

    t_results *box;
    Results model;
    NavigableListBox listbox;
    int rowheight = 22;
    long activerow = -1;
    bool playing = false;
    double progress = 0;
};
