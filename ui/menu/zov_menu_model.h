// The toolkit's side of the menu model: the bar model that top-level
// windows show in a menu bar of their own, its commands and key presses,
// and the toolkit menus made from "_jm" menus.
#pragma once

#include "ui/menu/jm_menu.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The menu-bar model of one menu model: shows its menus, turns items with
    a key press into command items and hands chosen ids to the menu system. */
class ZovMenuModel : public juce::MenuBarModel,
                     public juce::ApplicationCommandTarget,
                     public juce::FocusChangeListener,
                     public juce::DeletedAtShutdown {
public:
    explicit ZovMenuModel(jm_model *model);
    ~ZovMenuModel() override;

    /** The toolkit side of a model, made on first use; null while the toolkit is not running. */
    static ZovMenuModel *of(jm_model *model);
    /** The model the windows show as their bar, or null. */
    static ZovMenuModel *getMainMenu();

    /** Runs the toolkit's update of the shown bars inside an event context. */
    void handleAsyncUpdate() override;
    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex(int topLevelMenuIndex, const juce::String &menuName) override;
    void menuItemSelected(int menuItemID, int topLevelMenuIndex) override;
    void menuBarActivated(bool) override {}
    void menuItemHighlighted(int menuItemID) override;
    void menuClosed() override;
    void menuItemChosenAsynchronously(bool isPending) override;

    void globalFocusChanged(juce::Component *) override {}
    juce::ApplicationCommandTarget *getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID> &commands) override;
    void getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo &result) override;
    /** Runs commands invoked by their key press; menu choices come through menuItemSelected. */
    bool perform(const InvocationInfo &info) override;

    /** Registers every command of the model, their key presses as default keys. */
    void registerCommands();
    /** The key press defined for a command, if any. */
    bool getKeyPress(juce::CommandID commandID, juce::KeyPress &result) const;

    jm_model *getModel() const noexcept { return model; }
    juce::ApplicationCommandManager &getCommandManager() noexcept { return commandManager; }

    /** The item being turned into a command item: getCommandInfo reports its state.
        Without one, the state of the command's item in the bar, refreshed first. */
    t_jm *currentItem = nullptr;

private:
    jm_model *model;
    bool choicePending = false;
    bool registering = false; // registration reads no item's state
    juce::ApplicationCommandManager commandManager;

    JUCE_DECLARE_WEAK_REFERENCEABLE(ZovMenuModel)
};

/** The toolkit menu of a menu: with a model and not in popup mode, items
    whose command has a key press become command items of its manager;
    items without a command id get made-up ids from 3000. */
juce::PopupMenu jm_jucemenu(t_jm *menu, ZovMenuModel *model, bool popup);

/** The toolkit's key press for one defined by the menu model. */
juce::KeyPress jm_jucekeypress(const jm_keypress &press);
