/*
 * Hosts the snapshot list in one component, keeps its selection on real snapshots and turns the
 * drag of a row into a "movesnapshot" message. The model sets box->draggedrow when a drag begins;
 * the component follows the mouse into box->insertionindex, which the model reads when it paints.
 * A rename begins when the model puts the label into a row, and ends by setting rowtoedit to -1.
 * The box can go first, so each of the three classes keeps a pointer to it that forgetBox clears.
 */
#include "ui/sidebars/gui/snapshotlist_component.h"
#include "ui/sidebars/gui/snapshot_edit.h"
#include "ui/sidebars/gui/snapshotlistview.h"
#include "ui/sidebars/snapshotlist_geometry.h"

#include "app/ui/theme_colour.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

}

SnapshotListBox::SnapshotListBox(SnapshotListBoxModel *m, t_snapshotlistview *b)
    : HierarchicalListBox("snapshots", m), snapshotModel(m), box(b)
{
}

void SnapshotListBox::selectNext()
{
    void *section = nullptr;
    int row = 0;
    bool header = false;
    // With 3 snapshots, rows 0 to 2 are snapshots and row 3 is "New...", so the step down from row
    // 2 is the one refused.
    rowToSectionAndRow(getSelectedRow(), section, row, header);
    // The next row would be "New...".
    if (box && box->refobject && !header && getSelectedRow() >= 0 && row == snapshotModel->snapshotCount() - 1)
        return;
    HierarchicalListBox::selectNext();
}

void SnapshotListBox::selectPrevious()
{
    HierarchicalListBox::selectPrevious();
}

// After moving up one row the method calls itself, and that second pass tells the model. With 3
// snapshots a selection on row 3 becomes row 2; with none, "New..." is row 0 and the selection is
// cleared. The model gets -1 when no row or a header is selected.
void SnapshotListBox::fixSelection()
{
    int listRow = getSelectedRow();
    void *section = nullptr;
    int row = 0;
    bool header = false;
    rowToSectionAndRow(listRow, section, row, header);
    if (box && box->refobject && listRow >= 0 && !header && snapshotModel->isNewRow(row)) {
        if (row == 0) {
            deselectAllRows();
        } else {
            int previous = 0;
            sectionAndRowToRow(section, row - 1, previous);
            selectRow(previous, false, true);
            fixSelection();
            return;
        }
    }
    listRow = getSelectedRow();
    rowToSectionAndRow(listRow, section, row, header);
    snapshotModel->selectedRowsChangedInSection(section, listRow >= 0 && !header ? row : -1);
}

SnapshotLabel::SnapshotLabel(t_snapshotlistview *b) : juce::Label({}, {}), box(b)
{
    updateColours();
}

void SnapshotLabel::updateColours()
{
    setColour(backgroundColourId, theme_colour("inspector_texteditor_background"));
    setColour(textColourId, theme_colour("zovwindow_posttext"));
    setColour(textWhenEditingColourId, theme_colour("zovwindow_posttext"));
    // An open editor took its colours when it was made and does not follow the label, so it is set
    // directly.
    if (juce::TextEditor *e = getCurrentTextEditor()) {
        e->setColour(juce::TextEditor::highlightedTextColourId, theme_colour("zovwindow_posttext"));
        e->setColour(juce::TextEditor::highlightColourId, theme_colour("inspector_selection"));
    }
}

// Being put into a row is what starts the edit. The call also comes on removal, when there is no
// parent and no editor may open. The colours follow showEditor because they are meant for the
// editor it makes as well.
void SnapshotLabel::parentHierarchyChanged()
{
    juce::Label::parentHierarchyChanged();
    if (!getParentComponent())
        return;
    showEditor();
    updateColours();
}

void SnapshotLabel::resized()
{
    juce::Label::resized();
    if (juce::Component *p = getParentComponent()) {
        // Overrides the bounds the row gave the label. In a row 300 wide and 20 high at x 0, an
        // indent of 54 gives 54, 2, 244, 16. setBounds calls resized again, and the comparison
        // ends that loop.
        const juce::Rectangle<int> want(p->getX() + indent, 2, p->getWidth() - indent - 2, p->getHeight() - 4);
        if (getBounds() != want)
            setBounds(want);
    }
}

void SnapshotLabel::editorAboutToBeHidden(juce::TextEditor *editor)
{
    juce::Label::editorAboutToBeHidden(editor);
    // The list then hands the label back to the model, which stores the name.
    if (box && getParentComponent())
        object_attr_setlong(box, S("rowtoedit"), -1);
}

snapshotlistviewComponent::snapshotlistviewComponent(t_snapshotlistview *b)
    : box(b), model(std::make_unique<SnapshotListBoxModel>(b)), list(std::make_unique<SnapshotListBox>(model.get(), b))
{
    list->setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list->setRowHeight(model->getRowHeight());
    addAndMakeVisible(*list);
    // True includes the children: the mouse lands on the list's rows, and a drag must be seen from
    // there.
    addMouseListener(this, true);
}

snapshotlistviewComponent::~snapshotlistviewComponent()
{
    removeMouseListener(this);
    if (box && box->component == this)
        box->component = nullptr;
    list.reset();
}

void snapshotlistviewComponent::forgetBox() noexcept
{
    box = nullptr;
    model->forgetBox();
    list->forgetBox();
    if (SnapshotLabel *l = model->label())
        l->forgetBox();
}

void snapshotlistviewComponent::resized()
{
    list->setBounds(getLocalBounds());
}

void snapshotlistviewComponent::refresh()
{
    // The row count is brought up to date first, since fixSelection works on the rows the list now
    // has.
    list->updateContent();
    list->fixSelection();
    repaint();
    list->repaint();
}

// Converts the event to list coordinates, as it may come from a row. Over a header the answer is
// -1. Below the last row it is the section's row count, "New..." included: 4 with 3 snapshots, the
// index for which the model paints a line under the last row.
int snapshotlistviewComponent::dropRow(const juce::MouseEvent &e)
{
    const juce::MouseEvent here = e.getEventRelativeTo(list.get());
    const int index = list->getInsertionIndexForPosition(here.x, here.y);
    void *section = nullptr;
    int row = 0;
    bool header = false;
    list->rowToSectionAndRow(index, section, row, header);
    if (header)
        return -1;
    // Past the last row the list answers the row count, which has no place.
    if (index >= list->getNumRows())
        return model->getNumRowsForSection(model->getSectionAtIndex(0));
    return row;
}

void snapshotlistviewComponent::mouseDrag(const juce::MouseEvent &e)
{
    if (!box || box->draggedrow < 0)
        return;
    box->insertionindex = dropRow(e);
    list->repaint();
}

void snapshotlistviewComponent::mouseUp(const juce::MouseEvent &e)
{
    if (!box)
        return;
    const t_atom_long dragged = box->draggedrow;
    bool moved = false;
    if (dragged >= 0 && box->refobject) {
        // dropRow can answer -1 or an index past the snapshots, so dropTarget works out the place
        // from it and the count.
        const int to = snapshotlist::dropTarget(static_cast<int>(dragged), dropRow(e), model->snapshotCount());
        t_atom av[2];
        atom_setlong(av, dragged);
        atom_setlong(av + 1, to);
        // Lives to the end of this block, so the move happens inside its event context and the
        // list is updated after it has ended.
        SnapshotEdit edit(box->refobject);
        object_method_typed(box->refobject, S("movesnapshot"), 2, av, nullptr);
        moved = true;
    }
    // Both are reset on every mouse-up, moved or not, or the insertion line would stay painted.
    box->draggedrow = -1;
    box->insertionindex = -1;
    if (moved)
        list->updateContent();
    list->fixSelection();
    list->repaint();
}
