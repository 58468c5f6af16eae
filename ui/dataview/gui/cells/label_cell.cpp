/*
 * Shows a grid value as text in an editable label and sends edited text back, either as plain text
 * or as parsed atoms with the old unit kept. The same flag bits steer the constructor, the layout,
 * the reading and the painting, so a change to one bit's meaning touches all four. setState fills
 * the label, while paint sets its colour and style and draws the icon, unit and arrows beside it.
 * A finished edit runs from labelTextChanged to changeValueInternal between the begin and end
 * messages; changeValue takes the same route without them.
 */
#include "ui/dataview/gui/cells/label_cell.h"

#include "graphics/draw/jgraphics_juce.h"
#include "ui/dataview/gui/cell_text.h"
#include "ui/dataview/gui/cells/cell_menu.h"
#include "ui/dataview/gui/data_view_component.h"
#include "zov/atom.h"
#include "zov/jgraphics.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <cstring>
#include <vector>

namespace {

// A text of the cell without a known length reads up to 2,047 bytes.
constexpr long kTextRoom = 2048;
// A value with its unit: up to 15 numbers and the unit.
constexpr long kValueRoom = 16;

struct button_kind {
    long flag;
    const char *caption;
    int width;
};

// The first flag that matches chooses the button; "edit" without one.
constexpr button_kind kButtons[] = {
    {0x10, "choose", 60}, {0x10000, "set", 60}, {0x20, "view", 40}, {0x20000, "scan", 40}, {0x40, "edit", 40}};

const button_kind &button_of(long flags)
{
    for (const button_kind &b : kButtons)
        if (flags & b.flag)
            return b;
    // The fallback is picked by index, so the "edit" row must stay the fifth; a row inserted
    // before it would change the default button.
    return kButtons[4];
}

// Atom text of a value's atoms, cut at a whole character.
juce::String atoms_text(long argc, const t_atom *argv)
{
    if (argc <= 0)
        return {};
    long size = 0;
    char *text = nullptr;
    atom_gettext(argc, argv, &size, &text, 0);
    if (!text)
        return {};
    // A text of 2,048 bytes or more is cut to 2,047, which can split a UTF-8 sequence. The trim
    // that follows is there to end it on a whole character before fromUTF8 reads it.
    if (std::strlen(text) >= static_cast<size_t>(kTextRoom))
        text[kTextRoom - 1] = 0;
    cell_text_trim(text);
    juce::String out = juce::String::fromUTF8(text);
    // The juce string holds its own copy by now, so the allocated text can be released.
    sysmem_freeptr(text);
    return out;
}

}

LabelCustomComponent::LabelCustomComponent(DataViewComponent *o, long f, t_symbol *opts)
    : DataTableComponent(o, f, opts), label(std::make_unique<BoxyLabel>("", "", this, this))
{
    addAndMakeVisible(*label);
    // A single click never opens the editor, a double click does unless 0x400 is set, and losing
    // the focus keeps the typed text instead of discarding it.
    label->setEditable(false, !(f & 0x400), false);
    label->setFont(owner->getCellFont());
    if (f & 0x8) {
        const button_kind &b = button_of(f);
        // The label is empty yet: "set" until a text arrives.
        button = std::make_unique<BoxyTextButton>(juce::String::fromUTF8(str_tr(b.caption)), juce::String());
        buttonWidth = b.width;
        button->addListener(this);
        addAndMakeVisible(*button);
    }
    // 0x200 is tested first, so a cell with both 0x200 and 0x100 drags with decimal mode off.
    if (f & 0x200) {
        label->draggable = true;
        label->decimalMode = false;
    } else if (f & (0x80 | 0x100)) {
        label->draggable = true;
        label->decimalMode = true;
    }
}

LabelCustomComponent::~LabelCustomComponent()
{
    // The label goes first: a text still being typed reaches this cell as an edit.
    label.reset();
    if (button)
        button->removeListener(this);
}

int LabelCustomComponent::unitWidth() const
{
    // Six tenths of the width, capped at 60: a cell 80 wide gives 48, and from a width of 100
    // upwards the result stays 60.
    return juce::jmin(proportionOfWidth(0.6f), 60);
}

void LabelCustomComponent::resized()
{
    label->setBounds(getLocalBounds());
    if (flags & 0x4) {
        label->setBounds(20, 0, getWidth() - 20, getHeight());
    } else if (flags & 0x8) {
        if (button)
            button->setBounds(0, 0, buttonWidth, getHeight());
        label->setBounds(buttonWidth, 0, getWidth() - buttonWidth, getHeight());
    } else if (flags & 0x8880) {
        // The label stops at unitWidth to leave the right part free for what paint draws there. In
        // a unit cell 200 wide the label takes 0 to 60, the arrows start at 72 and the unit at 82.
        label->setBounds((flags & 0x800) ? 10 : 0, 0, unitWidth(), getHeight());
    }
}

void LabelCustomComponent::lookAndFeelChanged()
{
    label->setFont(owner->getCellFont());
}

void LabelCustomComponent::setState()
{
    t_symbol *name = columnName();
    const t_rowref rr = currentRow();
    juce::String text;
    long length = 0;
    bool lengthKnown = false;
    if (hasUnit()) {
        t_atom argv[kValueRoom];
        const long argc = readValue(argv, kValueRoom);
        // The last atom is the unit, which paint draws separately, so 440 Hz puts "440" in the
        // label. After a failed read the count passed is -1 and the text comes back empty.
        text = atoms_text(argc - 1, argv);
    } else {
        long room = kTextRoom;
        // Zero means the length is known, and the buffer then gets one byte more for the
        // terminator. A known length of 0 skips the read and leaves the text empty; without a
        // length the fixed room is used.
        if (jdataview_getcelltextlength(grid(), name, rr, &length) == 0) {
            lengthKnown = true;
            room = length > 0 ? length + 1 : 0;
        }
        if (room > 0) {
            std::vector<char> buffer(static_cast<size_t>(room), 0);
            if (read_cell_text(grid(), name, rr, buffer.data(), buffer.size()))
                text = juce::String::fromUTF8(buffer.data());
        }
    }
    // No notification, or labelTextChanged would send the value just read back to the client as a
    // user's edit.
    label->setText(text, juce::dontSendNotification);
    // A known length decides before the text does, so a cell that reports a length but whose text
    // could not be read still offers "clear".
    if ((flags & 0x10000) && button)
        button->setButtonText(juce::String::fromUTF8(str_tr((lengthKnown ? length == 0 : text.isEmpty()) ? "set" : "clear")));
}

bool LabelCustomComponent::shouldNotPaint()
{
    t_jcolumn *col = jdataview_id2column(grid(), columnId);
    return col && jcolumn_getcustompaint(col);
}

void LabelCustomComponent::paint(juce::Graphics &g)
{
    const int u = unitWidth();
    t_symbol *name = columnName();
    const t_rowref rr = currentRow();
    t_jcolumn *col = jdataview_id2column(grid(), columnId);
    // The client's message replaces the whole drawing: text colour, icon, unit, arrows and
    // separator are all skipped.
    if (t_symbol *msg = col ? jcolumn_getcustompaint(col) : nullptr) {
        owner->customPaint(msg, g, section, row, columnId, getWidth(), getHeight(),
                           owner->getTable().isRowSelectedInSection(section, row));
        return;
    }
    t_jrgba c{0, 0, 0, 1};
    jdataview_getcelltextcolor(grid(), name, rr, &c);
    const juce::Colour colour = juce_color_from_jrgba(&c);
    label->setColour(juce::Label::textColourId, colour);
    long style = 0, align = 0;
    jdataview_getcelltextstyle(grid(), name, rr, &style, &align);
    // The font is replaced only when its style bits differ, so painting again with the same style
    // leaves the label's font alone.
    if (static_cast<int>(style) != label->getFont().getStyleFlags())
        label->setFont(label->getFont().withStyle(static_cast<int>(style)));
    if (flags & 0x4) {
        const juce::AffineTransform *zoom = owner->zoomTransform();
        t_jgraphics *jg = jgraphics_create_internal(g, zoom ? *zoom : juce::AffineTransform(), getWidth(), getHeight());
        t_jsurface *icon = nullptr;
        jdataview_getcellicon(grid(), name, rr, &icon);
        if (icon) {
            // The icon keeps its own size, one pixel in from the corner. The label of such a cell
            // starts at 20, so a width of up to 19 stays clear of it.
            const double w = jgraphics_image_surface_get_width(icon), h = jgraphics_image_surface_get_height(icon);
            jgraphics_image_surface_draw(jg, icon, t_rect{0, 0, w, h}, t_rect{1, 1, w, h});
        }
        jgraphics_destroy(jg);
    }
    if (hasUnit()) {
        t_atom argv[kValueRoom];
        const long argc = readValue(argv, kValueRoom);
        // The count is tested first because an empty value has no last atom to index.
        const juce::String unit = argc > 0 ? cell_atom_text(&argv[argc - 1]) : juce::String();
        if (unit.isNotEmpty()) {
            const auto x = static_cast<float>(u + 22);
            owner->drawTextInCell(g, colour.withMultipliedAlpha(isEnabled() ? 1.0f : 0.5f), unit, x,
                                  static_cast<float>(getWidth()) - x, static_cast<float>(getHeight()), 0,
                                  col ? static_cast<int>(jcolumn_getjustification(col)) : 0, false);
        }
        drawArrows(g, static_cast<float>(u + 12));
    }
    if (flags & 0x800)
        drawArrows(g, 6);
    paintSeparator(g);
}

void LabelCustomComponent::mouseDown(const juce::MouseEvent &)
{
    // The click that closed an editor or a menu does not open the menu again.
    if (juce::Time::getApproximateMillisecondCounter() - lastDismissTime < 50 || owner->isColumnMenuShowing())
        return;
    doMouseDown();
}

void LabelCustomComponent::notifyDrag()
{
    if (flags & 0x800)
        doMouseDown();
}

bool LabelCustomComponent::returnKeyPressed()
{
    // While the editor is open the key is reported as unused. The "Other..." entry of the value
    // menu also opens the editor through this method.
    if (label->isBeingEdited())
        return false;
    label->showEditor();
    return true;
}

void LabelCustomComponent::changeValue(const juce::String &text)
{
    changeValueInternal(text, owner, section, row, columnId, flags);
}

void LabelCustomComponent::labelTextChanged(juce::Label *)
{
    beginChange();
    changeValueInternal(label->getText(), owner, section, row, columnId, flags);
    endChange();
}

// Works from copies of the cell's place and flags, so it needs the view to be alive but not the
// cell.
void LabelCustomComponent::changeValueInternal(const juce::String &text,
                                               juce::Component::SafePointer<DataViewComponent> view, void *section,
                                               int row, int columnId, long flags)
{
    if (!view)
        return;
    // Without a unit flag the text goes to the view unparsed, with the 0x1 and 0x4000 bits handed
    // on as two switches.
    if (!(flags & (0x80 | 0x8000))) {
        view->setSectionCellTextValue(section, row, columnId, text.toRawUTF8(), (flags & 0x1) != 0,
                                      (flags & 0x4000) != 0);
        return;
    }
    t_jdataview *grid = view->getGrid();
    t_symbol *name = jdataview_id2colname(grid, columnId);
    const t_rowref rr = jdataview_id2row(grid, static_cast<t_jsection *>(section), row);
    t_atom old[kValueRoom];
    long oldc = kValueRoom;
    // A failed read counts as having no old value, so no unit is appended below.
    if (jdataview_getcellvalue(grid, name, rr, &oldc, old) != 0)
        oldc = 0;
    oldc = juce::jlimit(0L, kValueRoom, oldc);
    long argc = 0;
    t_atom *argv = nullptr;
    atom_setparse(&argc, &argv, text.toRawUTF8());
    // Room for the unit after the numbers: a longer text is refused. A value
    // without a unit to keep takes the parsed atoms alone.
    if (argc > 0 && argc < kValueRoom) {
        // Typing 220 over 440 Hz parses to one atom; the old last atom then goes into slot 1 and
        // two atoms, 220 and Hz, are sent. Fifteen parsed atoms still leave slot 15 for the unit.
        t_atom value[kValueRoom];
        std::copy(argv, argv + argc, value);
        long n = argc;
        if (oldc > 0)
            value[n++] = old[oldc - 1];
        view->setSectionCellValues(section, row, columnId, n, value);
    }
    // The parsed atoms belong to this function and are released whether the value was sent or
    // refused.
    sysmem_freeptr(argv);
}
