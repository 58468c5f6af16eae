// The base of the components that stand in a grid's cells: it knows its
// place (section, row, column id) and asks the grid afresh for the column
// name and row reference on every call, so a cell whose column or row has
// gone sends nothing.
#pragma once

#include "zov/jdataview.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class DataViewComponent;
class DataTableComponent;

/** Hands entering and leaving any child of a cell to the cell. */
class DataTableMouseListener : public juce::MouseListener {
public:
    explicit DataTableMouseListener(DataTableComponent *cell) : cell(cell) {}
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;

private:
    DataTableComponent *cell;
};

class DataTableComponent : public juce::Component {
public:
    DataTableComponent(DataViewComponent *owner, long flags, t_symbol *options);
    ~DataTableComponent() override;

    virtual void initialize() {}
    virtual void setState() = 0;
    virtual void notifyClicked();
    virtual void notifyDrag() {}
    virtual void notifyContextualClicked();
    virtual bool returnKeyPressed() { return false; }
    virtual void setRowRef(void *rr) { rowRef = rr; }
    virtual void *getRowRef() { return rowRef; }
    virtual void changeValue(const juce::String &) {}
    virtual void edit() {}
    virtual bool isEditing() { return false; }
    virtual bool shouldNotPaint() { return false; }
    virtual void ownerClosing(bool) {}

    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;
    void resized() override {}

    void setPlace(void *s, int r, int id)
    {
        section = s;
        row = r;
        columnId = id;
    }

    /** The column's begin-change and end-change messages (the end skipped once
        the grid is being freed or the column is gone). */
    void beginChange();
    void endChange();

    DataViewComponent *owner;
    void *section = nullptr;
    int row = 0;
    int columnId = 0;
    void *rowRef = nullptr;
    long flags;
    std::unique_ptr<DataTableMouseListener> mouseListener;
    juce::uint32 lastDismissTime;
    t_symbol *options;

protected:
    friend class BoxyLabel;
    t_jdataview *grid() const;
    t_symbol *columnName() const;
    t_rowref currentRow() const;
    /** The cell's value into `argv` (room 16 unless given); the count written, 0 when the read fails. */
    long readValue(t_atom *argv, long room = 16) const;
    /** One user change: begin, the values, end (skipped once the grid is being freed or the column is gone). */
    void sendChange(long argc, t_atom *argv);
    /** The up and down arrows of text and menu cells, at x. */
    void drawArrows(juce::Graphics &g, float x);
    /** The cell separator in the current colour, when the grid paints one. */
    void paintSeparator(juce::Graphics &g);
};

/** Makes the cell component of a kind (1 to 5), null for any other. */
DataTableComponent *data_table_component_new(DataViewComponent *owner, long kind, long flags, t_symbol *options);
