/*
 * Turns clicks, drags and typing on a label into changes of one data grid cell. A press on an
 * editable, draggable cell begins a change; vertical movement then steps the value, which is sent
 * to the cell and read back after each step, and the release ends the change. A double click opens
 * a text editor, and what is typed goes to the label's listener. The look-and-feel and input
 * filter classes here serve the drawing and the typing.
 */
#include "ui/dataview/gui/cells/boxy_label.h"

#include "graphics/draw/jgraphics_juce.h"
#include "ui/dataview/gui/data_view_component.h"
#include "zov/atom.h"
#include "zov/jcolor.h"
#include "zov/symbol.h"
#include "zov/systemfont.h"

#include <algorithm>

double boxylabel_increment(const juce::String &text, const juce::Font &font, int borders, float mouseX)
{
    const int point = text.lastIndexOfChar('.');
    if (point < 0)
        return 0.01;
    float x0 = (float)borders;
    if (mouseX < x0)
        return 1.0;
    // Finds the character under the pointer by adding up widths. In "3.14" the 3 gives 1, the
    // point 0.1, the 1 gives 1 / (10 * 1) = 0.1 and the 4 gives 1 / (10 * 2) = 0.05; right of the
    // text it is 0.01.
    for (int i = 0; i < text.length(); ++i) {
        const float w = font.getStringWidthFloat(juce::String::charToString(text[i]));
        if (mouseX >= x0 && mouseX < x0 + w) {
            const int d = i - point;
            if (d < 0)
                return 1.0;
            if (d == 0)
                return 0.1;
            return 1.0 / (10.0 * d);
        }
        x0 += w;
    }
    return 0.01;
}

juce::String DisallowedCharactersInputFilter::filterNewText(juce::TextEditor &, const juce::String &newInput)
{
    if (disallowed.isEmpty())
        return newInput;
    // Removes characters, not the whole input: with "/" disallowed, pasting "a/b" enters "ab".
    return newInput.removeCharacters(disallowed);
}

juce::Font BoxyTextButton::BoxyTextButtonLookAndFeel::getTextButtonFont(juce::TextButton &, int buttonHeight)
{
    // A button 20 high gets text 12 high; from 25 up the cap of 15 holds.
    const float h = std::min(0.6f * (float)buttonHeight, 15.0f);
    return juce::Font(juce::String::fromUTF8(systemfontsym()->s_name), h, juce::Font::bold);
}

BoxyTextButton::BoxyTextButton(const juce::String &caption, const juce::String &tooltip)
    : juce::TextButton(caption, tooltip)
{
    setLookAndFeel(&feel);
}

BoxyTextButton::~BoxyTextButton()
{
    // feel is destroyed before the juce::TextButton base, so the button must stop pointing at it
    // first.
    setLookAndFeel(nullptr);
}

void BoxyLabelLookAndFeel::drawLabel(juce::Graphics &g, juce::Label &label)
{
    g.fillAll(label.findColour(juce::Label::backgroundColourId));
    if (!label.isBeingEdited()) {
        const juce::Font font(getLabelFont(label));
        g.setColour(label.findColour(juce::Label::textColourId).withAlpha(1.0f));
        g.setFont(font);
        const auto area = getLabelBorderSize(label).subtractedFrom(label.getLocalBounds());
        // As many lines as fit, but at least one: an area 40 high with a font 15 high gets 2.
        g.drawFittedText(label.getText(), area, label.getJustificationType(),
                         juce::jmax(1, (int)((float)area.getHeight() / font.getHeight())),
                         label.getMinimumHorizontalScale());
        g.setColour(label.findColour(juce::Label::outlineColourId).withAlpha(1.0f));
    } else if (label.isEnabled()) {
        g.setColour(label.findColour(juce::Label::outlineColourId));
    }
    g.drawRect(label.getLocalBounds());
}

BoxyLabel::BoxyLabel(const juce::String &name, const juce::String &text, DataTableComponent *c,
                     juce::Label::Listener *l)
    : juce::Label(name, text), cell(c), listener(l)
{
    setLookAndFeel(&feel);
}

BoxyLabel::~BoxyLabel()
{
    // An open drag is closed first, so that the cell gets its endChange and the pointer is shown
    // again.
    if (dragging)
        endDrag();
    // What was typed is kept: it reaches the cell as an edit.
    hideEditor(false);
    stopTimer();
    setLookAndFeel(nullptr);
}

bool BoxyLabel::cellEditable() const
{
    return jdataview_getcelleditable(cell->grid(), cell->columnName(), cell->currentRow()) != 0;
}

double BoxyLabel::readBack() const
{
    t_atom argv[16];
    return cell->readValue(argv) > 0 ? atom_getfloat(argv) : 0.0;
}

void BoxyLabel::mouseDown(const juce::MouseEvent &e)
{
    cell->notifyClicked();
    if (isEnabled() && cellEditable()) {
        if (draggable)
            beginDrag(e);
        // The popup gesture: the right button, or control, which is Super here.
        if (e.mods.isRightButtonDown() || e.mods.testFlags(juce::ModifierKeys::superModifier))
            cell->notifyContextualClicked();
    }
    // A press still held after 200 ms, with no editor open, is reported by timerCallback as a drag
    // of the cell.
    startTimer(200);
    mouseReleased = false;
}

void BoxyLabel::timerCallback()
{
    stopTimer();
    if (!isBeingEdited() && !mouseReleased)
        cell->notifyDrag();
}

void BoxyLabel::mouseUp(const juce::MouseEvent &)
{
    if (dragging)
        endDrag();
    mouseReleased = true;
}

// Paired with endDrag, which ends the change begun here and brings back the pointer and the saved
// cursor. Whole-number mode drops the fraction, so 3.9 starts as 3.
void BoxyLabel::beginDrag(const juce::MouseEvent &e)
{
    dragging = true;
    dragStartScreenPos = e.getMouseDownScreenPosition();
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    lastScreenY = (int)source.getRawScreenPosition().y;
    cell->beginChange();
    if (decimalMode) {
        determineIncrement(e);
        doubleValue = readBack();
    } else {
        intValue = (int)readBack();
    }
    source.hideCursor();
    savedCursor = getMouseCursor();
    setMouseCursor(juce::MouseCursor::NoCursor);
}

void BoxyLabel::determineIncrement(const juce::MouseEvent &e)
{
    const auto b = getBorderSize();
    increment = boxylabel_increment(getText(), getFont(), b.getLeft() + b.getRight(), e.position.x);
}

void BoxyLabel::mouseDrag(const juce::MouseEvent &e)
{
    if (!dragging)
        return;
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const int y = (int)source.getRawScreenPosition().y;
    const int dy = lastScreenY - y;
    lastScreenY = y;
    if (dy == 0)
        return;
    if (decimalMode) {
        // Upward movement is positive: from 300 to 297 gives dy = 3, and with an increment of 0.1
        // adds 0.3. Reading back makes the next step start from what the cell holds, in case that
        // differs from what was sent.
        doubleValue += dy * increment;
        cell->changeValue(juce::String(doubleValue));
        doubleValue = readBack();
    } else {
        intValue += dy;
        cell->changeValue(juce::String(intValue));
        intValue = (int)readBack();
    }
    // Held away from the screen's edge, so that the drag never runs out of room.
    if (const auto *display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(dragStartScreenPos)) {
        // A margin of 10 is kept on each side. On a 1920 by 1080 area at 0, 0, reaching x = 1910
        // or y = 1070 puts the pointer at 960, 540; lastScreenY is then read again so that the
        // jump does not count as movement.
        const auto area = display->userArea;
        const int w = area.getWidth() > 20 ? area.getWidth() - 20 : 0;
        const int h = area.getHeight() > 20 ? area.getHeight() - 20 : 0;
        const int left = area.getX() + 10, top = area.getY() + 10;
        const auto p = e.getScreenPosition();
        if (p.x < left || p.y < top || p.x >= left + w || p.y >= top + h) {
            juce::Desktop::setMousePosition({left + w / 2, top + h / 2});
            lastScreenY = (int)source.getRawScreenPosition().y;
        }
    }
    source.hideCursor();
}

void BoxyLabel::endDrag()
{
    dragging = false;
    // X11 never disassociates the pointer, so there is nothing to reconnect.
    juce::Desktop::setMousePosition(dragStartScreenPos);
    setMouseCursor(savedCursor);
    juce::Desktop::getInstance().getMainMouseSource().showMouseCursor(savedCursor);
    cell->endChange();
}

void BoxyLabel::paint(juce::Graphics &g)
{
    if (cell->shouldNotPaint())
        return;
    juce::Label::paint(g);
}

namespace {

juce::Colour theme_colour(const char *name)
{
    t_jrgba c{0, 0, 0, 1};
    jcolor_getcolor(gensym(name), &c, nullptr);
    return juce_color_from_jrgba(&c);
}

}

void BoxyLabel::mouseDoubleClick(const juce::MouseEvent &e)
{
    if (isEditableOnDoubleClick() && isEnabled() && !e.mods.isPopupMenu())
        showEditor();
}

void BoxyLabel::showEditor()
{
    // mouseDoubleClick comes through here, so a double click on a cell that the grid holds
    // uneditable opens nothing.
    if (isEnabled() && cellEditable())
        juce::Label::showEditor();
}

void BoxyLabel::editorShown(juce::TextEditor *editor)
{
    // The owner is told of the edited cell before the base class hears of the editor, and
    // editorAboutToBeHidden clears it again.
    cell->owner->setEditedCell(cell->section, cell->columnId, cell->row);
    juce::Label::editorShown(editor);
}

void BoxyLabel::editorAboutToBeHidden(juce::TextEditor *editor)
{
    cell->owner->clearEditedCell();
    juce::Label::editorAboutToBeHidden(editor);
}

void BoxyLabel::textWasEdited()
{
    if (listener)
        listener->labelTextChanged(this);
}

juce::TextEditor *BoxyLabel::createEditorComponent()
{
    auto *editor = new juce::TextEditor(juce::String(), 0);
    editor->setFont(getFont());
    editor->setColour(juce::TextEditor::backgroundColourId,
                      cell->owner->getSectionItemBackgroundColour(cell->section, cell->row + 1, false));
    const juce::Colour text = theme_colour("toolbar_searchbar_text");
    editor->setColour(juce::TextEditor::textColourId, text);
    editor->setColour(juce::TextEditor::highlightedTextColourId, text);
    editor->setColour(juce::CaretComponent::caretColourId, text);
    editor->setColour(juce::TextEditor::highlightColourId, theme_colour("toolbar_searchbar_hilite"));
    editor->setColour(juce::TextEditor::outlineColourId, theme_colour("inspector_background").withAlpha(0.0f));
    // A cell may refuse characters that the client lists.
    if (cell->flags & 0x2000) {
        auto *filter = static_cast<t_symbol *>(jdataview_getcellfilterval(cell->grid(), cell->columnName(),
                                                                          cell->currentRow()));
        // The editor takes ownership of the filter, hence the true.
        if (filter && filter->s_name[0])
            editor->setInputFilter(new DisallowedCharactersInputFilter(juce::String::fromUTF8(filter->s_name)), true);
    }
    return editor;
}

void BoxyLabel::inputAttemptWhenModal()
{
    // Dismissing the editor can commit the text, and that change may lead to this label being
    // deleted; cell is touched only if the label is still there.
    juce::Component::SafePointer<BoxyLabel> alive(this);
    juce::Label::inputAttemptWhenModal();
    if (alive)
        cell->lastDismissTime = juce::Time::getApproximateMillisecondCounter();
}
