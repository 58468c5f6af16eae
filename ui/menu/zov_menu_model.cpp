#include "ui/menu/zov_menu_model.h"

#include "graphics/draw/desktop_state.h"
#include "ui/menu/jm_record.h"
#include "ui/menu/jpopupmenu_records.h"
#include "ui/window/zov_top_level_window.h"

#include "zov/eventcontext.h"

namespace {

// Items without a command id: a counter the process never resets, so two
// popups never hand out the same made-up id.
int s_madeup_id = 3000;

ZovMenuModel *s_main = nullptr;

bool toolkit_running()
{
    auto *mm = juce::MessageManager::getInstanceWithoutCreating();
    return jgraphics_desktop_running() && mm && mm->isThisTheMessageThread();
}

// Every top-level window listens for the bar's key presses; windows that
// show a bar show this one.
void attach_windows(ZovMenuModel *from, ZovMenuModel *to)
{
    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;) {
        auto *w = juce::TopLevelWindow::getTopLevelWindow(i);
        if (from)
            w->removeKeyListener(from->getCommandManager().getKeyMappings());
        if (to)
            w->addKeyListener(to->getCommandManager().getKeyMappings());
        if (auto *zw = dynamic_cast<ZovTopLevelWindow *>(w))
            zw->updateMenuBar();
    }
}

void hook_update(jm_model *model)
{
    if (auto *zm = ZovMenuModel::of(model))
        zm->getCommandManager().commandStatusChanged();
}

void hook_register(jm_model *model)
{
    if (auto *zm = ZovMenuModel::of(model))
        zm->registerCommands();
}

void hook_setmain(jm_model *model)
{
    ZovMenuModel *next = model ? ZovMenuModel::of(model) : nullptr;
    if (next == s_main)
        return;
    ZovMenuModel *previous = s_main;
    s_main = next;
    attach_windows(previous, next);
}

void hook_destroyed(jm_model *model)
{
    delete static_cast<ZovMenuModel *>(jm_model_gettoolkit(model));
}

bool hook_popup(jm_model *model, t_jm *menu, t_atom_long *chosen)
{
    auto *zm = ZovMenuModel::of(model);
    if (!zm)
        return false;
    zm->registerCommands();
    juce::PopupMenu shown = jm_jucemenu(menu, nullptr, true);
    const auto mouse = juce::Desktop::getMousePosition();
    *chosen = shown.showMenu(jpopupmenu_juceoptions({mouse.x, mouse.y, 1, 1}, 0, 1));
    return true;
}

const jm_toolkit_hooks s_hooks{hook_update, hook_register, hook_setmain, hook_destroyed, hook_popup};

// Installed when the toolkit's library is linked: the toolkit-free model
// then drives the toolkit's bar and popups.
[[maybe_unused]] const bool s_installed = [] {
    jm_model_sethooks(&s_hooks);
    return true;
}();

} // namespace

juce::KeyPress jm_jucekeypress(const jm_keypress &press)
{
    int mods = 0;
    if (press.modifiers & JM_KEY_SHIFT)
        mods |= juce::ModifierKeys::shiftModifier;
    if (press.modifiers & JM_KEY_ALT)
        mods |= juce::ModifierKeys::altModifier;
    if (press.modifiers & JM_KEY_CTRL)
        mods |= juce::ModifierKeys::commandModifier;
    if (press.modifiers & JM_KEY_SUPER)
        mods |= juce::ModifierKeys::superModifier;
    int code = static_cast<int>(press.key);
    if (press.key == JM_KEY_FUNCTION)
        code = juce::KeyPress::F1Key + static_cast<int>(press.fkey) - 1;
    else if (press.key == JM_KEY_BACKSPACE)
        code = juce::KeyPress::backspaceKey;
    // No text character: a press matches whatever character the keyboard
    // makes with its modifiers (control makes control characters, shift
    // capitals), as a key mapping must.
    return juce::KeyPress(code, juce::ModifierKeys(mods), 0);
}

ZovMenuModel::ZovMenuModel(jm_model *m) : model(m)
{
    commandManager.setFirstCommandTarget(this);
    setApplicationCommandManagerToWatch(&commandManager);
    jm_model_settoolkit(model, this);
}

ZovMenuModel::~ZovMenuModel()
{
    if (s_main == this)
        s_main = nullptr;
    attach_windows(this, nullptr);
    if (choicePending)
        jm_model_choicepending(false);
    setApplicationCommandManagerToWatch(nullptr);
    jm_model_settoolkit(model, nullptr);
}

ZovMenuModel *ZovMenuModel::of(jm_model *model)
{
    if (!model)
        return nullptr;
    if (auto *zm = static_cast<ZovMenuModel *>(jm_model_gettoolkit(model)))
        return zm;
    return toolkit_running() ? new ZovMenuModel(model) : nullptr;
}

// A bar installed (or coming) before the toolkit ran is taken up when a
// window asks; installing the coming bar then changes nothing.
ZovMenuModel *ZovMenuModel::getMainMenu()
{
    if (!s_main && jm_windowbar() && (s_main = ZovMenuModel::of(jm_windowbar())))
        s_main->registerCommands();
    return s_main;
}

void ZovMenuModel::handleAsyncUpdate()
{
    eventcontext_begin(EVENTCONTEXT_CLASS_UI, EVENTCONTEXT_VARIANT_COMMAND + 1, 0, nullptr);
    juce::MenuBarModel::handleAsyncUpdate();
    eventcontext_end();
}

juce::StringArray ZovMenuModel::getMenuBarNames()
{
    juce::StringArray names;
    for (const std::string &name : jm_model_menunames(model))
        names.add(juce::String::fromUTF8(name.c_str()));
    return names;
}

juce::PopupMenu ZovMenuModel::getMenuForIndex(int topLevelMenuIndex, const juce::String &)
{
    t_jm *menu = jm_model_menuforindex(model, topLevelMenuIndex);
    return menu ? jm_jucemenu(menu, this, false) : juce::PopupMenu();
}

void ZovMenuModel::menuItemSelected(int menuItemID, int)
{
    jm_model_itemselected(model, menuItemID);
}

void ZovMenuModel::menuItemHighlighted(int menuItemID)
{
    jm_model_itemhighlighted(menuItemID);
}

void ZovMenuModel::menuClosed()
{
    jm_model_menuclosed();
}

// Refreshes stay off from the choice until its command runs, so that the
// chosen id still means the item chosen. A bar that goes before the choice
// is delivered would leave them off: a message after its own clears them.
void ZovMenuModel::menuItemChosenAsynchronously(bool isPending)
{
    if (isPending == choicePending)
        return;
    choicePending = isPending;
    jm_model_choicepending(isPending);
    if (isPending)
        juce::MessageManager::callAsync([self = juce::WeakReference<ZovMenuModel>(this)] {
            if (self && self->choicePending)
                self->menuItemChosenAsynchronously(false);
        });
}

void ZovMenuModel::getAllCommands(juce::Array<juce::CommandID> &commands)
{
    for (long id : jm_model_commandids(model))
        commands.add(static_cast<juce::CommandID>(id));
}

void ZovMenuModel::getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo &result)
{
    result.setInfo("a command", "useful", "action", 0);
    juce::KeyPress key;
    if (getKeyPress(commandID, key) && !result.defaultKeypresses.contains(key))
        result.defaultKeypresses.add(key);
    result.commandID = commandID;
    bool enabled = true, ticked = false;
    if (currentItem) {
        enabled = currentItem->enabled != 0;
        ticked = currentItem->ticked != 0;
    } else if (!registering) {
        // Asked for a key press: the item's enabler decides, as it does
        // for the item in its menu.
        jm_model_commandstate(model, commandID, &enabled, &ticked);
    }
    result.setActive(enabled);
    result.setTicked(ticked);
}

// No native menu takes the key presses here: a command invoked by its key
// runs like its menu item. One chosen from a menu also reaches
// menuItemSelected, so it is not run twice.
bool ZovMenuModel::perform(const InvocationInfo &info)
{
    if (info.invocationMethod == InvocationInfo::fromKeyPress)
        jm_model_itemselected(model, info.commandID);
    return true;
}

void ZovMenuModel::registerCommands()
{
    const juce::ScopedValueSetter<bool> quiet(registering, true);
    commandManager.registerAllCommandsForTarget(this);
    // A command registered before its key was defined gets the key now.
    auto *mappings = commandManager.getKeyMappings();
    for (long id : jm_model_commandids(model)) {
        juce::KeyPress key;
        if (getKeyPress(static_cast<juce::CommandID>(id), key) &&
            !mappings->containsMapping(static_cast<juce::CommandID>(id), key))
            mappings->addKeyPress(static_cast<juce::CommandID>(id), key);
    }
}

bool ZovMenuModel::getKeyPress(juce::CommandID commandID, juce::KeyPress &result) const
{
    jm_keypress press{};
    if (!jm_model_getkeypress(model, commandID, &press))
        return false;
    result = jm_jucekeypress(press);
    return true;
}

juce::PopupMenu jm_jucemenu(t_jm *menu, ZovMenuModel *model, bool popup)
{
    juce::PopupMenu out;
    if (!menu || !menu->items)
        return out;
    juce::ApplicationCommandManager *manager = model ? &model->getCommandManager() : nullptr;
    for (t_jm *item : *menu->items) {
        const juce::String text = juce::String::fromUTF8(item->text->s_name);
        const auto id = static_cast<juce::CommandID>(item->cmdid);
        if (item->submenu) {
            out.addSubMenu(text, jm_jucemenu(item->submenu, model, popup), item->enabled != 0, nullptr,
                           item->ticked != 0, 0);
        } else if (item->separator) {
            out.addSeparator();
        } else if (item->header) {
            out.addSectionHeader(text);
        } else if (manager && !popup && jm_model_getkeypress(model->getModel(), id, nullptr)) {
            // A command unknown to the manager would add nothing.
            model->currentItem = item;
            if (!manager->getCommandForID(id)) {
                juce::ApplicationCommandInfo info(id);
                model->getCommandInfo(id, info);
                manager->registerCommand(info);
            }
            out.addCommandItem(manager, id, text);
            model->currentItem = nullptr;
        } else {
            out.addItem(id ? id : s_madeup_id++, text, item->enabled != 0, item->ticked != 0);
        }
    }
    return out;
}
