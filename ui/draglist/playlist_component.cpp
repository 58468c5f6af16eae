// The draglist's list, its rows and what they pass to the owner.
#include "ui/draglist/playlist_component.h"
#include "ui/draglist/draglist.h"
#include "ui/draglist/draglist_owner.h"

#include "graphics/draw/jgraphics_juce.h"
#include "ui/dragdrop/jdrag.h"
#include "ui/patcherview/boxes/box_component.h"
#include "ui/patcherview/patcherview.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/jcolor.h"
#include "zov/jinput.h"
#include "zov/jpopupmenu.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cmath>
#include <vector>

namespace {

// Connects JUCE's tree view to the draglist's owner. The component holds an invisible root item
// with one child per row, and each row's component paints and forwards the mouse by calling the
// owner through draglist_ask. A press decides whether the row may be dragged, and the tree then
// asks that item for a drag description. For drops, the tree first asks an item whether it is
// interested and then delivers to it, with state kept on the item in between. When the owner
// reports that a drop changed its data, the rows are rebuilt from getnumitems.
std::vector<t_atom> path_atoms(const juce::StringArray &files)
{
    std::vector<t_atom> atoms(static_cast<size_t>(files.size()));
    for (int i = 0; i < files.size(); ++i)
        atom_setsym(&atoms[static_cast<size_t>(i)], gensym(files[i].toRawUTF8()));
    return atoms;
}

// A drag travels through JUCE as text, and this turns it back into the drag object; an empty
// description gives null.
t_object *drag_of(const juce::DragAndDropTarget::SourceDetails &details)
{
    const juce::String text = details.description.toString();
    return text.isEmpty() ? nullptr : jdrag_fromstring(text.toRawUTF8());
}

}

// Rows.

PlaylistItem::PlaylistItem(PlaylistComponent *l, t_object *o, t_object *v, int i) : list(l), owner(o), view(v), index(i)
{
}

// JUCE wants whole pixels, so a height of 22.5 gives rows of 23.
int PlaylistItem::getItemHeight() const
{
    return static_cast<int>(std::lround(list->getItemHeight()));
}

std::unique_ptr<juce::Component> PlaylistItem::createItemComponent()
{
    if (index < 0)
        return nullptr;
    return std::make_unique<PlaylistItemComponent>(this, list, owner, view, index);
}

void PlaylistItem::itemSelectionChanged(bool isNowSelected)
{
    draglist_ask<void>(owner, "itemselected", static_cast<long>(isNowSelected ? index : 0));
}

// An empty var tells the tree to start no drag. That happens unless the press hit the reorder
// handle, and also when the owner answers 0 to getdragdescription.
juce::var PlaylistItem::getDragSourceDescription()
{
    if (!reorder)
        return {};
    t_object *drag = jdrag_new();
    t_symbol *name = nullptr;
    t_symbol *role = nullptr;
    if (!draglist_ask<long>(owner, "getdragdescription", static_cast<long>(index), &name, &role))
        return {};
    if (role)
        object_attr_setsym(owner, gensym("dragrole"), role);
    draglist_ask<void>(owner, "setname", name ? name : gensym(""));
    jdrag_addsource(drag, owner, nullptr);
    return juce::String::fromUTF8(jdrag_tostring(drag));
}

bool PlaylistItem::isInterestedInFileDrag(const juce::StringArray &files)
{
    std::vector<t_atom> atoms = path_atoms(files);
    return draglist_ask<long>(owner, "candropfiles", static_cast<long>(index), static_cast<long>(atoms.size()),
                              atoms.data()) != 0;
}

void PlaylistItem::filesDropped(const juce::StringArray &files, int insertIndex)
{
    std::vector<t_atom> atoms = path_atoms(files);
    // The tree gives a drop on a row to that row's item and a drop between rows to the root, whose
    // index is -1. On row 2 the owner gets position 2 with onrow 1; between rows 2 and 3 it gets
    // position 3 with onrow 0.
    const long onrow = index != -1;
    const long position = onrow ? index : insertIndex;
    // Rebuilding deletes the row items, this one included when the drop was on a row, so no member
    // may be touched afterwards.
    if (draglist_ask<long>(owner, "dropfiles", position, onrow, static_cast<long>(atoms.size()), atoms.data()))
        list->regenerateTree();
}

bool PlaylistItem::isInterestedInDragSource(const juce::DragAndDropTarget::SourceDetails &details)
{
    t_object *drag = drag_of(details);
    if (!drag)
        return false;
    // The owner is first offered the drag as a whole, and only if it declines as a drop on the
    // rows. The answer is remembered in boxDrop because itemDropped has to take the same route.
    if (draglist_ask<long>(owner, "acceptsdrag", drag, view)) {
        boxDrop = true;
        return true;
    }
    boxDrop = false;
    return draglist_ask<long>(owner, "item_acceptsdrag", 0L, 0L, drag) != 0;
}

void PlaylistItem::itemDropped(const juce::DragAndDropTarget::SourceDetails &details, int insertIndex)
{
    t_object *drag = drag_of(details);
    if (!drag)
        return;
    const long onrow = index != -1;
    if (!boxDrop) {
        // Here onrow comes before the position, the reverse of dropfiles.
        if (draglist_ask<long>(owner, "item_dragdrop", onrow, onrow ? static_cast<long>(index)
                                                                    : static_cast<long>(insertIndex),
                               drag))
            list->regenerateTree();
        return;
    }
    // The tree fills the list from its top left corner, so a position in the tree is also one in
    // the list.
    const juce::Point<int> screen = list->localPointToGlobal(details.localPosition);
    jdrag_setglobalcoords(drag, screen.x, screen.y);
    // The owner gets the point relative to this item: a drop at y 72 on a row whose top is at 60
    // arrives as 12.
    const juce::Point<int> at = details.localPosition - getItemPosition(true).getPosition();
    draglist_ask<void>(owner, "dragdrop", drag, view, details.sourceComponent.get(), static_cast<double>(at.x),
                       static_cast<double>(at.y));
    boxDrop = false;
}

// Row components.

PlaylistItemComponent::PlaylistItemComponent(PlaylistItem *i, PlaylistComponent *l, t_object *o, t_object *v, int n)
    : item(i), list(l), owner(o), view(v), index(n)
{
}

void PlaylistItemComponent::paint(juce::Graphics &g)
{
    const double w = getWidth(), h = getHeight();
    t_jgraphics *jg = jgraphics_create_internal(g, juce::AffineTransform(), w, h);
    // The owner draws through the view's graphics context, so it is set only for the length of the
    // call and removed before it is destroyed.
    patcherview_set_jgraphics(view, jg);
    if (object_method_direct_getmethod(owner, gensym("paintitem"))) {
        jgraphics_save(jg);
        jgraphics_clip(jg, 0, 0, w, h);
        // The path is emptied before and after the owner paints, so neither side sees leftovers of
        // the other's path.
        jgraphics_new_path(jg);
        draglist_ask<void>(owner, "paintitem", view, static_cast<long>(index), static_cast<long>(index), w, h);
        jgraphics_new_path(jg);
        jgraphics_restore(jg);
    }
    patcherview_set_jgraphics(view, nullptr);
    jgraphics_destroy(jg);
    lastWidth = w;
}

// Passes the point in row coordinates along with the width from the last paint, which is 0 until
// the row has been painted once.
void PlaylistItemComponent::send(const char *message, const juce::MouseEvent &e)
{
    const juce::MouseEvent here = e.getEventRelativeTo(this);
    draglist_ask<void>(owner, message, static_cast<long>(index), static_cast<double>(here.position.x),
                       static_cast<double>(here.position.y), lastWidth,
                       zov_modifiers_from_juce_modifier_keys(here.mods.getRawFlags(), 0));
}

void PlaylistItemComponent::mouseDown(const juce::MouseEvent &e)
{
    const juce::MouseEvent here = e.getEventRelativeTo(this);
    // The leftmost 9 pixels act as the handle when the owner wants reordering. A press there sends
    // the owner no itemmousedown, and the flag lets getDragSourceDescription start a drag.
    item->reorder = draglist_ask<long>(owner, "display_reorder") != 0 && here.position.x < 9;
    if (item->reorder)
        return;
    if (here.mods.isPopupMenu()) {
        long count = 0;
        t_symbol **items = nullptr;
        draglist_ask<void>(owner, "getcontextualmenu", static_cast<long>(index), &count, &items);
        if (items && count > 0 && view) {
            t_jpopupmenu *menu = jpopupmenu_create();
            jpopupmenu_setstandardstyle(menu, 1, 0, 0);
            for (long i = 0; i < count; ++i)
                jpopupmenu_additem(menu, static_cast<int>(i + 1), items[i] ? items[i]->s_name : "", nullptr, 0,
                                   0, nullptr);
            const juce::Point<int> at = here.getScreenPosition();
            // Ids start at 1 so that a result of 0 or less means no choice; the third entry
            // returns 3 and is reported as 2.
            const int chosen = jpopupmenu_popup(menu, t_pt{static_cast<double>(at.x), static_cast<double>(at.y)}, 0);
            jpopupmenu_destroy(menu);
            if (chosen > 0)
                draglist_ask<void>(owner, "contextualmenuresult", static_cast<long>(index),
                                   static_cast<long>(chosen - 1));
        }
        // The block was allocated by the owner and is freed here even if no menu was shown.
        if (items)
            sysmem_freeptr(items);
        return;
    }
    send("itemmousedown", e);
}

void PlaylistItemComponent::mouseMove(const juce::MouseEvent &e)
{
    send("itemmousemove", e);
}

void PlaylistItemComponent::mouseEnter(const juce::MouseEvent &e)
{
    // The row covers part of the box, so the box is told of the enter too, in its own coordinates;
    // mouseExit mirrors this.
    if (auto *box = findParentComponentOfClass<BoxComponent>())
        box->mouseEnter(e.getEventRelativeTo(box));
    send("itemmouseenter", e);
}

void PlaylistItemComponent::mouseExit(const juce::MouseEvent &e)
{
    if (auto *box = findParentComponentOfClass<BoxComponent>())
        box->mouseExit(e.getEventRelativeTo(box));
    send("itemmouseexit", e);
}

void PlaylistItemComponent::mouseDrag(const juce::MouseEvent &e)
{
    send("itemdragged", e);
}

void PlaylistItemComponent::mouseUp(const juce::MouseEvent &e)
{
    send("itemmouseup", e);
}

void PlaylistItemComponent::mouseDoubleClick(const juce::MouseEvent &e)
{
    send("itemdoubleclicked", e);
}

juce::String PlaylistItemComponent::getTooltip()
{
    const char *text = nullptr;
    draglist_ask<void>(owner, "getitemhint", static_cast<long>(index), &text);
    return text ? juce::String::fromUTF8(text) : juce::String();
}

// The list.

PlaylistComponent::PlaylistComponent(t_object *v, t_draglist *d, t_object *o)
    : root(std::make_unique<PlaylistRootItem>(this, o, v)), view(v), draglist(d), owner(o)
{
    setWantsKeyboardFocus(false);
    // The tree must exist first, because regenerateTree does nothing without one.
    showTreeView();
    root->setOpen(true);
    regenerateTree();
}

PlaylistComponent::~PlaylistComponent()
{
    // The tree does not own its root item, so it is detached before either is destroyed.
    if (tree)
        tree->setRootItem(nullptr);
    // A newer view's list may have taken this one's place in the draglist, and its pointers must
    // then stay.
    if (draglist && draglist->list == this) {
        draglist->list = nullptr;
        draglist->root = nullptr;
    }
}

void PlaylistComponent::regenerateTree()
{
    if (!tree)
        return;
    // Deletes the old row items, so pointers to them, such as those from getSubItem, do not
    // survive a refresh.
    root->clearSubItems();
    const long count = draglist_ask<long>(owner, "getnumitems");
    for (long i = 0; i < count; ++i)
        root->addSubItem(new PlaylistItem(this, owner, view, static_cast<int>(i)));
    root->treeHasChanged();
}

void PlaylistComponent::showTreeView()
{
    if (tree) {
        tree->setVisible(true);
        return;
    }
    tree = std::make_unique<juce::TreeView>();
    addAndMakeVisible(tree.get());
    tree->setIndentSize(0);
    tree->setDefaultOpenness(true);
    // The root only groups the rows; hidden, it lets them appear as the top level.
    tree->setRootItemVisible(false);
    tree->setRootItem(root.get());
    tree->setMultiSelectEnabled(false);
    tree->setMutuallyExclusiveDragHighlighting(true);
    tree->setColour(juce::TreeView::backgroundColourId, juce::Colours::transparentBlack);
    // Black is the starting value handed to the colour lookup.
    t_jrgba indicator{0, 0, 0, 1};
    jcolor_getcolor(gensym("inspector_selectedrow"), &indicator, nullptr);
    tree->setColour(juce::TreeView::dragAndDropIndicatorColourId, juce_color_from_jrgba(&indicator));
    // The new tree has no bounds yet, and the list may already have its size.
    resized();
}

void PlaylistComponent::resized()
{
    if (tree)
        tree->setBounds(getLocalBounds());
}

void PlaylistComponent::paint(juce::Graphics &g)
{
    // The colours are read from the owner at each paint, so a changed attribute shows at the next
    // redraw.
    object_attr_getjrgba(owner, gensym("bgcolor"), &bgcolor);
    object_attr_getjrgba(owner, gensym("elementcolor"), &elementcolor);
    g.fillAll(juce_color_from_jrgba(&bgcolor));
    g.setColour(juce_color_from_jrgba(&elementcolor));
    const int bottom = g.getClipBounds().getBottom();
    for (int step = 0;; ++step) {
        const int y = static_cast<int>(step * itemHeight);
        // The height check also ends the loop: with a height of 0, y would stay 0 and never reach
        // the bottom. At 30 the lines fall at 0, 30, 60 and so on, continuing below the last row.
        if (y >= bottom || itemHeight <= 0)
            break;
        g.fillRect(0, y, getWidth(), 1);
    }
}
