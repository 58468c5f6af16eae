// The text cell's value menu and its button.
#include "ui/dataview/gui/cells/cell_menu.h"
#include "ui/dataview/gui/cells/label_cell.h"

#include "app/ui/modal_editor.h"
#include "core/object/interfaces/dialog_interface.h"
#include "core/path/files/locatefile.h"
#include "ui/dataview/gui/data_view_component.h"
#include "zov/atom.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

namespace {

constexpr uint32_t kFolderType = 0x666f6c64; // 'fold'
constexpr long kValueRoom = 16;
constexpr size_t kNameRoom = 2048;

}

int LabelCustomComponent::fillValueMenu(juce::PopupMenu &menu, std::vector<t_atom> &items, int &offset)
{
    t_symbol *name = columnName();
    const t_rowref rr = currentRow();
    std::vector<char> enabled;
    // -1 means that nothing is ticked but the menu still opens, unlike the -2 returned for no
    // menu.
    long selected = -1;
    offset = 0;
    items.clear();
    if (hasUnit()) {
        long count = 0;
        t_atom *units = nullptr;
        jdataview_getcellunitsyms(grid(), name, rr, &count, &units);
        // The list is copied, up to the menu's room, before the array that came from the grid is
        // released.
        if (units && count > 0)
            items.assign(units, units + juce::jmin(count, kCellMenuRoom));
        sysmem_freeptr(units);
        t_atom value[kValueRoom];
        const long argc = readValue(value, kValueRoom);
        // The first unit whose symbol equals the value's last atom is ticked. The test of argc in
        // the loop condition keeps an empty value from being indexed at -1.
        for (size_t i = 0; argc > 0 && i < items.size() && selected < 0; ++i)
            if (atom_getsym(&items[i]) == atom_getsym(&value[argc - 1]))
                selected = static_cast<long>(i);
        // Matches the x at which paint draws the arrows of a unit cell, so the menu lines up with
        // them.
        offset = unitWidth() + 12;
    } else if (flags & 0x800) {
        cell_menu_items m = cell_menu_read(grid(), name, rr);
        items = std::move(m.items);
        // A selection outside the list counts as none: with three items, a reported 5 becomes -1.
        selected = m.selected >= 0 && m.selected < static_cast<long>(items.size()) ? m.selected : -1;
    }
    if (items.empty())
        return -2;
    // Ids start at 1 because showMenu returns 0 when the menu is dismissed.
    for (size_t i = 0; i < items.size(); ++i)
        menu.addItem(static_cast<int>(i + 1), cell_atom_text(&items[i]), true, static_cast<long>(i) == selected);
    // With three items, "Other..." gets id 4. It is ticked when no item is, and its row, 3, is
    // then returned so that the menu is placed by it.
    if (flags & 0x800) {
        menu.addItem(otherItemId(items), juce::String::fromUTF8(str_tr("Other...")), true, selected < 0);
        if (selected < 0)
            selected = static_cast<long>(items.size());
    }
    return static_cast<int>(selected);
}

void LabelCustomComponent::applyValueChoice(int id, const std::vector<t_atom> &items)
{
    if (id <= 0)
        return;
    if ((flags & 0x800) && id == otherItemId(items)) {
        returnKeyPressed();
        return;
    }
    // The value is read again and only its last atom replaced, so picking kHz for 440 Hz sends 440
    // kHz, and a value of one atom is replaced whole.
    t_atom value[kValueRoom];
    const long argc = readValue(value, kValueRoom);
    if (argc < 1 || static_cast<size_t>(id - 1) >= items.size())
        return;
    value[argc - 1] = items[static_cast<size_t>(id - 1)];
    // The change can run client code that deletes this cell, so its state is refreshed only if it
    // survives.
    juce::Component::SafePointer<LabelCustomComponent> alive(this);
    sendChange(argc, value);
    if (!alive)
        return;
    setState();
    repaint();
}

void LabelCustomComponent::doMouseDown()
{
    if (!isEnabled() || !(flags & 0x8880))
        return;
    juce::Component::SafePointer<DataViewComponent> view(owner);
    juce::Component::SafePointer<LabelCustomComponent> alive(this);
    // The click is reported before the menu is built, and its handling may remove the view or the
    // cell; both are tested before either is used again.
    notifyClicked();
    if (!view || !alive)
        return;
    cell_menu menu;
    std::vector<t_atom> items;
    int offset = 0;
    const int selected = fillValueMenu(menu, items, offset);
    if (selected == -2)
        return;
    const juce::Rectangle<int> screen = getScreenBounds();
    // A ticked row gets an area worked out from its position, shifted to the arrows in a unit
    // cell; with nothing ticked the cell's own bounds are used.
    const juce::Rectangle<int> at =
        selected >= 0 ? cell_menu_area(screen.withX(screen.getX() + offset), selected, 0) : screen;
    // While this is set mouseDown opens no further menu. It is cleared through the view even if
    // the cell went away meanwhile, or the other cells would go on ignoring clicks.
    owner->setColumnMenuShowing(true);
    const int id = menu.showMenu(juce::PopupMenu::Options().withTargetScreenArea(at));
    if (!view)
        return;
    view->setColumnMenuShowing(false);
    if (alive)
        applyValueChoice(id, items);
}

bool LabelCustomComponent::chooseFile(bool folderAllowed, juce::String &text)
{
    long count = 0;
    unsigned int *types = nullptr;
    char mustFree = 0;
    jdataview_getcellfiletypes(grid(), columnName(), currentRow(), &count, &types, &mustFree);
    char name[kNameRoom] = {0};
    short path = 0;
    bool chosen = false;
    // The folder dialog appears only if the caller allows it and the folder type is the sole type
    // listed; a mixed list goes to the file dialog.
    if (folderAllowed && count == 1 && types && types[0] == kFolderType) {
        if (interface_getfolder(&path) == 0) {
            path_topathname(path, "", name);
            text = juce::String::fromUTF8(name);
            chosen = true;
        }
    } else {
        uint32_t type = 0;
        if (interface_open_dialog(name, &path, &type, types, static_cast<short>(count)) == 0) {
            // A file the search path finds again by its name is stored by name.
            char found[kNameRoom];
            // The lookup works on a copy, as it may rewrite the name it is given, and the name
            // from the dialog is still needed below.
            std::snprintf(found, sizeof found, "%s", name);
            short foundPath = 0;
            uint32_t foundType = 0;
            if (path_insearchpath(path) &&
                locatefile_extended(found, &foundPath, &foundType, &type, 1) == 0) {
                text = juce::String::fromUTF8(name);
            } else {
                char full[kNameRoom] = {0};
                path_topathname(path, name, full);
                text = juce::String::fromUTF8(full);
            }
            chosen = true;
        }
    }
    // The grid tells through this flag whether the type list is the caller's to release.
    if (mustFree)
        sysmem_freeptr(types);
    return chosen;
}

bool LabelCustomComponent::editLongText(juce::String &text)
{
    char description[2048] = {0};
    jdataview_getcelldescription(grid(), columnName(), currentRow(), description);
    // Ends the text inside the array whatever the grid wrote there.
    description[sizeof description - 1] = 0;
    juce::Component::SafePointer<DataViewComponent> view(owner);
    auto window = std::make_unique<ModalEditorWindow>(owner, label->getText(), juce::String::fromUTF8(description),
                                                     false);
    window->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    window->setVisible(true);
    // The grid is fetched before the modal loop because the cell may be gone afterwards. The
    // closing call then needs only the view to be alive, and nothing below touches a member.
    t_jdataview *g = grid();
    jdataview_entermodalstate(g, 1);
    const int result = window->runModalLoop();
    if (view)
        jdataview_entermodalstate(g, 0);
    if (result != 0)
        window->getEditorText(text);
    return result != 0;
}

bool LabelCustomComponent::buttonText(juce::String &text)
{
    if (flags & 0x10)
        return chooseFile(true, text);
    if (flags & 0x10000) {
        // With text present the button acts as "clear": it returns an empty text and opens no
        // dialog.
        if (label->getText().isNotEmpty()) {
            text.clear();
            return true;
        }
        return chooseFile(false, text);
    }
    if (flags & 0x20)
        return false;
    if (flags & 0x20000) {
        text = juce::String::fromUTF8(str_tr("scanning..."));
        return true;
    }
    return editLongText(text);
}

void LabelCustomComponent::buttonClicked(juce::Button *)
{
    juce::Component::SafePointer<LabelCustomComponent> alive(this);
    juce::String text;
    // The order matters: buttonText may run a dialog during which the cell is deleted, so alive is
    // tested after it and before the label is used.
    if (!buttonText(text) || !alive)
        return;
    label->setText(text, juce::sendNotification);
    // Reported as the user's edit: begin, the value, end.
    label->textWasEdited();
}
