/*
 * Opens the toolbar's edit menu on a popup click and turns the choice into messages to the patcher
 * that add or remove entries. The mouse listener finds the entry under the click and hands it to
 * showEditMenu, which sorts the definition's items into shown and hidden through getItemsToAdd,
 * builds the menu from them and waits for the choice. Additions and exclusions are kept by the
 * patcher, not by the toolbar, so after a choice the factory and the entries are thrown away and
 * made again. Saving copies the patcher's lists into the preferences, and resetting undoes them
 * one item at a time.
 */
#include "ui/toolbar/patcher_toolbar_editing.h"

#include "app/interface/jmenu_records.h"
#include "app/interface/jtoolbar.h"
#include "app/prefs/simple_prefs.h"
#include "core/object/interfaces/jpatcher_interface.h"
#include "ui/toolbar/patcher_toolbar_component.h"
#include "ui/toolbar/patcher_toolbar_item_component.h"
#include "ui/toolbar/patcher_toolbar_item_factory.h"
#include "ui/toolbar/toolbar_control_component.h"
#include "ui/window/patcher_frame_component.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/jpatcher_api.h"
#include "zov/jpopupmenu.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Hidden entries take the menu ids from 1 upwards, so the fixed commands sit far above them.
constexpr int k_remove = 5000, k_save = 10000, k_reset = 10001;

// A null item or one without a name compares as an empty string and so does not count as special.
bool is_special(const t_jtoolbaritem *item)
{
    const char *name = item && item->name ? item->name->s_name : "";
    return !std::strcmp(name, "*") || !std::strcmp(name, "-") || !std::strcmp(name, "--") ||
           !std::strcmp(name, ":");
}

// Never returns null, so callers read s_name without a test; an item without a label gives the
// empty symbol.
t_symbol *label_of(t_jtoolbaritem *item)
{
    t_symbol *label = nullptr;
    jtoolbaritem_getlabel(item, &label);
    return label ? label : _sym_emptytext;
}

// The symbols of one of the patcher's toolbar lists ("toolbaradditions" or "toolbarexclusions").
std::vector<t_symbol *> patcher_list(t_object *patcher, const char *key)
{
    std::vector<t_symbol *> out;
    t_dictionary *d = patcher ? dictionary_new() : nullptr;
    if (!d)
        return out;
    // The patcher writes its lists into a scratch dictionary, from which one is read. An absent
    // key leaves the result empty, and the atoms are read before the dictionary holding them is
    // freed.
    interface_jpatcher_toolbarmods_appendtodictionary(patcher, d);
    long n = 0;
    t_atom *atoms = nullptr;
    if (dictionary_getatoms(d, gensym(key), &n, &atoms) == ERR_NONE)
        for (long i = 0; i < n; ++i)
            out.push_back(atom_getsym(atoms + i));
    object_free(d);
    return out;
}

// Compares symbol pointers, which is enough because equal names share one symbol.
bool listed(const std::vector<t_symbol *> &list, t_symbol *s)
{
    return std::find(list.begin(), list.end(), s) != list.end();
}

}

// Measures the text first, then formats it whole, then cuts it. The translated text itself serves
// as the printf format, so a translation must keep the single %s. With the default limit of 255,
// "Add %s" and a label of 300 bytes need 305 bytes with the terminator; the cut buffer gets 256,
// leaving 255 for text.
std::string toolbar_format_label(const char *format, const char *label, size_t limit)
{
    const char *translated = str_tr(format ? format : "");
    const int n = std::snprintf(nullptr, 0, translated, label ? label : "");
    // A negative count means that formatting failed; as a size it would turn into a huge
    // allocation.
    if (n < 0)
        return {};
    std::vector<char> whole(static_cast<size_t>(n) + 1);
    std::snprintf(whole.data(), whole.size(), translated, label ? label : "");
    std::vector<char> cut(std::min(whole.size(), limit + 1));
    jmenu_cuttext(whole.data(), cut.data(), cut.size() - 1);
    return cut.data();
}

void PatcherToolbarEditorMouseListener::mouseDown(const juce::MouseEvent &e)
{
    // The popup gesture: the right button, or control, which is Super here.
    if (!e.mods.isRightButtonDown() && !e.mods.testFlags(juce::ModifierKeys::superModifier))
        return;
    // The click may land on an entry, on the control component inside one, or on the bare toolbar.
    // In the last case entry stays null and the menu has no line for removing.
    PatcherToolbarItemComponent *entry = dynamic_cast<PatcherToolbarItemComponent *>(e.eventComponent);
    if (!entry)
        if (auto *control = dynamic_cast<ToolbarControlComponent *>(e.eventComponent))
            entry = control->getItem();
    toolbar.showEditMenu(e.getScreenPosition(), entry);
}

bool PatcherToolbarComponent::itemEligible(t_jtoolbaritem *item, t_object *view, long pass)
{
    // The same command flag keeps an entry from being offered here and from being removed in
    // showEditMenu.
    if (!item || is_special(item) || (item->command && (item->command->flags & 0x10000)))
        return false;
    // The view decides, and any non-null answer counts as yes. Without a view nothing is eligible.
    return view && object_method(view, gensym("toolbarcommandvisible"), item->name,
                                 reinterpret_cast<void *>(static_cast<t_ptr_int>(pass))) != nullptr;
}

PatcherToolbarComponent::ItemLists PatcherToolbarComponent::getItemsToAdd() const
{
    ItemLists lists;
    t_object *view = activeView();
    t_symbol *id = factory ? factory->getToolbarId() : nullptr;
    t_jtoolbar *bar = id ? jtoolbar_lookup(id) : nullptr;
    if (!bar || !bar->items)
        return lists;
    for (t_jtoolbaritem *item : *bar->items)
        if (itemEligible(item, view, 0))
            lists.eligible.push_back(item);
    // Splits the eligible items in two, in the order of the definition: each lands in either shown
    // or hidden.
    for (t_jtoolbaritem *item : lists.eligible)
        (itemEligible(item, view, 1) ? lists.shown : lists.hidden).push_back(item);
    return lists;
}

void PatcherToolbarComponent::resetToDefault()
{
    t_object *view = activeView();
    t_object *patcher = view ? patcherview_get_patcher(view) : nullptr;
    if (!patcher)
        return;
    // All three lists are taken before the first message goes out, because the messages change
    // what the patcher would answer.
    const auto lists = getItemsToAdd();
    const auto additions = patcher_list(patcher, "toolbaradditions");
    const auto exclusions = patcher_list(patcher, "toolbarexclusions");
    // Excluding an added item takes it out of the additions; including an
    // excluded one out of the exclusions.
    for (t_jtoolbaritem *item : lists.shown)
        if (listed(additions, item->name))
            object_method(patcher, gensym("excludetoolbaritem"), item->name);
    // Goes through the eligible items and not just the shown ones, since an excluded item need not
    // be showing.
    for (t_jtoolbaritem *item : lists.eligible)
        if (listed(exclusions, item->name))
            object_method(patcher, gensym("includetoolbaritem"), item->name);
}

void PatcherToolbarComponent::showEditMenu(juce::Point<int> screen, PatcherToolbarItemComponent *entry)
{
    t_object *view = activeView();
    t_object *patcher = view ? patcherview_get_patcher(view) : nullptr;
    // Patchers owned by other objects keep their toolbars as they are.
    if (view && object_attr_getobj(view, gensym("owner")))
        return;
    t_jtoolbaritem *removable = nullptr;
    if (entry && entry->getItem()) {
        // Keeps the item and not the component: the choice is acted on after the popup has run,
        // and entry is not touched again by then.
        t_jtoolbaritem *item = entry->getItem();
        const bool permanent = jcommandgroup_contains(gensym("permanent"), item->name);
        const bool fixed = item->command && (item->command->flags & 0x10000);
        if (!permanent && !fixed)
            removable = item;
    }
    // With nothing to add, remove or reset there is no menu at all.
    const auto lists = getItemsToAdd();
    if (lists.hidden.empty() && lists.shown.empty() && !removable)
        return;

    t_jpopupmenu *menu = jpopupmenu_create();
    jpopupmenu_setstandardstyle(menu, 1, 0, 11);
    t_symbol *removeLabel = removable ? label_of(removable) : _sym_emptytext;
    if (removable && removeLabel->s_name[0]) {
        jpopupmenu_additem(menu, k_remove, toolbar_format_label("Remove %s from Toolbar", removeLabel->s_name).c_str(),
                           nullptr, 0, 0, nullptr);
        jpopupmenu_addseparator(menu);
    }
    // Ids are the index plus one because a result below 1 means that nothing was chosen: id 3
    // stands for hidden[2].
    for (size_t i = 0; i < lists.hidden.size(); ++i)
        jpopupmenu_additem(menu, static_cast<int>(i) + 1,
                           toolbar_format_label("Add %s", label_of(lists.hidden[i])->s_name).c_str(), nullptr, 0, 0,
                           nullptr);
    if (!lists.hidden.empty())
        jpopupmenu_addseparator(menu);
    else if (removable && !removeLabel->s_name[0])
        jpopupmenu_addseparator(menu);
    jpopupmenu_additem(menu, k_save, str_tr("Save Toolbar as Default"), nullptr, 0, 0, nullptr);
    if (!lists.shown.empty() || !patcher_list(patcher, "toolbarexclusions").empty())
        jpopupmenu_additem(menu, k_reset, str_tr("Reset Toolbar to Factory Default"), nullptr, 0, 0, nullptr);

    // The menu is placed against the toolbar's inner edge and follows the pointer only along the
    // toolbar. For the bottom toolbar that means the pointer's x with the toolbar's top as y.
    const auto b = getScreenBounds();
    const double px = screen.x, py = screen.y;
    int chosen = 0;
    switch (position) {
    case bottom: chosen = jpopupmenu_popup_aboverect(menu, {px, static_cast<double>(b.getY()), 1, 1}, 0); break;
    case top: chosen = jpopupmenu_popup_belowrect(menu, {px, static_cast<double>(b.getBottom()), 1, 1}, 0); break;
    case left: chosen = jpopupmenu_popup_belowrect(menu, {static_cast<double>(b.getRight()), py, 50, 1}, 0); break;
    case right: chosen = jpopupmenu_popup_leftofpt(menu, {static_cast<double>(b.getX() - 2), py}, 0, 0); break;
    }
    jpopupmenu_destroy(menu);
    if (chosen < 1)
        return;

    // The lists were copied out of the toolbar before the popup, so an id still refers to the item
    // whose label was shown, even with the menu destroyed.
    if (chosen == k_remove && removable && patcher) {
        object_method(patcher, gensym("excludetoolbaritem"), removable->name);
    } else if (chosen >= 1 && static_cast<size_t>(chosen) <= lists.hidden.size() && patcher) {
        object_method(patcher, gensym("includetoolbaritem"), lists.hidden[chosen - 1]->name);
    } else if (chosen == k_save && patcher) {
        t_dictionary *mods = dictionary_new();
        interface_jpatcher_toolbarmods_appendtodictionary(patcher, mods);
        // Defaults are kept per class namespace. An empty namespace or the box one uses the plain
        // key; one called "abc" would use "default_toolbarmods_abc".
        t_symbol *space = object_attr_getsym(patcher, gensym("classnamespace"));
        std::string key = "default_toolbarmods";
        if (space && space->s_name[0] && space != _sym_box)
            key = key + "_" + space->s_name;
        // Once appended, the dictionary is left to the preferences; only when there are none is it
        // freed here.
        if (t_dictionary *prefs = simpleprefs_dictionary())
            dictionary_appenddictionary(prefs, gensym(key.c_str()), &mods->d_obj);
        else
            object_free(mods);
    } else if (chosen == k_reset) {
        resetToDefault();
    }
    // Remade with the new lists.
    deleteItemFactory();
    // The factory has to be gone by now, because init does nothing while there is one. The id is
    // read from the view again, with the empty symbol when it has none, and resized lays out the
    // new entries.
    t_symbol *id = view ? object_attr_getsym(view, gensym("toolbarid")) : nullptr;
    setToolbarId(id ? id : _sym_emptytext);
    init();
    resized();
}
