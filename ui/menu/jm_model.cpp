/*
 * Keeps the menu-bar models and answers the toolkit's questions about them. Menus and shortcuts
 * are gathered into the current model, which is made on first need; installing a bar makes it both
 * current and main, and the toolkit then reads menu names, keys and command states from it. Before
 * a menu is read or popped up, the application object is asked to refresh it. File-level pointers
 * hold all of this state, and calls to the toolkit go through a hook table and are skipped while
 * none is set.
 */
#include "ui/menu/jm_menu.h"

#include "ui/clue/jclue.h"
#include "ui/menu/jm_record.h"

#include "app/interface/interface_hooks.h"
#include "app/interface/jmenu_records.h"
#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/eventcontext.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

// The one menu-bar model of the process; each top-level window that wants
// a menu shows it.
struct jm_model {
    std::vector<long> commandids; // first-seen order, no duplicates
    std::vector<t_jm *> menus;    // the bar's menus in insertion order
    t_jm *appmenu = nullptr;      // "<apple>": kept, never shown here
    std::unordered_map<long, jm_keypress> keys;
    bool stale = false;
    void *toolkit = nullptr; // the toolkit's side of the model, when it has one
};

namespace {

jm_model *s_current = nullptr;
jm_model *s_mainmenu = nullptr;
// The bar start-up built, until the first one is installed: windows made
// before then show it from the start.
jm_model *s_coming = nullptr;
// Models set aside by jm_setbar: deleted at shut-down, as callers may still
// hold them. Kept on the heap: they outlive static destruction.
std::vector<jm_model *> &s_setaside = *new std::vector<jm_model *>;
// True while a menu is refreshed for the toolkit. jm_update returns at once then, so a refresh
// that changes items does not mark the bar stale or call back into the toolkit.
bool s_updating = false;
jm_popup_chooser s_chooser = nullptr;
void *s_chooser_context = nullptr;
const jm_toolkit_hooks *s_toolkit = nullptr;
// The bar holds this many top-level menus; more are not added.
constexpr size_t k_max_menus = 100;

jm_model *current_model()
{
    if (!s_current)
        s_current = new jm_model;
    return s_current;
}

void add_items_with_commands(jm_model *model, t_jm *menu)
{
    for (t_jm *item : *menu->items) {
        // The command comes first: an item that has both a command and a submenu is recorded, and
        // its submenu is not walked.
        if (item->cmdid) {
            auto &ids = model->commandids;
            if (std::find(ids.begin(), ids.end(), item->cmdid) == ids.end())
                ids.push_back(static_cast<long>(item->cmdid));
        } else if (item->submenu) {
            add_items_with_commands(model, item->submenu);
        }
    }
}

// The first definition of a command's key wins. The control modifier is the
// Super key here.
void define_keypress(jm_model *model, t_atom_long id, long kind, long key, long modifiers, long fkey)
{
    if (!model || model->keys.count(static_cast<long>(id)))
        return;
    jm_keypress press{};
    // The bits add up: modifiers 5 gives Shift and Super.
    if (modifiers & 1)
        press.modifiers |= JM_KEY_SHIFT;
    if (modifiers & 2)
        press.modifiers |= JM_KEY_ALT;
    if (modifiers & 4)
        press.modifiers |= JM_KEY_SUPER;
    // Kind 1 is a character key and takes Ctrl whatever the modifiers say. Letters are stored in
    // lower case, so key 83 with modifiers 1 becomes Shift+Ctrl and 115; key 9 stands for
    // backspace.
    if (kind == 1) {
        press.modifiers |= JM_KEY_CTRL;
        press.key = key == 9 ? JM_KEY_BACKSPACE : std::tolower(static_cast<unsigned char>(key));
    } else {
        // Leaving before the map is written keeps the command free for a later, valid definition.
        if (fkey < 1 || fkey > 35)
            return;
        press.key = JM_KEY_FUNCTION;
        press.fkey = fkey;
    }
    model->keys[static_cast<long>(id)] = press;
}

t_object *application()
{
    return static_cast<t_object *>(gensym("zov")->s_thing);
}

// The application brings the menu up to date for the front window.
void refresh_for_display(t_jm *menu)
{
    t_object *app = application();
    if (!app)
        return;
    if (method m = zgetfn(app, gensym("updatemenu")))
        fn_cast<void *(*)(t_object *, t_jm *)>(m)(app, menu);
}

// The item of a command, depth first through the submenus; null when none holds it.
t_jm *item_for_command(t_jm *menu, long id)
{
    if (!menu->items)
        return nullptr;
    for (t_jm *item : *menu->items) {
        // A separator or header that carries the id is passed over, but a submenu it has is still
        // searched.
        if (item->cmdid == id && !item->separator && !item->header)
            return item;
        if (item->submenu)
            if (t_jm *found = item_for_command(item->submenu, id))
                return found;
    }
    return nullptr;
}

}

extern "C" {

void jm_setshortcut(t_jm *, t_atom_long id, long kind, long key, long modifiers, long fkey)
{
    define_keypress(current_model(), id, kind, key, modifiers, fkey);
}

void jm_insertmenu(t_jm *menu, long position)
{
    // Position -1 means the menu is not for the bar. Any other value appends, so the order of
    // calls is the order on the bar.
    if (position == -1 || !menu)
        return;
    jm_model *model = current_model();
    if (menu->text == gensym("<apple>"))
        model->appmenu = menu;
    else if (model->menus.size() < k_max_menus)
        model->menus.push_back(menu);
    // Commands are collected for the "<apple>" menu too, and jm_removemenu leaves them in the
    // list.
    add_items_with_commands(model, menu);
}

void jm_removemenu(t_jm *menu)
{
    if (!s_current)
        return;
    auto &menus = s_current->menus;
    menus.erase(std::remove(menus.begin(), menus.end(), menu), menus.end());
}

jm_model *jm_getbar(void)
{
    return s_mainmenu ? s_mainmenu : current_model();
}

// Passing null leaves no current model, and the next call that needs one starts an empty one. A
// model that is replaced is set aside, not deleted, so pointers to it stay valid until
// jm_destroybar or jm_shutdown.
void jm_setbar(jm_model *model)
{
    if (s_current && s_current != model && s_mainmenu == s_current)
        s_mainmenu = nullptr;
    if (model) {
        if (s_toolkit)
            s_toolkit->registercommands(model);
        jm_setmainmacmenu(model);
    }
    if (jmenu_inprocess())
        post("inprocess!");
    if (s_current && s_current != model)
        s_setaside.push_back(s_current);
    // A model set aside earlier and installed again is current, not aside:
    // it must not be set aside twice.
    s_setaside.erase(std::remove(s_setaside.begin(), s_setaside.end(), model), s_setaside.end());
    s_current = model;
}

void jm_setmainmacmenu(jm_model *model)
{
    s_mainmenu = model;
    s_coming = nullptr;
    if (s_toolkit)
        s_toolkit->setmain(model);
}

void jm_destroybar(jm_model *model)
{
    // The file-level pointers are dropped first, and the toolkit is told while the model still
    // exists, so it can still reach its own side of it.
    if (!model)
        return;
    if (s_mainmenu == model)
        s_mainmenu = nullptr;
    if (s_coming == model)
        s_coming = nullptr;
    if (s_current == model)
        s_current = nullptr;
    s_setaside.erase(std::remove(s_setaside.begin(), s_setaside.end(), model), s_setaside.end());
    if (s_toolkit)
        s_toolkit->destroyed(model);
    delete model;
}

void jm_shutdown(void)
{
    jm_destroybar(s_current);
    std::vector<jm_model *> setaside;
    // The list is emptied before the loop, so a hook that calls back into these functions does not
    // change the vector being walked.
    setaside.swap(s_setaside);
    for (jm_model *model : setaside) {
        if (s_toolkit)
            s_toolkit->destroyed(model);
        delete model;
    }
}

void jm_update(void)
{
    if (!s_current || s_updating)
        return;
    s_current->stale = true;
    if (s_toolkit)
        s_toolkit->update(s_current);
}

t_atom_long jm_popup(t_jm *menu, void *, long, long, long)
{
    jm_model *model = current_model();
    // Refreshed first, so that the chooser or the toolkit works on up-to-date items. A result of 0
    // means nothing was chosen.
    refresh_for_display(menu);
    if (s_chooser)
        return s_chooser(menu, s_chooser_context);
    t_atom_long chosen = 0;
    if (s_toolkit && s_toolkit->popup(model, menu, &chosen))
        return chosen;
    return 0;
}

void jm_popup_settestchooser(jm_popup_chooser chooser, void *context)
{
    s_chooser = chooser;
    s_chooser_context = context;
}
}

void jm_model_forget(t_jm *menu)
{
    // Both pointers may name the same model; the second pass then finds nothing left to remove.
    for (jm_model *model : {s_current, s_mainmenu}) {
        if (!model)
            continue;
        auto &menus = model->menus;
        menus.erase(std::remove(menus.begin(), menus.end(), menu), menus.end());
        if (model->appmenu == menu)
            model->appmenu = nullptr;
    }
}

// Returns 1 when the command has a key. Pass null for out to test only.
long jm_model_getkeypress(jm_model *model, t_atom_long id, jm_keypress *out)
{
    if (!model)
        return 0;
    auto it = model->keys.find(static_cast<long>(id));
    if (it == model->keys.end())
        return 0;
    if (out)
        *out = it->second;
    return 1;
}

std::vector<std::string> jm_model_menunames(jm_model *model)
{
    std::vector<std::string> names;
    if (model)
        for (t_jm *menu : model->menus)
            names.push_back(menu->text->s_name);
    return names;
}

t_jm *jm_model_menuforindex(jm_model *model, long index)
{
    if (!model || index < 0 || index >= static_cast<long>(model->menus.size()))
        return nullptr;
    t_jm *menu = model->menus[index];
    // The old value is put back instead of false, so a nested refresh does not lift the guard of
    // the outer one.
    const bool was = s_updating;
    s_updating = true;
    refresh_for_display(menu);
    s_updating = was;
    return menu;
}

// The first menu that holds the command decides. If the refresh drops the item from it, the answer
// is false and later menus are not tried. The outputs are written only when the result is true.
bool jm_model_commandstate(jm_model *model, long id, bool *enabled, bool *ticked)
{
    if (!model)
        return false;
    for (t_jm *menu : model->menus) {
        if (!item_for_command(menu, id))
            continue;
        const bool was = s_updating;
        s_updating = true;
        refresh_for_display(menu);
        s_updating = was;
        // The refresh may have rebuilt the menu's items.
        t_jm *item = item_for_command(menu, id);
        if (!item)
            return false;
        *enabled = item->enabled != 0;
        *ticked = item->ticked != 0;
        return true;
    }
    return false;
}

const std::vector<long> &jm_model_commandids(jm_model *model)
{
    // Gives a null model something lasting to return by reference.
    static const std::vector<long> none;
    return model ? model->commandids : none;
}

t_jm *jm_model_applicationmenu(jm_model *model)
{
    return model ? model->appmenu : nullptr;
}

bool jm_model_isstale(jm_model *model)
{
    return model && model->stale;
}

void jm_model_clearstale(jm_model *model)
{
    if (model)
        model->stale = false;
}

void jm_model_itemselected(jm_model *, long id)
{
    t_object *app = application();
    interface_process(id, app ? object_attr_getobj(app, gensym("activewindow")) : nullptr);
}

jm_model *jm_mainmenu(void)
{
    return s_mainmenu;
}

void jm_setcomingbar(jm_model *model)
{
    // Once a main menu is installed, a coming bar is ignored.
    if (!s_mainmenu)
        s_coming = model;
}

// Unlike jm_getbar, this creates nothing and may return null.
jm_model *jm_windowbar(void)
{
    return s_mainmenu ? s_mainmenu : s_coming;
}

void jm_model_sethooks(const jm_toolkit_hooks *hooks)
{
    // The pointer is kept, not the table's contents, so the table must live as long as it is set.
    s_toolkit = hooks;
}

void *jm_model_gettoolkit(jm_model *model)
{
    return model ? model->toolkit : nullptr;
}

void jm_model_settoolkit(jm_model *model, void *side)
{
    if (model)
        model->toolkit = side;
}

void jm_model_itemhighlighted(t_atom_long id)
{
    jmenu_showcmdclue(jcommand_fromid(id));
}

void jm_model_menuclosed()
{
    jclue_clear(0, 0);
}

void jm_model_choicepending(bool pending)
{
    jmenu_inhibitupdates(pending ? 1 : 0);
}
