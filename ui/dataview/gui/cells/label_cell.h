// The text cell: the client's value as text in a label that edits in place
// and may drag like a number box, with an icon, a unit and its menu, arrows
// for a menu of allowed values, or a button that picks or edits the text.
#pragma once

#include "ui/dataview/gui/cells/boxy_label.h"
#include "ui/dataview/gui/cells/data_table_component.h"

#include <memory>
#include <vector>

class LabelCustomComponent : public DataTableComponent,
                             public juce::Label::Listener,
                             public juce::Button::Listener {
public:
    LabelCustomComponent(DataViewComponent *owner, long flags, t_symbol *options);
    ~LabelCustomComponent() override;

    void mouseDown(const juce::MouseEvent &e) override;
    void lookAndFeelChanged() override;
    void paint(juce::Graphics &g) override;
    void resized() override;

    void setState() override;
    void notifyDrag() override;
    bool returnKeyPressed() override;
    void changeValue(const juce::String &text) override;
    void edit() override { label->showEditor(); }
    bool isEditing() override { return label->isBeingEdited(); }
    bool shouldNotPaint() override;

    void buttonClicked(juce::Button *) override;
    void labelTextChanged(juce::Label *) override;

    /** The value menu: the units, or the client's values with "Other...". */
    void doMouseDown();
    /** The value menu's items, ids from 1; the ticked row, or -2 when no menu opens. */
    int fillValueMenu(juce::PopupMenu &menu, std::vector<t_atom> &items, int &offset);
    /** A choice of the value menu: the editor for "Other...", else the value with the chosen last atom. */
    void applyValueChoice(int id, const std::vector<t_atom> &items);
    static int otherItemId(const std::vector<t_atom> &items) { return static_cast<int>(items.size()) + 1; }
    /** A value from text, sent to the cell's place (nothing when the view has gone). */
    static void changeValueInternal(const juce::String &text, juce::Component::SafePointer<DataViewComponent> view,
                                    void *section, int row, int columnId, long flags);

    std::unique_ptr<BoxyLabel> label;
    std::unique_ptr<BoxyTextButton> button;
    int buttonWidth = 0;

private:
    bool hasUnit() const noexcept { return (flags & (0x80 | 0x8000)) != 0; }
    /** The left part that the label of a unit or arrow cell takes. */
    int unitWidth() const;
    /** The button's new text; false when nothing was chosen. */
    bool buttonText(juce::String &text);
    bool chooseFile(bool folderAllowed, juce::String &text);
    bool editLongText(juce::String &text);
};
