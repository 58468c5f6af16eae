/*
 * Keeps t_jmenu objects and their item lists in step with native menus, and ties items to commands
 * through numeric ids. A menu is allocated with its native twin, usually entered in a table by
 * symbol, then filled by appending items that each add a native entry as well. Before display, an
 * update pass asks the target whether commands are enabled; a popup passes the chosen id on to be
 * processed and swaps in its own target meanwhile. Items are linked to menus by bare pointers, so
 * teardown unlinks them in a fixed order. One separator object is shared between menus, which is
 * why much of the code treats it apart.
 */
#include "app/interface/jmenu_records.h"

#include "app/interface/neighbour_stubs.h"
#include "core/object/messages/dispatch.h"
#include "ui/menu/jm_menu.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmenu.h"
#include "zov/weakptr.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr long kNativeReference = 0x6a6d656e; // 'jmen'

t_class *s_menu_class = nullptr;
t_class *s_item_class = nullptr;
t_class *s_bar_class = nullptr;
t_class *s_proxy_class = nullptr;
// Holds menus by id without owning them; jmenu_free takes its own entry out.
std::unordered_map<t_symbol *, t_jmenu *> *s_sym2menu = nullptr;
// Filled by jmenuitem_new and emptied by item_free, so stale owner and submenu pointers can be
// found wherever an item sits.
std::unordered_set<t_jmenuitem *> *s_items = nullptr;
std::unordered_set<t_jmenubar *> *s_bars = nullptr;
// The same object can stand in many lists, and several times in one, so its owner and nativeindex
// say nothing reliable about a position.
t_jmenuitem *s_separator = nullptr;
// Set only while a popup with a window is running; jmenu_update prefers it to the target it is
// given.
t_object *s_popuptarget = nullptr;

bool is_empty(const t_symbol *s)
{
    return !s || !s->s_name[0];
}

t_symbol *or_empty(t_symbol *s)
{
    return s ? s : gensym("");
}

// Positions in the native menu follow the list again after a removal.
void renumber(t_jmenu *menu)
{
    // Positions start at 1 and separators count. With A, separator, B at 1, 2, 3, removing A
    // leaves the separator in place 1 and gives B nativeindex 2. The shared separator itself is
    // not written to, since it has no single position.
    short i = 0;
    for (t_jmenuitem *item : *menu->items) {
        ++i;
        if (item != s_separator)
            item->nativeindex = i;
    }
}

void remove_item(t_jmenu *menu, t_jmenuitem *item)
{
    auto &items = *menu->items;
    items.erase(std::remove(items.begin(), items.end(), item), items.end());
}

// The id leaves the tables with its item; a standard id that other items
// share ("cut" in several menus) passes to one of them.
void forget_id(t_jmenuitem *item)
{
    // If the id is registered to another item, that registration must stay, so there is nothing to
    // release.
    if (jmenuitem_fromid(item->cmdid) != item)
        return;
    for (t_jmenuitem *other : *s_items)
        if (other != item && other->cmdid == item->cmdid && other->owner && other->command) {
            jcommand_register_id(other->cmdid, other->command, other);
            return;
        }
    jcommand_unregister_id(item->cmdid);
}

// Deletes the item's native entry, takes it off the menu's list and frees it.
void drop_item(t_jmenu *menu, t_jmenuitem *item)
{
    if (item->cmdid && item->kind == JMENUITEM_COMMAND)
        forget_id(item);
    // An item whose owner is a different menu has a nativeindex that refers to that menu, so it
    // must not be used on this one.
    if (item->owner == menu && menu->native && item->nativeindex > 0)
        sysmenu_deleteitem(menu->native, item->nativeindex);
    remove_item(menu, item);
    item->owner = nullptr;
    object_free(item);
    renumber(menu);
}

void *item_construct()
{
    return object_alloc(s_item_class);
}

void item_free(t_jmenuitem *x)
{
    s_items->erase(x);
    if (x->dataref)
        object_free(x->dataref);
    x->dataref = nullptr;
}

// Clears the link to a menu that reports it is being freed, so the item does not keep a dangling
// owner or submenu. Other messages are ignored.
void item_notify(t_jmenuitem *x, t_symbol *, t_symbol *msg, void *sender, void *)
{
    if (msg != _sym_free)
        return;
    if (sender == x->owner)
        x->owner = nullptr;
    if (sender == x->submenu)
        x->submenu = nullptr;
}

void *menu_construct()
{
    return object_alloc(s_menu_class);
}

// Deletes the list but not the menus in it; they outlive the bar.
void bar_free(t_jmenubar *x)
{
    s_bars->erase(x);
    delete x->menus;
    x->menus = nullptr;
}

// The popup proxy: a plain list of names shown as a menu.
struct menu_proxy {
    t_object ob;
    long count;
    t_symbol **names;
    t_atom_long chosen;
};

// A name of "-" becomes a separator. A leading "(" is stripped and the rest added through
// jmenu_addenum3 with a final 0, so "(Paste" is shown as "Paste".
void proxy_enumerate(menu_proxy *x, t_jmenu *menu, t_jcommand *command)
{
    for (long i = 0; i < x->count; ++i) {
        t_symbol *name = x->names[i];
        if (name == gensym("-"))
            jmenu_addseparator(menu);
        else if (name->s_name[0] == '(')
            jmenu_addenum3(menu, command, name->s_name + 1, nullptr, 0);
        else
            jmenu_addenum2(menu, command, name->s_name, nullptr);
    }
}

// Compares symbol pointers and stores the position in the caller's array, separators included: for
// "Cut", "-", "Paste", the text "Paste" gives 2. With duplicate names the first position wins, and
// an unknown text leaves chosen as it was.
void proxy_invoke(menu_proxy *x, t_symbol *text, long, long)
{
    for (long i = 0; i < x->count; ++i)
        if (x->names[i] == text) {
            x->chosen = i;
            return;
        }
}

t_object *window_assoc(t_object *window)
{
    messlist *m = typedmess_lookup(window, gensym("getassoc"), 1);
    if (!m || !m->m_fun)
        return nullptr;
    return static_cast<t_object *>(fn_cast<void *(*)(t_object *)>(m->m_fun)(window));
}

// "updatecommand" asked strictly: a target without it is told so and counts
// as answering 0.
long ask_strict(t_object *target, t_symbol *message)
{
    messlist *m = typedmess_lookup(target, _sym_updatecommand, 1);
    if (!m || !m->m_fun)
        return 0;
    t_atom scratch{};
    return reinterpret_cast<t_atom_long>(
        fn_cast<void *(*)(t_object *, t_symbol *, t_atom *)>(m->m_fun)(target, message, &scratch));
}

// Builds a menu with an empty list and a native twin, but leaves it out of the id table. Callers
// that want it found by name register it themselves; the temporary popups do not.
t_jmenu *menu_alloc(t_symbol *id, t_symbol *label, t_atom_long flags)
{
    jmenu_init();
    auto *x = static_cast<t_jmenu *>(menu_construct());
    if (!x)
        return nullptr;
    x->id = or_empty(id);
    x->label = or_empty(label);
    x->enabler = gensym("");
    x->flags = flags;
    x->items = new std::vector<t_jmenuitem *>;
    // One byte more than the 512 passed to jmenu_cuttext, leaving room for the terminator.
    char title[513];
    jmenu_cuttext(x->label->s_name, title, 512);
    x->native = sysmenu_new(0, title);
    // The back reference lets jmenu_native_owner get from the native menu to this object;
    // jmenu_free clears it first.
    sysmenu_setreference(x->native, kNativeReference, x);
    return x;
}

}

// Runs its body once, with s_menu_class as the marker. The tables and the item class must exist
// before the last step, because jmenuitem_new allocates from s_item_class and inserts into
// s_items.
void jmenu_menu_initclasses()
{
    if (s_menu_class)
        return;
    s_sym2menu = new std::unordered_map<t_symbol *, t_jmenu *>;
    s_items = new std::unordered_set<t_jmenuitem *>;
    s_bars = new std::unordered_set<t_jmenubar *>;

    s_item_class = class_new("jmenuitem", fn_cast<method>(item_construct), fn_cast<method>(item_free),
                             sizeof(t_jmenuitem), nullptr, 0, 0);
    class_addmethod(s_item_class, fn_cast<method>(item_notify), "notify", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, s_item_class);

    // With jmenu_free as the class's free method, object_free on a menu runs the whole teardown.
    s_menu_class = class_new("menu", fn_cast<method>(menu_construct), fn_cast<method>(jmenu_free), sizeof(t_jmenu),
                             nullptr, 0, 0);
    class_addmethod(s_menu_class, fn_cast<method>(jmenu_update), "update", ATOM_PRIVATE, 0);
    class_addmethod(s_menu_class, fn_cast<method>(jmenu_addenum), "addenum", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, s_menu_class);

    s_proxy_class = class_new("menu_proxy", nullptr, nullptr, sizeof(menu_proxy), nullptr, 0, 0);
    class_addmethod(s_proxy_class, fn_cast<method>(proxy_enumerate), "enumerate", ATOM_PRIVATE, 0);
    class_addmethod(s_proxy_class, fn_cast<method>(proxy_invoke), "invoke", ATOM_SYMBOL, ATOM_LONG, ATOM_LONG, 0);
    class_register(_sym_nobox, s_proxy_class);

    s_bar_class = class_new("jmenubar", nullptr, fn_cast<method>(bar_free), sizeof(t_jmenubar), nullptr, 0, 0);
    class_register(_sym_nobox, s_bar_class);

    s_separator = jmenuitem_new(JMENUITEM_SEPARATOR, nullptr, nullptr);
}

t_jmenuitem *jmenu_sharedseparator()
{
    jmenu_init();
    return s_separator;
}

void jmenu_add_unique(std::vector<t_jmenu *> *list, t_jmenu *menu)
{
    if (list && std::find(list->begin(), list->end(), menu) == list->end())
        list->push_back(menu);
}

// Shifts the remaining entries together and erases the tail, so their order is kept and repeated
// entries of the same menu go too.
void jmenu_remove_from(std::vector<t_jmenu *> *list, t_jmenu *menu)
{
    if (list)
        list->erase(std::remove(list->begin(), list->end(), menu), list->end());
}

// The new item belongs to no menu and has no native entry until jmenu_appenditem places it. It
// starts enabled.
t_jmenuitem *jmenuitem_new(t_atom_long kind, t_jcommand *command, t_jmenu *submenu)
{
    auto *x = static_cast<t_jmenuitem *>(item_construct());
    if (!x)
        return nullptr;
    x->kind = kind;
    x->command = command;
    x->submenu = submenu;
    x->enabled = 1;
    s_items->insert(x);
    return x;
}

// The weak reference takes precedence over the raw value, so a pointer stored by
// jmenuitem_setdataobject is read through dataref and not from data.
t_atom_long jmenuitem_getdata(t_jmenuitem *item)
{
    if (!item)
        return 0;
    if (item->dataref)
        return reinterpret_cast<t_atom_long>(weakptr_get(item->dataref));
    return item->data;
}

// Replaces an earlier reference, freeing it first. A null owner leaves no reference and a data
// value of 0.
void jmenuitem_setdataobject(t_jmenuitem *item, t_object *owner)
{
    if (!item)
        return;
    if (item->dataref)
        object_free(item->dataref);
    item->dataref = owner ? weakptr_new(owner) : nullptr;
    item->data = reinterpret_cast<t_atom_long>(owner);
}

// A menu with an empty id is not entered. If the id is taken, the newer menu replaces the older
// one in the table.
void jmenu_register(t_jmenu *menu)
{
    jmenu_init();
    if (menu && !is_empty(menu->id))
        (*s_sym2menu)[menu->id] = menu;
}

void jmenu_unregister(t_jmenu *menu)
{
    if (!menu || !s_sym2menu)
        return;
    auto it = s_sym2menu->find(menu->id);
    // The entry may by now belong to a newer menu with the same id. If A was replaced by B,
    // freeing A must leave B findable.
    if (it != s_sym2menu->end() && it->second == menu)
        s_sym2menu->erase(it);
}

t_jmenu *jmenu_make(t_symbol *id, t_symbol *label, long navkey, t_atom_long flags)
{
    t_jmenu *x = menu_alloc(id, label, flags);
    if (!x)
        return nullptr;
    x->navkey = navkey;
    jmenu_register(x);
    return x;
}

t_jmenu *jmenu_native_owner(t_jm *native)
{
    auto *menu = static_cast<t_jmenu *>(jm_getreference(native));
    // The class check rejects a reference to some other kind of object; a cleared reference gives
    // null.
    return menu && object_class(menu) == s_menu_class ? menu : nullptr;
}

// Tears down in stages: cut the lookups that lead here, clear and drop the items, then remove
// pointers held elsewhere, and dispose of the native menu last because drop_item still deletes
// entries from it. A null items pointer makes a second call return at once.
void jmenu_free(t_jmenu *x)
{
    if (!x || !x->items)
        return;
    if (x->native)
        sysmenu_setreference(x->native, kNativeReference, nullptr);
    jmenu_unregister(x);
    // Clearing changes the list, so the loop runs over a copy and checks that each item is still
    // listed before touching it; one already dropped would be a freed pointer.
    const std::vector<t_jmenuitem *> items = *x->items;
    for (t_jmenuitem *item : items)
        if (std::find(x->items->begin(), x->items->end(), item) != x->items->end())
            jmenuitem_clearall(item, x);
    // What clearing kept (items that survive a rebuild, the shared separator)
    // goes with the menu, except the separator, which every menu shares.
    const std::vector<t_jmenuitem *> rest = *x->items;
    for (t_jmenuitem *item : rest)
        if (item != s_separator)
            drop_item(x, item);
    delete x->items;
    x->items = nullptr;
    // Items in other menus may still show x as their submenu, and the shared separator may still
    // name it as owner.
    for (t_jmenuitem *item : *s_items) {
        if (item->owner == x)
            item->owner = nullptr;
        if (item->submenu == x)
            item->submenu = nullptr;
    }
    jcommand_forgetmenu(x);
    for (t_jmenubar *bar : *s_bars)
        jmenu_remove_from(bar->menus, x);
    sysmenu_dispose(x->native);
    x->native = nullptr;
}

void jmenu_appenditem(t_jmenu *menu, t_jmenuitem *item, const char *text)
{
    if (!menu || !item || !menu->items)
        return;
    // The separator is exempt because it stays in the other menus' lists while being added to this
    // one.
    if (item != s_separator && item->owner && item->owner != menu) {
        remove_item(item->owner, item);
        renumber(item->owner);
    }
    menu->items->push_back(item);
    item->owner = menu;
    if (item->kind == JMENUITEM_SEPARATOR) {
        sysmenu_appendseparator(menu->native);
        return;
    }
    char cut[513];
    jmenu_cuttext(text ? text : "", cut, 512);
    // A text of exactly "-" gives a native separator even for an item of another kind, which still
    // gets its own position below. "-x" is an ordinary entry.
    if (cut[0] == '-' && !cut[1])
        sysmenu_appendseparator(menu->native);
    else
        sysmenu_appendrawitem(menu->native, cut);
    // The entry was just appended, so the count is also its position: after two earlier entries it
    // becomes 3, matching the numbering in renumber.
    const long index = sysmenu_itemcount(menu->native);
    item->nativeindex = static_cast<short>(index);
    if (item->kind == JMENUITEM_SUBMENU && item->submenu)
        sysmenu_assignsubmenu(menu->native, index, item->submenu->native);
    if (item->kind == JMENUITEM_COMMAND && item->command) {
        t_jcommand *c = item->command;
        // The id goes on the native entry before the shortcut, because jmenuitem_setshortcut
        // passes cmdid and not a position.
        sysmenu_cmdid_set(menu->native, index, item->cmdid);
        if (item->shortcut.kind)
            jmenuitem_setshortcut(item);
        if (c->state)
            sysmenu_checkitem(menu->native, index, 1);
        if (c->flags & JCOMMAND_FLAG_HEADER)
            sysmenu_setheader(menu->native, index, 1);
        jcommand_register_id(item->cmdid, c, item);
    }
    if (!item->enabled)
        sysmenu_setitem(menu->native, index, 0);
}

void jmenuitem_setshortcut(t_jmenuitem *item)
{
    if (!item || !item->owner)
        return;
    const t_jmenu_shortcut &k = item->shortcut;
    sysmenu_setshortcut(item->owner->native, item->cmdid, 0, k.kind, static_cast<long>(k.key), k.modifiers, k.fkey);
}

// Returns the new item, or null for an enumerated command even when its items were added, since
// jmenu_enumerate may add any number of them. Null is therefore not proof of failure.
t_jmenuitem *jmenu_add(t_jmenu *menu, t_jcommand *command)
{
    if (!menu || !command)
        return nullptr;
    // The first command added becomes the default when none was given.
    if (is_empty(menu->defaultcommand))
        menu->defaultcommand = command->message;
    if (jcommand_isenumerated(command)) {
        jmenu_add_unique(command->enummenus, menu);
        jmenu_enumerate(menu, command);
        return nullptr;
    }
    jmenu_add_unique(command->menus, menu);
    t_jmenuitem *item = jmenuitem_new(JMENUITEM_COMMAND, command, nullptr);
    if (!item)
        return nullptr;
    // The id must be set before appending, because jmenu_appenditem writes it to the native entry
    // and registers it.
    item->cmdid = jcommand_nextid(command);
    item->shortcut = command->shortcut;
    jmenu_appenditem(menu, item, command->label->s_name);
    return item;
}

t_jmenuitem *jmenu_addseparator(t_jmenu *menu)
{
    t_jmenuitem *sep = jmenu_sharedseparator();
    jmenu_appenditem(menu, sep, "-");
    return sep;
}

t_jmenuitem *jmenu_addsubmenu(t_jmenu *menu, t_jmenu *submenu, t_jcommand *command)
{
    if (!menu || !submenu)
        return nullptr;
    t_jmenuitem *item = jmenuitem_new(JMENUITEM_SUBMENU, command, submenu);
    if (!item)
        return nullptr;
    if (command && !jcommand_isenumerated(command))
        jmenu_add_unique(command->menus, submenu);
    jmenu_appenditem(menu, item, submenu->label->s_name);
    return item;
}

// Resolves each symbol in a fixed order: "-" first, then a command, then a menu. A command hides a
// menu of the same name, and a submenu must be registered before the menu that refers to it. Atoms
// that are not symbols are skipped, and an unknown name is reported without stopping the loop.
void jmenu_addsymarray(t_jmenu *menu, long count, t_atom *atoms)
{
    for (long i = 0; i < count && atoms; ++i) {
        if (atom_gettype(atoms + i) != ATOM_SYMBOL)
            continue;
        t_symbol *name = atom_getsym(atoms + i);
        if (name == gensym("-")) {
            jmenu_addseparator(menu);
        } else if (t_jcommand *c = jcommand_lookup(name)) {
            jmenu_add(menu, c);
        } else if (t_jmenu *sub = jmenu_lookup(name)) {
            jmenu_addsubmenu(menu, sub, is_empty(sub->enabler) ? nullptr : jcommand_lookup(sub->enabler));
        } else {
            object_error(nullptr, "jmenu: %s: reference to undefined command or submenu", name->s_name);
        }
    }
}

void jmenu_updatecommand(t_jmenuitem *item, t_object *target)
{
    t_jmenu *menu = item ? item->owner : nullptr;
    if (!menu)
        return;
    // A modal window turns entries off only in the native menu. The item's own enabled value is
    // untouched by it, so the state can come back on a later update.
    const bool modal = jwind_anymodalwindowsactive() != 0;
    // A submenu entry is switched by its own command or by the submenu's enabler, whichever first
    // has the owner as target. With no enabler named, the entry is left alone and the submenu's
    // contents are updated instead. If an enabler is named but does not qualify, nothing changes.
    if (item->kind == JMENUITEM_SUBMENU) {
        t_jcommand *c = item->command;
        t_jcommand *enabler = nullptr;
        if (c && target && c->target == _sym_owner)
            enabler = c;
        else if (item->submenu && is_empty(item->submenu->enabler)) {
            jmenu_update(item->submenu, target);
            return;
        } else if (item->submenu) {
            t_jcommand *e = jcommand_lookup(item->submenu->enabler);
            if (e && target && e->target == _sym_owner)
                enabler = e;
        }
        if (enabler)
            sysmenu_setitem(menu->native, item->nativeindex, !modal && ask_strict(target, enabler->message) != 0);
        return;
    }
    if (item->kind != JMENUITEM_COMMAND || (menu->flags & JMENU_FLAG_GENERATED) || !item->command)
        return;
    t_jcommand *c = item->command;
    if (item->textchanged) {
        sysmenu_settext(menu->native, item->nativeindex, c->label->s_name);
        item->textchanged = 0;
    }
    const long answer = jcommand_askupdate(jcommand_answerer(c, target), c->message);
    // Only 0 and 1 are remembered. Any other answer falls back on the last stored state: after 1,
    // an answer of -1 keeps the entry on; after 0, it keeps it off.
    if (answer == 0 || answer == 1)
        item->enabled = answer;
    const bool on = answer == 1 || (answer != 0 && item->enabled);
    sysmenu_setitem(menu->native, item->nativeindex, !modal && on);
}

// A state of -1 stores nothing and just applies the remembered value again, for instance once a
// modal window has closed. Other values are reduced to 0 or 1.
void jmenuitem_enable(t_jmenuitem *item, long state)
{
    if (!item)
        return;
    if (state != -1)
        item->enabled = state != 0;
    if (item->owner)
        sysmenu_setitem(item->owner->native, item->nativeindex, !jwind_anymodalwindowsactive() && item->enabled);
}

void jmenuitem_getcheck(t_jmenuitem *item, short *state)
{
    if (item && item->owner)
        sysmenu_getcheck(item->owner->native, item->nativeindex, state);
    else if (state)
        *state = 0;
}

void jmenu_checkitem(t_jmenu *menu, long index, long state)
{
    if (menu)
        for (t_jmenuitem *item : *menu->items)
            if (item != s_separator && item->nativeindex == index)
                return sysmenu_checkitem(menu->native, index, state);
}

void jmenu_enableitem(t_jmenu *menu, long index, long state)
{
    if (menu)
        for (t_jmenuitem *item : *menu->items)
            if (item != s_separator && item->nativeindex == index)
                return jmenuitem_enable(item, state);
}

void jmenu_invalidate(t_jmenu *menu, t_object *owner)
{
    if (!menu || jmenu_updatesinhibited())
        return;
    // Items of one enumerated command share it, so ten such items lead to a single call.
    // Collecting the commands first also keeps the item loop independent of changes the
    // invalidation makes to the menu.
    std::vector<t_jcommand *> commands;
    for (t_jmenuitem *item : *menu->items)
        if (jcommand_isenumerated(item->command) &&
            std::find(commands.begin(), commands.end(), item->command) == commands.end())
            commands.push_back(item->command);
    for (t_jcommand *c : commands)
        jmenu_command_invalidate(c->message, menu, owner);
}

void jmenu_renumber(t_jmenu *menu)
{
    if (menu)
        renumber(menu);
}

// Removes the item only if it belongs to the given command. Depending on its kind and flags it may
// be dropped, lose just its submenu, or stay. After a drop the item pointer is invalid, which is
// why callers work from a copy of the list.
void jmenuitem_clear(t_jmenuitem *item, t_jcommand *command, t_jmenu *menu, long)
{
    // A submenu item without a command belongs to no command: clearing
    // leaves it and the menu it shows alone.
    if (!item || item == s_separator || !command || item->command != command)
        return;
    if (item->kind == JMENUITEM_SUBMENU) {
        // The pointer is saved here because drop_item frees the item, and sub is still needed
        // afterwards to decide whether it goes too.
        if (t_jmenu *sub = item->submenu) {
            jmenu_unregister(sub);
            if (command)
                jmenu_clearcommands(sub, command);
            sysmenu_assignsubmenu(menu->native, item->nativeindex, nullptr);
            drop_item(menu, item);
            // A folder's generated menu is shown by this item alone.
            if (sub->flags & JMENU_FLAG_FOLDER)
                object_free(sub);
            return;
        }
        drop_item(menu, item);
        return;
    }
    if (item->kind != JMENUITEM_COMMAND)
        return;
    if (t_jmenu *sub = item->submenu) {
        // With the flag set, the check near the end of this method would spare items marked keep.
        // Lifting it during the nested clear lets those inside the submenu go as well.
        command->flags &= ~JCOMMAND_FLAG_OWNSUBMENU;
        jmenu_clearcommands(sub, command);
        command->flags |= JCOMMAND_FLAG_OWNSUBMENU;
        jmenu_unregister(sub);
        item->submenu = nullptr;
        sysmenu_assignsubmenu(menu->native, item->nativeindex, nullptr);
        object_free(sub);
        // The item itself survives this pass without its submenu. On a later pass it reaches the
        // check below, which keeps it if its keep bit is set and drops it otherwise.
        return;
    }
    if ((command->flags & JCOMMAND_FLAG_OWNSUBMENU) && (item->keep & 1))
        return;
    drop_item(menu, item);
}

void jmenuitem_clearall(t_jmenuitem *item, t_jmenu *menu)
{
    if (item)
        jmenuitem_clear(item, item->command, menu, 1);
}

// Clears the items of one command and takes the menu off that command's list. Separators and other
// commands' items remain, and a null command removes no items.
void jmenu_clearcommands(t_jmenu *menu, t_jcommand *command)
{
    if (!menu || !menu->items)
        return;
    const std::vector<t_jmenuitem *> items = *menu->items;
    for (t_jmenuitem *item : items)
        if (std::find(menu->items->begin(), menu->items->end(), item) != menu->items->end())
            jmenuitem_clear(item, command, menu, 1);
    renumber(menu);
    if (command)
        jmenu_remove_from(command->menus, menu);
}

void jmenu_clearcommands_toplevel(t_jmenu *menu, t_jcommand *command)
{
    jmenu_clearcommands(menu, command);
}

void jmenu_popup(t_jmenu *menu, t_object *window, long x, long y, t_symbol *command)
{
    if (!menu)
        return;
    // Stays 0 when the command is not found or not given; otherwise the first item with that
    // command supplies the position.
    long preselect = 0;
    if (t_jcommand *c = command ? jcommand_lookup(command) : nullptr)
        for (t_jmenuitem *item : *menu->items)
            if (item->command == c) {
                preselect = item->nativeindex;
                break;
            }
    // Popups nest (a popup's command may run another): the outer one's
    // target comes back afterwards.
    t_object *oldtarget = s_popuptarget;
    t_object *oldwind = jmenu_gettargetwind();
    // Without a window the outer popup's target, if there is one, stays in force.
    if (window) {
        jmenu_settargetwind(window);
        s_popuptarget = window_assoc(window);
    }
    // An id of 0 means no command was chosen. The targets are put back only after jmenu_process,
    // so the command runs with the popup's window as target.
    const t_atom_long id = sysmenu_cmdid_popup(menu->native, x, y, preselect);
    if (id)
        jmenu_process(id, window);
    s_popuptarget = oldtarget;
    jmenu_settargetwind(oldwind);
}

void jmenu_command_popup(t_jcommand *command, t_object *window, long x, long y)
{
    if (!command || !jcommand_isenumerated(command))
        return;
    // A menu of the command's own items, outside the menu tables, gone once
    // the chosen item has run; they go in the menu itself, not a submenu.
    t_jmenu *menu = menu_alloc(command->message, command->label, 0);
    if (!menu)
        return;
    const t_atom_long flags = command->flags;
    // The flag is lifted only while the items are added, so they land directly in this menu. The
    // saved value is back before the popup opens, and the chosen command runs with its usual
    // flags.
    command->flags &= ~JCOMMAND_FLAG_OWNSUBMENU;
    jmenu_add(menu, command);
    command->flags = flags;
    jmenu_popup(menu, window, x, y, nullptr);
    object_free(menu);
}

t_object *jmenu_popuptarget()
{
    return s_popuptarget;
}

// Symbols that name no registered menu are skipped without a message, so the bar may hold fewer
// menus than were listed. The position is passed on unchanged for each menu.
t_jmenubar *jmenubar_new(t_symbol *id, long position, long count, t_atom *atoms)
{
    jmenu_init();
    auto *bar = static_cast<t_jmenubar *>(object_alloc(s_bar_class));
    if (!bar)
        return nullptr;
    bar->id = or_empty(id);
    bar->menus = new std::vector<t_jmenu *>;
    s_bars->insert(bar);
    for (long i = 0; i < count && atoms; ++i)
        if (atom_gettype(atoms + i) == ATOM_SYMBOL)
            if (t_jmenu *m = jmenu_lookup(atom_getsym(atoms + i)))
                jmenubar_addmenu(bar, m, position);
    return bar;
}

void jmenubar_addmenu(t_jmenubar *bar, t_jmenu *menu, long position)
{
    if (!bar || !menu)
        return;
    bar->menus->push_back(menu);
    // A position of -1 inserts the native menu as a submenu, not at a place in the bar.
    if (position == -1)
        sysmenu_insertsubmenu(menu->native);
    else
        sysmenu_insert(menu->native, position);
}

void jmenubar_free(t_jmenubar *bar)
{
    if (bar)
        object_free(bar);
}

extern "C" {

t_jmenu *jmenu_new(t_symbol *id, t_symbol *label, t_symbol *enabler, t_symbol *icon, t_symbol *downicon,
                   t_symbol *caption, t_symbol *downcaption, t_symbol *defaultcommand, long navkey,
                   t_atom_long flags, long count, t_atom *items)
{
    t_jmenu *x = menu_alloc(id, label, flags);
    if (!x)
        return nullptr;
    x->enabler = or_empty(enabler);
    x->icon = icon;
    x->downicon = downicon;
    x->caption = caption;
    x->downcaption = downcaption;
    // Stored as given, unlike the enabler: if it is null or empty, jmenu_add fills it with the
    // first command from the list.
    x->defaultcommand = defaultcommand;
    x->navkey = navkey;
    // Registered before its items are added, so the id already resolves while the list is being
    // read.
    jmenu_register(x);
    jmenu_addsymarray(x, count, items);
    return x;
}

// A null or empty id finds nothing, because jmenu_register does not store one.
t_jmenu *jmenu_lookup(t_symbol *id)
{
    jmenu_init();
    auto it = s_sym2menu->find(id);
    return it == s_sym2menu->end() ? nullptr : it->second;
}

void jmenu_update(t_jmenu *menu, t_object *target)
{
    if (!menu || jmenu_updatesinhibited())
        return;
    // While a popup runs, its target replaces the one passed in, also for the nested calls made
    // for submenus.
    t_object *t = s_popuptarget ? s_popuptarget : target;
    for (t_jmenuitem *item : *menu->items)
        jmenu_updatecommand(item, t);
}

// Shows the names as a popup and returns the chosen position counted from 0, or -1 if there is no
// window, an allocation fails or nothing is picked. The choice travels through a temporary command
// aimed at a symbol bound to the proxy, whose "invoke" records it.
t_atom_long jmenu_proxy_popup(long count, t_symbol **names, t_object *object, long x, long y)
{
    jmenu_init();
    t_object *window = nullptr;
    if (!object || !zgetfn(object, gensym("getwind")))
        return -1;
    object_method(object, gensym("getwind"), &window);
    if (!window)
        return -1;
    auto *proxy = static_cast<menu_proxy *>(object_alloc(s_proxy_class));
    if (!proxy)
        return -1;
    // Null names or a count of 0 or less give an empty list. The copy must outlive the proxy's use
    // of it, since proxy->names points into its storage.
    std::vector<t_symbol *> copy(names, names + (names && count > 0 ? count : 0));
    proxy->count = static_cast<long>(copy.size());
    proxy->names = copy.data();
    proxy->chosen = -1;
    t_symbol *bound = gensym("__jmenu_proxy__");
    // Saved because a proxy popup may open inside another; the outer one's binding returns at the
    // end.
    void *previous = bound->s_thing;
    bound->s_thing = proxy;
    // Kept out of the menu and command tables: an outer popup's entries and
    // the real "invoke" stay as they are.
    t_jmenu *menu = menu_alloc(gensym("proxypop"), gensym("proxypop"), 0);
    t_jcommand *command = jcommand_make(gensym("invoke"), gensym("Inv"), bound, bound, gensym("enumerate"));
    if (menu && command) {
        jmenu_add(menu, command);
        jmenu_popup(menu, window, x, y, nullptr);
    }
    // Read before the proxy is freed. The menu then goes before the command, because clearing its
    // items still reads the command they point to.
    const t_atom_long chosen = proxy->chosen;
    if (menu)
        object_free(menu);
    if (command)
        object_free(command);
    object_free(proxy);
    bound->s_thing = previous;
    return chosen;
}
}
