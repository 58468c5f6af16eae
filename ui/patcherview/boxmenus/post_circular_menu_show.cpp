// The circle menu of a box: items from the "modifymenu" definitions (plain
// commands and the items the view enumerates for the box), shown centred
// on the button, and the chosen item sent back as its command's message.
#include "ui/patcherview/boxmenus/post_circular_menu.h"

#include "app/interface/jmenu_records.h"
#include "app/ui/theme_colour.h"
#include "core/object/messages/dispatch.h"
#include "ui/menu/jpopupmenu_records.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"
#include "zov/jgraphics.h"
#include "zov/jbox.h"
#include "zov/jmenu.h"
#include "zov/jpopupmenu.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/sysmem.h"

#include <map>
#include <vector>

namespace {

// Turns a menu definition into a popup for one box, shows it, and sends the chosen item's message
// to the view or to the object bound to "zov". An item id carries the command's number in its
// upper half and the entry's index in the lower 16 bits; makePopup and showInletMenu pack it, and
// popupAction takes it apart to find the command again. A Showing holds the state of one opening,
// and its destructor frees the popup and the enumeration data after the message went. While the
// circle menu is open, itemCallback reports hovered enumerated entries to the view.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// Marks the ids of enumerated entries. Shifted down by 16 it becomes 0x4000, which popupAction
// masks off, so command numbers have to stay below 0x4000.
constexpr long k_enumerated = 0x40000000;
// The id the toolkit gives the items it adds itself; never tracked.
constexpr long k_toolkit_item = 0x4734A34F;

// What an enumeration hands back; the menu frees the arrays unless kept.
struct Enumeration {
    long count = 0;
    t_symbol **items = nullptr;
    void **images = nullptr;
    t_symbol **shortcuts = nullptr;
    // Goes along with the chosen message, so it outlives the arrays and is freed by Showing,
    // whatever keep says.
    void *data = nullptr;
    long keep = 0;
};

Enumeration enumerate(t_object *view, t_jcommand *k, t_object *box)
{
    Enumeration e;
    // The view answers through the pointers; what it doesn't write stays zero or null and reads as
    // an empty enumeration.
    object_method(view, k->enummsg, k->enummsg, box, &e.count, &e.items, &e.images, &e.shortcuts, &e.data, &e.keep);
    return e;
}

// Commands read from the definition carry the empty symbol when they enumerate nothing.
bool enumerates(const t_jcommand *k)
{
    return k->enummsg && *k->enummsg->s_name;
}

// Unless kept, the images are the menu's to destroy once their items hold them.
void release(Enumeration &e)
{
    if (e.keep)
        return;
    for (long i = 0; e.images && i < e.count; ++i)
        if (e.images[i])
            jgraphics_surface_destroy(static_cast<t_jsurface *>(e.images[i]));
    sysmem_freeptr(e.items);
    sysmem_freeptr(e.images);
    sysmem_freeptr(e.shortcuts);
}

t_symbol *data_title(const Enumeration &e, long i)
{
    // Read as an array of symbols parallel to the items, so it needs an entry at each index where
    // a submenu opens.
    auto *titles = static_cast<t_symbol **>(e.data);
    return titles && titles[i] ? titles[i] : S("");
}

// Enumerated entry i as an item: "(" disabled, "!" checked, with its image
// and shortcut when the enumeration gave them.
void add_enumerated(t_jpopupmenu *popup, int id, const Enumeration &e, long i, t_symbol *item)
{
    const char *text = item->s_name;
    const bool disabled = *text == '(', checked = *text == '!';
    auto *image = e.images ? static_cast<t_jsurface *>(e.images[i]) : nullptr;
    t_symbol *shortcut = e.shortcuts ? e.shortcuts[i] : nullptr;
    // Only the first character counts as a mark and is cut off: "(Cut" shows a disabled "Cut",
    // "!Grid" a checked "Grid".
    jpopupmenu_additemwithshortcut(popup, id, disabled || checked ? text + 1 : text, nullptr, checked, disabled,
                                   image, nullptr, shortcut ? shortcut->s_name : nullptr);
}

juce::Colour theme(t_symbol *name)
{
    juce::Colour c(0xff808080);
    jcolor_getjucecolor(name, c);
    return c;
}

void set_header_colour(t_jpopupmenu *popup, t_symbol *name)
{
    const juce::Colour c = theme(name);
    jpopupmenu_setheadercolor(popup, t_jrgba{c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha()});
}

t_symbol *header_name(t_jcommand *k)
{
    std::string name = std::string(k->message ? k->message->s_name : "") + "_header";
    return gensym(name.c_str());
}

// The class name shown on top: the box's or its object's menu class name.
t_symbol *menu_classname(t_object *box)
{
    // Each later source is asked only while the name is still null: the box, then its object, then
    // the object's class name.
    t_symbol *name = nullptr;
    if (zgetfn(box, S("getmenuclassname")))
        object_method(box, S("getmenuclassname"), &name);
    t_object *o = jbox_get_object(box);
    if (!name && o && zgetfn(o, S("getmenuclassname")))
        object_method(o, S("getmenuclassname"), &name);
    if (!name && o)
        name = object_boxclassname(o, 1);
    return name ? name : S("");
}

bool item_text(int id, const juce::PopupMenu &menu, bool insideOnly, juce::String &out)
{
    // Searches depth first and leaves out untouched when nothing matches. insideOnly skips plain
    // items of the outermost menu only, as the recursion passes false.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
        const juce::PopupMenu::Item &item = it.getItem();
        if (item.subMenu) {
            if (item_text(id, *item.subMenu, false, out))
                return true;
        } else if (!insideOnly && item.itemID == id) {
            out = item.text;
            return true;
        }
    }
    return false;
}

}

// Lives on the stack of show or showInletMenu for one opening.
struct PostCircularMenu::Showing {
    t_object *box = nullptr, *view = nullptr;
    t_jmenu *menu = nullptr;
    t_jpopupmenu *popup = nullptr;
    // Keyed by the command's message, so one pointer is kept for each message and a later
    // enumeration with the same message replaces and frees the earlier one.
    std::map<t_symbol *, void *> data; // freed after the chosen message went
    // Filled by makePopup and read by itemCallback to get from a hovered id to its command.
    std::map<long, t_jcommand *> commands;
    t_jcommand *trackedCommand = nullptr;
    // Zero while no hover is reported to the view.
    long trackedItem = 0;
    // The view's "menu" entry before this menu took it.
    bool savedMenu = false, hadMenuEntry = false;
    t_object *savedMenuEntry = nullptr;
    ~Showing()
    {
        if (popup)
            jpopupmenu_destroy(popup);
        for (auto &d : data)
            sysmem_freeptr(d.second);
        // Set only by takeMenuEntry. The inlet menu doesn't call that, so the view's entry is left
        // alone there.
        if (!savedMenu)
            return;
        if (hadMenuEntry)
            object_obex_storeflags(view, S("menu"), savedMenuEntry, CONTAINER_FLAG_REF);
        else
            object_obex_chuck(view, S("menu"));
    }
    void takeMenuEntry()
    {
        // The old entry has to be read before the box is stored over it, or the destructor
        // couldn't put it back.
        hadMenuEntry = object_obex_lookup(view, S("menu"), &savedMenuEntry) == ERR_NONE;
        savedMenu = true;
        object_obex_storeflags(view, S("menu"), box, CONTAINER_FLAG_REF);
    }
    t_symbol *trackedMessage() const
    {
        return trackedCommand && trackedCommand->message ? trackedCommand->message : S("");
    }
    void endTracking()
    {
        // Lets callers end tracking at any time: the view hears of the end once for a tracked item
        // and not at all without one.
        if (!trackedItem)
            return;
        // The item's details are left empty.
        track(trackedMessage(), nullptr, nullptr, nullptr, nullptr, nullptr);
        trackedItem = 0;
        trackedCommand = nullptr;
    }
    // "enumitemtrack" to the view, when it has it.
    template <typename... More> void track(t_symbol *message, More... more)
    {
        if (zgetfn(view, S("enumitemtrack")))
            object_method(view, S("enumitemtrack"), message, box, more...);
    }
};

void PostCircularMenu::itemCallback(void *data, const char *text, long id, long enabled, long ticked, long separator)
{
    auto *s = static_cast<Showing *>(data);
    // Text together with a usable id means an item is under the pointer; separators, blanks and
    // toolkit items end the tracking instead.
    if (text && *text && id != 0 && id != k_toolkit_item && !separator) {
        if (!(id & k_enumerated))
            return;
        auto found = s->commands.find(id);
        // Entries the view adds itself under flag 0x20 aren't in the map, so they are reported
        // with an empty message.
        s->trackedCommand = found == s->commands.end() ? nullptr : found->second;
        s->trackedItem = id;
        // The low 16 bits are the entry's index, the same number popupAction sends when the item
        // is chosen.
        s->track(s->trackedMessage(), const_cast<char *>(text), reinterpret_cast<void *>(id & 0xffff),
                 reinterpret_cast<void *>(enabled), reinterpret_cast<void *>(ticked), nullptr);
        return;
    }
    s->endTracking();
}

void PostCircularMenu::makePopup(Showing &s)
{
    if (!s.menu || !s.menu->items)
        return;
    // The callback keeps the address of the caller's Showing, so show must clear it before that
    // goes out of scope.
    jpopupmenu_setitemcallback(itemCallback, &s);
    t_jpopupmenu *popup = jpopupmenu_create();
    jpopupmenu_setstandardstyle(popup, 1, 0, 0);
    set_header_colour(popup, S("patcher_circle_fill"));
    jpopupmenu_addheader(popup, menu_classname(s.box)->s_name);
    // The enablers below are given only the view, so the box has to be known to it before the loop
    // starts.
    object_attr_setobj(s.view, S("targetbox"), s.box);
    s.takeMenuEntry();
    // Separators don't set this, so a definition that yields nothing but separators opens no
    // popup.
    bool added = false;
    long next = 100;
    long number = 0;
    for (t_jmenuitem *item : *s.menu->items) {
        ++number;
        if (item->kind == JMENUITEM_SEPARATOR) {
            jpopupmenu_addseparator(popup);
            continue;
        }
        t_jcommand *k = item->command;
        if (!k) {
            cpost("item without a command index %ld\n", number - 1);
            continue;
        }
        if (!enumerates(k)) {
            // A plain command has no index: number 5 gives 0x50000, and the lower half stays 0.
            const long id = item->cmdid << 16;
            if (k->flags & 2) {
                jpopupmenu_addheader(popup, k->label ? k->label->s_name : "");
            } else {
                // The enabler may name the item anew through the view's "getname".
                object_obex_storesym(s.view, S("getname"), S(""));
                // Clearing "getname" first keeps a name set for the previous item from showing
                // here. If the enabler sets none, the command's label is used.
                const long enabled = jcommand_getenable(k, s.view);
                short check = 0;
                jmenuitem_getcheck(item, &check);
                t_symbol *name = nullptr;
                object_obex_lookupsym(s.view, S("getname"), &name);
                const char *text = name && *name->s_name ? name->s_name : k->label ? k->label->s_name : "";
                jpopupmenu_additem(popup, static_cast<int>(id), text, nullptr, check, enabled == 0, nullptr);
                s.commands[id] = k;
            }
            added = true;
            continue;
        }
        // popupAction finds the command by this number, so an enumerating item can't stay at 0.
        // The number is written into the definition's item and kept for later openings.
        if (!item->cmdid)
            item->cmdid = next++;
        // With flag 0x20 the view adds its entries to the popup itself. It gets the base id, mark
        // included, and has to put its indexes into the lower 16 bits.
        if (k->flags & 0x20) {
            object_method(s.view, k->enummsg, s.box, reinterpret_cast<void *>((item->cmdid << 16) | k_enumerated),
                          popup);
            added = true;
            continue;
        }
        Enumeration e = enumerate(s.view, k, s.box);
        // Flag 8 gathers the entries in a submenu of their own under the command's label;
        // otherwise they go straight into the popup.
        t_jpopupmenu *target = (k->flags & 8) ? jpopupmenu_create() : popup;
        // Holds, for each submenu being filled, the menu around it and that menu's title. A push
        // saves the current pair and a pop restores it, so submenus can nest.
        std::vector<std::pair<t_jpopupmenu *, t_symbol *>> stack;
        t_symbol *title = nullptr;
        bool any = false;
        for (long i = 0; i < e.count && e.items; ++i) {
            t_symbol *sym = e.items[i] ? e.items[i] : S("");
            if (sym == S("-")) {
                jpopupmenu_addseparator(target);
            } else if (sym == S("##pushsubmenu##")) {
                stack.emplace_back(target, title);
                title = data_title(e, i);
                target = jpopupmenu_create();
                jpopupmenu_addheader(target, title->s_name);
                set_header_colour(target, header_name(k));
            } else if (sym == S("##popsubmenu##")) {
                // A pop without a push is ignored; there is no outer menu to return to.
                if (stack.empty())
                    continue;
                auto [parent, outer] = stack.back();
                stack.pop_back();
                // A header alone is no item.
                if (target->getNumItems() > 1)
                    jpopupmenu_addsubmenu_owned(parent, title->s_name, target, 0);
                else
                    jpopupmenu_destroy(target);
                target = parent;
                title = outer;
            } else {
                // Number 100 and index 3 give 0x40640003. The index counts separators and submenu
                // markers too, so it points into the view's own list: in "A", "-", "B" the last
                // entry has index 2. It must fit 16 bits, or it would run into the command number.
                const long id = (item->cmdid << 16) | i | k_enumerated;
                add_enumerated(target, static_cast<int>(id), e, i, sym);
                s.commands[id] = k;
                any = true;
            }
        }
        // Submenus left open close here.
        while (!stack.empty()) {
            // A submenu without its pop isn't attached to its parent. Afterwards target is again
            // the menu the enumeration began with, which the flag 8 step needs.
            jpopupmenu_destroy(target);
            target = stack.back().first;
            stack.pop_back();
        }
        if (k->flags & 8) {
            if (any)
                jpopupmenu_addsubmenu_owned(popup, k->label ? k->label->s_name : "", target, 0);
            else
                jpopupmenu_destroy(target);
        }
        added = added || any;
        release(e);
        if (e.data) {
            // A message seen for the first time has a null pointer here.
            sysmem_freeptr(s.data[k->message]);
            s.data[k->message] = e.data;
        }
    }
    // A null popup in Showing tells show that there is nothing to open.
    if (added)
        s.popup = popup;
    else
        jpopupmenu_destroy(popup);
}

void PostCircularMenu::popupAction(Showing &s, int result, bool searchSubmenus)
{
    // Undoes the packing: 0x40640003 shifted is 0x4064, and without the mark 0x64, number 100.
    // Plain ids lack the mark and pass unchanged.
    const long n = (static_cast<long>(result) >> 16) & ~0x4000L;
    t_jcommand *k = nullptr;
    for (t_jmenuitem *item : *s.menu->items)
        if (item->cmdid == n && item->command) {
            k = item->command;
            break;
        }
    if (!k) {
        cpost("no menu item found %ld %ld\n", n, static_cast<long>(result & 0xffff));
        return;
    }
    juce::String text;
    // Entries of a flag 8 command sit in a submenu, so items at the top level are passed over when
    // looking for the text.
    if (searchSubmenus && (k->flags & 8))
        item_text(result, *s.popup, true, text);
    else
        item_text(result, *s.popup, false, text);
    // The message carries the entry's index, its shown text, the box and the enumeration's data,
    // or null when there was none.
    t_atom av[4];
    atom_setlong(av, result & 0xffff);
    atom_setsym(av + 1, gensym(text.toRawUTF8()));
    atom_setobj(av + 2, s.box);
    auto found = s.data.find(k->message);
    atom_setobj(av + 3, found == s.data.end() ? nullptr : found->second);
    t_object *receiver = s.view;
    // Commands aimed at "zov" go to the object bound to that symbol; with none bound, nothing is
    // sent.
    if (k->target == S("zov"))
        receiver = static_cast<t_object *>(S("zov")->s_thing);
    t_atom rv;
    if (receiver)
        object_method_typed(receiver, k->message, 4, av, &rv);
}

int PostCircularMenu::show(t_object *box, t_object *view, juce::Point<double> position,
                           int (*chooser)(t_jpopupmenu *, juce::Point<double>))
{
    if (!box || !view)
        return 0;
    const bool locked = object_attr_getlong(view, S("locked")) != 0;
    // An unlocked view first ends its text editing and makes this box the whole selection, so
    // commands working on the selection act on it. A locked view keeps both as they are and uses
    // its own definition.
    if (!locked) {
        object_method(view, S("endeditbox"));
        t_atom a;
        atom_setobj(&a, box);
        object_attr_setvalueof(view, S("selectedboxes"), 1, &a);
    }
    Showing s;
    s.box = box;
    s.view = view;
    s.menu = jmenu_lookup(S(locked ? "modifymenu_locked" : "modifymenu"));
    makePopup(s);
    if (!s.popup) {
        // makePopup may have set the callback before it found nothing to show, and it points at
        // the local Showing.
        jpopupmenu_setitemcallback(nullptr, nullptr);
        return 0;
    }
    const int chosen = chooser ? chooser(s.popup, position)
                               : jpopupmenu_popup_centered(s.popup, t_pt{position.x, position.y}, 0);
    jpopupmenu_setitemcallback(nullptr, nullptr);
    // Comes after the callback is cleared, so no late hover can start tracking again, and before
    // the message, so the view hears the end of the hover first.
    s.endTracking();
    if (chosen)
        popupAction(s, chosen, true);
    return chosen;
}

int PostCircularMenu::showInletMenu(t_object *box, t_object *view, int, int,
                                    int (*chooser)(t_jpopupmenu *, juce::Point<double>))
{
    if (!box || !view)
        return 0;
    auto *patcher = static_cast<t_object *>(object_method(view, S("getpatcher")));
    t_symbol *name = nullptr;
    if (patcher && zgetfn(patcher, S("inletmenuname")))
        name = static_cast<t_symbol *>(object_method(patcher, S("inletmenuname")));
    Showing s;
    s.box = box;
    s.view = view;
    s.menu = jmenu_lookup(name ? name : S("boxinletmenu"));
    if (!s.menu || !s.menu->items)
        return 0;
    t_jpopupmenu *popup = jpopupmenu_create();
    jpopupmenu_setstandardstyle(popup, 1, 0, 0);
    long n = 500;
    for (t_jmenuitem *item : *s.menu->items) {
        // Skipped items count as well, so the number is 500 plus the item's place in the
        // definition: the third has 502. popupAction relies on finding it in the item's cmdid.
        const long number = n++;
        t_jcommand *k = item->command;
        // Only enumerating commands appear in the inlet menu; separators and plain commands are
        // left out.
        if (!k || !enumerates(k))
            continue;
        Enumeration e = enumerate(view, k, box);
        set_header_colour(popup, header_name(k));
        jpopupmenu_addheader(popup, k->label ? k->label->s_name : "");
        for (long i = 0; i < e.count && e.items; ++i) {
            t_symbol *sym = e.items[i] ? e.items[i] : S("");
            if (sym == S("-"))
                jpopupmenu_addseparator(popup);
            else
                add_enumerated(popup, static_cast<int>((number << 16) | i | k_enumerated), e, i, sym);
        }
        // Shared definition items carry the inlet menu's numbers from now on.
        item->cmdid = number;
        release(e);
        if (e.data) {
            sysmem_freeptr(s.data[k->message]);
            s.data[k->message] = e.data;
        }
    }
    // From here Showing owns the popup and destroys it on return, after the message was sent.
    s.popup = popup;
    const int chosen = chooser ? chooser(popup, {}) : jpopupmenu_popup_abovebox(popup, box, view, 0, 0);
    if (chosen)
        popupAction(s, chosen, false);
    return chosen;
}
