/*
 * Reads a toolbar definition once, on construction, into a list of item pointers, and from then on
 * an entry's id is its place in that list plus one. The toolkit asks for the ids, then has each
 * entry built from its id, and the state refresh walks the built entries back to their items
 * through the same ids. The list must therefore keep its order and its null slots for as long as
 * entries exist.
 */
#include "ui/toolbar/patcher_toolbar_item_factory.h"

#include "ui/toolbar/patcher_toolbar_component.h"
#include "ui/toolbar/patcher_toolbar_item_component.h"
#include "ui/window/patcher_frame_component.h"
#include "zov/symbol.h"

#include <cmath>
#include <cstring>

namespace {

// The toolkit id of a special entry, 0 for an ordinary one.
int special_id(const t_jtoolbaritem *item)
{
    // A null or nameless item compares as the empty string and so counts as ordinary; 0 is free to
    // mean that because the special ids are all negative.
    const char *name = item && item->name ? item->name->s_name : "";
    if (!std::strcmp(name, "-"))
        return juce::ToolbarItemFactory::separatorBarId;
    if (!std::strcmp(name, " "))
        return juce::ToolbarItemFactory::spacerId;
    if (!std::strcmp(name, "--"))
        return juce::ToolbarItemFactory::flexibleSpacerId;
    if (!std::strcmp(name, ":"))
        return PatcherToolbarItemFactory::narrowSpacerId;
    return 0;
}

}

PatcherToolbarItemFactory::PatcherToolbarItemFactory(PatcherToolbarComponent &toolbar, t_symbol *id, int position)
    : toolbar(toolbar), position(position)
{
    // A group is looked up first, so it wins over a plain toolbar of the same id. Without a group,
    // edges other than 0 keep a null toolbarId and an empty list.
    if (t_jtoolbargroup *group = id ? jtoolbargroup_lookup(id) : nullptr) {
        // The order must match the edge numbers, as position indexes this array unchecked.
        t_symbol *const members[] = {group->toolbar, group->toptoolbar, group->lefttoolbar, group->righttoolbar};
        toolbarId = members[position];
    } else if (position == 0) {
        toolbarId = id;
    }
    if (t_jtoolbar *bar = toolbarId ? jtoolbar_lookup(toolbarId) : nullptr)
        jtoolbar_funall(bar, appendToolbarItem, this);
}

void PatcherToolbarItemFactory::appendToolbarItem(t_jtoolbaritem *item, void *factory)
{
    static_cast<PatcherToolbarItemFactory *>(factory)->items.push_back(item);
}

void PatcherToolbarItemFactory::getAllToolbarItemIds(juce::Array<int> &ids)
{
    bool seen[4] = {};
    const int specials[] = {separatorBarId, spacerId, flexibleSpacerId, narrowSpacerId};
    for (size_t i = 0; i < items.size(); ++i) {
        const int special = special_id(items[i]);
        if (!special) {
            ids.add(static_cast<int>(i) + 1);
            continue;
        }
        // Specials are only noted here and added once after the loop: A, "-", B, "-" gives 1, 3,
        // separatorBarId.
        for (int k = 0; k < 4; ++k)
            if (specials[k] == special)
                seen[k] = true;
    }
    for (int k = 0; k < 4; ++k)
        if (seen[k])
            ids.add(specials[k]);
}

void PatcherToolbarItemFactory::getDefaultItemSet(juce::Array<int> &ids)
{
    for (size_t i = 0; i < items.size(); ++i) {
        const int special = special_id(items[i]);
        // Repeats stay in place here: A, "-", B, "-" gives 1, separatorBarId, 3, separatorBarId.
        ids.add(special ? special : static_cast<int>(i) + 1);
    }
}

juce::ToolbarItemComponent *PatcherToolbarItemFactory::createItem(int itemId)
{
    // The toolkit builds its own bar and spaces, so the narrow spacer is the only id below 1 made
    // here.
    if (itemId < 1)
        return itemId == narrowSpacerId ? new Spacer : nullptr;
    if (static_cast<size_t>(itemId) > items.size() || !items[itemId - 1])
        return nullptr;
    return new PatcherToolbarItemComponent(&toolbar, itemId, items[itemId - 1]);
}

bool PatcherToolbarItemFactory::Spacer::getToolbarItemSizes(int thickness, bool, int &preferred, int &minimum,
                                                           int &maximum)
{
    // Halves go to the even neighbour: 8 for the 34 of a toolbar.
    const int size = static_cast<int>(std::nearbyint(thickness * 0.25));
    preferred = maximum = size;
    minimum = std::min(size, 4);
    if (getEditingMode() == editableOnPalette)
        preferred = maximum = thickness / 2;
    return true;
}

void PatcherToolbarItemFactory::updateToolbar()
{
    const auto *frame = toolbar.getFrame();
    t_object *view = frame ? frame->getActivePatcherview() : nullptr;
    const bool active = toolbar.isWindowActive();
    // Read once: a toolbar that loses entries meanwhile answers null for them.
    const int count = toolbar.getNumItems();
    for (int i = 0; i < count; ++i) {
        auto *component = toolbar.getItemComponent(i);
        const int id = component ? component->getItemId() : 0;
        // Skips spacers and vanished entries, whose id is below 1, before the id is used as an
        // index.
        if (id < 1 || static_cast<size_t>(id) > items.size() || !items[id - 1])
            continue;
        t_jtoolbaritem *item = items[id - 1];
        long ticked = 0, enabled = 1;
        jtoolbaritem_getstatus(item, view, &ticked, &enabled);
        component->setEnabled(active && enabled);
        // Entries of our ids are made by createItem alone (the toolkit's own
        // spacers have ids below 1): no run-time type check on this path.
        auto *entry = static_cast<PatcherToolbarItemComponent *>(component);
        entry->setToggleState(ticked != 0, juce::dontSendNotification);
        // Only a showing caption has text to refresh; most entries show none.
        if (entry->caption)
            entry->updateCaption(item, view);
        // The view paints over these icons, and its drawing can change while the entry's own state
        // does not, so they repaint on every refresh.
        if (entry->getCommand() && (entry->getCommand()->flags & 0x4000))
            entry->repaint();
    }
}
