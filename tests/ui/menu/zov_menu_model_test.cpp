#include "ui/menu/zov_menu_model.h"

#include "ui/menu/jm_record.h"
#include "ui/window/window_fixture.h"
#include "ui/window/zov_top_level_window.h"

#include "app/interface/jmenu_records.h"
#include "support/menu_fakes.h"
#include "zov/jmenu.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "support/x_window_image.h"
#undef KeyPress // Xlib's event number, not the toolkit's class

namespace {

using zov_test::name_binding;

// A timer that types keys into the open menu once one is modal.
struct menu_typist : juce::Timer {
    std::vector<int> keys;
    void timerCallback() override
    {
        auto *modal = juce::Component::getCurrentlyModalComponent();
        if (!modal)
            return;
        if (keys.empty()) {
            stopTimer();
            return;
        }
        if (auto *peer = modal->getPeer())
            peer->handleKeyPress(juce::KeyPress(keys.front()));
        keys.erase(keys.begin());
    }
};

class menu_model_test : public zov_test::window_test {
protected:
    void SetUp() override
    {
        window_test::SetUp();
        jmenu_init();
        target = zov_test::menu_target_new();
        binding = std::make_unique<name_binding>("menubar_target", target);
    }
    void TearDown() override
    {
        jm_setbar(nullptr);
        jm_shutdown();
        binding.reset();
        object_free(target);
        window_test::TearDown();
    }

    t_jcommand *command(const char *message, const char *shortcut = "")
    {
        return jcommand_new(gensym(message), gensym(message), gensym("menubar_target"), nullptr, gensym(""),
                            gensym(""), gensym(""), gensym(shortcut), 0, 0, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr, 0, nullptr);
    }
    t_jmenu *menu(const char *id)
    {
        return jmenu_new(gensym(id), gensym(id), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0,
                         nullptr);
    }

    static std::vector<juce::PopupMenu::Item> items_of(const juce::PopupMenu &m)
    {
        std::vector<juce::PopupMenu::Item> out;
        for (juce::PopupMenu::MenuItemIterator it(m); it.next();)
            out.push_back(it.getItem());
        return out;
    }

    // The focus on a window of the test: menus close when the application loses it.
    static void focus(juce::Component &c)
    {
        c.getPeer()->grabFocus();
        zov_test::pump_until([&c] { return c.getPeer()->isFocused(); }, 5000);
    }

    // The bar installed and shown in the focused window of a new view.
    ZovTopLevelWindow *window_with_bar(zov_test::t_testview **made = nullptr)
    {
        jm_setbar(jm_getbar());
        zov_test::t_testview *v = make_view();
        auto *w = wind_of(v)->component;
        object_method(v->wind, gensym("vis"));
        if (made)
            *made = v;
        if (w->getMenuBarComponent())
            focus(*w);
        return w;
    }

    zov_test::menu_target *target = nullptr;
    std::unique_ptr<name_binding> binding;
};

TEST_F(menu_model_test, items_become_toolkit_items)
{
    jm_model *bar = jm_getbar();
    ZovMenuModel *zm = ZovMenuModel::of(bar);
    ASSERT_NE(zm, nullptr);
    t_jm *m = jm_new(0, "Items");
    t_jm *sub = jm_new(0, "Sub");
    jm_appenditem(sub, "deep");
    const char *texts[] = {"plain", "", "Header", "ticked off", "keyed", "nested", "unnumbered"};
    for (const char *t : texts)
        jm_appenditem(m, t);
    jm_setcmdid(m, 1, 0x5101);
    m->items->at(1)->separator = 1;
    jm_setheader(m, 3, 1);
    jm_setcmdid(m, 4, 0x5104);
    jm_checkitem(m, 4, 1);
    jm_setitem(m, 4, 0);
    jm_setcmdid(m, 5, 0x5105);
    jm_setitem(m, 5, 0);
    jm_checkitem(m, 5, 1);
    jm_setshortcut(m, 0x5105, 1, 'K', 0, 0);
    jm_assignsubmenu(m, 6, sub);
    jm_setitem(m, 6, 0);
    jm_insertmenu(m, 0);
    zm->registerCommands();

    const auto bar_items = items_of(jm_jucemenu(m, zm, false));
    ASSERT_EQ(bar_items.size(), 7u);
    EXPECT_EQ(bar_items[0].itemID, 0x5101);
    EXPECT_TRUE(bar_items[1].isSeparator);
    EXPECT_TRUE(bar_items[2].isSectionHeader);
    EXPECT_EQ(bar_items[3].text, "ticked off");
    EXPECT_FALSE(bar_items[3].isEnabled);
    EXPECT_TRUE(bar_items[3].isTicked);
    // A command item reports the item's own state through the command.
    EXPECT_EQ(bar_items[4].commandManager, &zm->getCommandManager());
    EXPECT_EQ(bar_items[4].itemID, 0x5105);
    EXPECT_FALSE(bar_items[4].isEnabled);
    EXPECT_TRUE(bar_items[4].isTicked);
    EXPECT_EQ(bar_items[5].text, "nested");
    EXPECT_FALSE(bar_items[5].isEnabled);
    EXPECT_EQ(bar_items[5].itemID, 0);
    ASSERT_NE(bar_items[5].subMenu, nullptr);
    const auto deep = items_of(*bar_items[5].subMenu);
    ASSERT_EQ(deep.size(), 1u);
    const int first_madeup = deep[0].itemID;
    EXPECT_GE(first_madeup, 3000);
    EXPECT_EQ(bar_items[6].itemID, first_madeup + 1);

    // In a popup every item is plain, and made-up ids keep counting.
    const auto popup_items = items_of(jm_jucemenu(m, zm, true));
    EXPECT_EQ(popup_items[4].commandManager, nullptr);
    EXPECT_EQ(popup_items[4].itemID, 0x5105);
    EXPECT_EQ(items_of(*popup_items[5].subMenu)[0].itemID, first_madeup + 2);
    EXPECT_EQ(popup_items[6].itemID, first_madeup + 3);
    jm_delete(m);
    jm_delete(sub);
}

TEST_F(menu_model_test, key_presses_map_to_the_toolkits_keys)
{
    jm_model *bar = jm_getbar();
    ZovMenuModel *zm = ZovMenuModel::of(bar);
    using MK = juce::ModifierKeys;
    const struct {
        t_atom_long id;
        long kind, key, modifiers, fkey;
        juce::KeyPress expected;
    } rows[] = {
        {0x5201, 1, 'S', 1, 0, juce::KeyPress('s', MK::commandModifier | MK::shiftModifier, 's')},
        {0x5202, 1, 'o', 2, 0, juce::KeyPress('o', MK::commandModifier | MK::altModifier, 'o')},
        // The control modifier is the Super key, and binds.
        {0x5203, 1, 'k', 4, 0, juce::KeyPress('k', MK::commandModifier | MK::superModifier, 'k')},
        {0x5204, 2, 16, 0, 3, juce::KeyPress(juce::KeyPress::F3Key)},
        {0x5205, 2, 16, 0, 12, juce::KeyPress(juce::KeyPress::F12Key)},
        {0x5206, 1, 9, 0, 0, juce::KeyPress(juce::KeyPress::backspaceKey, MK::commandModifier, 0)},
    };
    t_jm *m = jm_new(0, "Keys");
    for (const auto &r : rows) {
        jm_appenditem(m, "k");
        jm_setcmdid(m, jm_itemcount(m), r.id);
        jm_setshortcut(m, r.id, r.kind, r.key, r.modifiers, r.fkey);
    }
    jm_setshortcut(m, 0x5201, 1, 'x', 0, 0); // the first definition wins
    // The shown shortcut names the Super key.
    EXPECT_EQ(rows[2].expected.getTextDescription(), "ctrl + super + K");
    jm_insertmenu(m, 0);
    zm->registerCommands();
    auto *mappings = zm->getCommandManager().getKeyMappings();
    for (const auto &r : rows) {
        juce::KeyPress got;
        ASSERT_TRUE(zm->getKeyPress(static_cast<int>(r.id), got)) << r.id;
        EXPECT_EQ(got, r.expected) << r.id << " " << got.getTextDescription();
        EXPECT_EQ(mappings->findCommandForKeyPress(r.expected), r.id) << r.id;
    }
    // The window system's press carries the character the modifiers make:
    // with control, a control character (command+shift+S gives 19).
    EXPECT_EQ(mappings->findCommandForKeyPress(
                  juce::KeyPress('s', MK::commandModifier | MK::shiftModifier, static_cast<juce::juce_wchar>(19))),
              0x5201);
    jm_delete(m);
}

TEST_F(menu_model_test, the_bar_names_its_menus_and_keeps_a_hundred)
{
    jm_model *bar = jm_getbar();
    ZovMenuModel *zm = ZovMenuModel::of(bar);
    std::vector<t_jm *> menus;
    menus.push_back(jm_new(0, "<apple>"));
    for (int i = 1; i <= 101; ++i)
        menus.push_back(jm_new(0, ("M" + std::to_string(i)).c_str()));
    for (t_jm *m : menus)
        jm_insertmenu(m, 0);
    const juce::StringArray names = zm->getMenuBarNames();
    EXPECT_EQ(names.size(), 100);
    EXPECT_FALSE(names.contains("<apple>"));
    EXPECT_EQ(names[0], "M1");
    EXPECT_FALSE(names.contains("M101"));
    EXPECT_EQ(items_of(zm->getMenuForIndex(100, "")).size(), 0u);
    for (t_jm *m : menus)
        jm_delete(m);
}

TEST_F(menu_model_test, a_pending_choice_holds_refreshes_until_it_is_delivered)
{
    ZovMenuModel *zm = ZovMenuModel::of(jm_getbar());
    zm->menuItemChosenAsynchronously(true);
    EXPECT_TRUE(jmenu_updatesinhibited());
    // Delivered: refreshes come back on.
    zm->menuItemChosenAsynchronously(false);
    EXPECT_FALSE(jmenu_updatesinhibited());
    // Never delivered (the bar went): they come back on by themselves.
    zm->menuItemChosenAsynchronously(true);
    EXPECT_TRUE(zov_test::pump_until([] { return !jmenu_updatesinhibited(); }, 5000));
}

// The interface's path: a command with a shortcut in a menu of the bar,
// shown in a window's own menu bar, chosen from it and by its key.
TEST_F(menu_model_test, a_window_shows_the_bar_and_runs_its_commands)
{
    // "ctrl" is the control key: Super here, held with the command key.
    t_jcommand *save = command("menubar_save", "ctrl+k");
    command("menubar_plain");
    t_jmenu *file = menu("MenubarFile");
    jmenu_add(file, save);
    jmenu_add(file, jcommand_lookup(gensym("menubar_plain")));
    jm_insertmenu(file->native, 0);
    zov_test::t_testview *v = nullptr;
    auto *w = window_with_bar(&v);
    ZovMenuModel *zm = ZovMenuModel::getMainMenu();
    ASSERT_NE(zm, nullptr);
    ASSERT_NE(w->getMenuBarComponent(), nullptr);
    // The bar opens its menu as a click on its name does.
    auto *menubar = static_cast<juce::MenuBarComponent *>(w->getMenuBarComponent());
    const int index = zm->getMenuBarNames().indexOf("MenubarFile");
    ASSERT_GE(index, 0);
    menubar->showMenu(index);
    ASSERT_TRUE(zov_test::pump_until([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }));
    // For a look at the bar with its menu open.
    if (const char *shot = std::getenv("ZOV_MENUBAR_SCREENSHOT")) {
        zov_test::pump_for(300);
        (void)std::system(("xwd -root -silent | convert xwd:- " + std::string(shot)).c_str());
    }
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE(zov_test::pump_until([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));

    // A choice is delivered after the menu closed: refreshes stay off until
    // the bar hands the id on. (On this bare server the window's own placing
    // events close an open menu at random, so the id is handed in here.)
    const t_atom_long plain_id = jcommand_lookup(gensym("menubar_plain"))->cmdid;
    zm->menuItemChosenAsynchronously(true);
    EXPECT_TRUE(jmenu_updatesinhibited());
    menubar->handleCommandMessage(static_cast<int>(plain_id));
    EXPECT_FALSE(jmenu_updatesinhibited());
    ASSERT_FALSE(target->received->empty());
    EXPECT_EQ(target->received->back().rfind("menubar_plain", 0), 0u) << target->received->back();

    // Ctrl+Super+K through the window's peer runs the command with that shortcut.
    target->received->clear();
    focus(*w);
    w->getPeer()->handleKeyPress(
        juce::KeyPress('k', juce::ModifierKeys::commandModifier | juce::ModifierKeys::superModifier, 'k'));
    ASSERT_TRUE(zov_test::pump_until([this] { return !target->received->empty(); }));
    EXPECT_EQ(target->received->front().rfind("menubar_save", 0), 0u) << target->received->front();

    // Not wanted, or floating: no bar.
    object_attr_setlong(v->wind, gensym("hasmenu"), 0);
    EXPECT_EQ(w->getMenuBarComponent(), nullptr);
    object_attr_setlong(v->wind, gensym("hasmenu"), 1);
    EXPECT_NE(w->getMenuBarComponent(), nullptr);
    object_attr_setlong(v->wind, gensym("floating"), 1);
    EXPECT_EQ(w->getMenuBarComponent(), nullptr);
    object_attr_setlong(v->wind, gensym("floating"), 0);
    EXPECT_NE(w->getMenuBarComponent(), nullptr);

    // The bar going leaves the window without one.
    jm_destroybar(jm_getbar());
    EXPECT_EQ(w->getMenuBarComponent(), nullptr);
    EXPECT_EQ(ZovMenuModel::getMainMenu(), nullptr);
}

// The application's refresh before a menu shows: the menu's items asked
// of their targets.
void fake_updatemenu(t_object *, t_jm *native)
{
    if (t_jmenu *menu = jmenu_native_owner(native))
        jmenu_update(menu, nullptr);
}

t_object *fake_application()
{
    static t_class *c = nullptr;
    if (!c) {
        c = class_new("menubar_fake_zov", nullptr, nullptr, sizeof(t_object), nullptr, 0, 0);
        class_addmethod(c, fn_cast<method>(fake_updatemenu), "updatemenu", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), c);
    }
    return static_cast<t_object *>(object_alloc(c));
}

// A key press asks the enabler of its command's item, as the item's menu
// does when it opens: only an enabled command runs on its key.
TEST_F(menu_model_test, a_key_runs_its_command_only_while_the_items_enabler_says_enabled)
{
    t_object *app = fake_application();
    name_binding zov("zov", app);
    const struct {
        const char *message;
        const char *shortcut;
        int key;
        long answer; // of "updatecommand"; -1 keeps the item's stored state
        bool runs;
    } rows[] = {
        {"menukey_enabled", "ctrl+j", 'j', 1, true},
        {"menukey_disabled", "ctrl+l", 'l', 0, false},
        {"menukey_nosay", "ctrl+u", 'u', -1, true},
        {"menukey_nested_disabled", "ctrl+y", 'y', 0, false},
        {"menukey_nested_enabled", "ctrl+b", 'b', 1, true},
    };
    t_jmenu *keys = menu("MenukeyMenu");
    t_jmenu *nested = menu("MenukeyNested");
    for (const auto &r : rows) {
        t_jcommand *c = command(r.message, r.shortcut);
        jmenu_add(std::string(r.message).find("nested") != std::string::npos ? nested : keys, c);
        if (r.answer >= 0)
            (*target->answers)[gensym(r.message)] = r.answer;
    }
    jmenu_addsubmenu(keys, nested, nullptr);
    jm_insertmenu(keys->native, 0);
    auto *w = window_with_bar();
    ASSERT_NE(w->getMenuBarComponent(), nullptr);
    for (const auto &r : rows) {
        target->received->clear();
        focus(*w);
        w->getPeer()->handleKeyPress(
            juce::KeyPress(r.key, juce::ModifierKeys::commandModifier | juce::ModifierKeys::superModifier, r.key));
        if (r.runs) {
            ASSERT_TRUE(zov_test::pump_until([this] { return !target->received->empty(); })) << r.message;
            EXPECT_EQ(target->received->front().rfind(r.message, 0), 0u) << target->received->front();
        } else {
            zov_test::pump_for(200);
            EXPECT_TRUE(target->received->empty()) << r.message << ": " << target->received->front();
        }
    }
    // The enabler changing its mind: the same key runs now.
    (*target->answers)[gensym("menukey_disabled")] = 1;
    target->received->clear();
    w->getPeer()->handleKeyPress(
        juce::KeyPress('l', juce::ModifierKeys::commandModifier | juce::ModifierKeys::superModifier, 'l'));
    EXPECT_TRUE(zov_test::pump_until([this] { return !target->received->empty(); }));
    object_free(app);
}

// A notice of the window system that leaves the window where it was (window
// managers send one when a click focuses or raises a window, just as that
// click opens a menu) keeps the menu open.
TEST_F(menu_model_test, the_open_menu_stays_open_when_its_window_is_only_told_where_it_is)
{
    t_jmenu *file = menu("MenubarConfigure");
    command("menubar_configure_item");
    jmenu_add(file, jcommand_lookup(gensym("menubar_configure_item")));
    jm_insertmenu(file->native, 0);
    auto *w = window_with_bar();
    ZovMenuModel *zm = ZovMenuModel::getMainMenu();
    ASSERT_NE(zm, nullptr);
    ASSERT_NE(w->getMenuBarComponent(), nullptr);
    auto *menubar = static_cast<juce::MenuBarComponent *>(w->getMenuBarComponent());
    menubar->showMenu(zm->getMenuBarNames().indexOf("MenubarConfigure"));
    ASSERT_TRUE(zov_test::pump_until([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }));

    zov_test::x_display x;
    Display *display = x.get();
    ASSERT_NE(display, nullptr);
    const auto window = static_cast<Window>(reinterpret_cast<uintptr_t>(w->getPeer()->getNativeHandle()));
    XWindowAttributes at{};
    XGetWindowAttributes(display, window, &at);
    XEvent told{};
    told.xconfigure.type = ConfigureNotify;
    told.xconfigure.send_event = 1;
    told.xconfigure.display = display;
    told.xconfigure.event = told.xconfigure.window = window;
    told.xconfigure.x = at.x;
    told.xconfigure.y = at.y;
    told.xconfigure.width = at.width;
    told.xconfigure.height = at.height;
    XSendEvent(display, window, 0, StructureNotifyMask, &told);
    XFlush(display);
    zov_test::pump_for(300);
    EXPECT_NE(juce::Component::getCurrentlyModalComponent(), nullptr);

    juce::PopupMenu::dismissAllActiveMenus();
    zov_test::pump_until([] { return juce::Component::getCurrentlyModalComponent() == nullptr; });
}

TEST_F(menu_model_test, a_popup_answers_the_chosen_id_or_zero)
{
    t_jm *m = jm_new(0, "Popup");
    jm_appenditem(m, "first");
    jm_appenditem(m, "second");
    jm_setcmdid(m, 1, 0x5301);
    juce::Component holder;
    holder.setBounds(10, 10, 40, 40);
    holder.addToDesktop(0);
    holder.setVisible(true);
    focus(holder);
    const struct {
        std::vector<int> keys;
        bool madeup;
        t_atom_long id;
    } rows[] = {
        {{juce::KeyPress::downKey, juce::KeyPress::returnKey}, false, 0x5301},
        {{juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::returnKey}, true, 0},
        {{juce::KeyPress::escapeKey}, false, 0},
    };
    for (const auto &r : rows) {
        menu_typist typist;
        typist.keys = r.keys;
        typist.startTimer(50);
        const t_atom_long chosen = jm_popup(m, nullptr, 0, 0, 0);
        if (r.madeup)
            EXPECT_GE(chosen, 3000);
        else
            EXPECT_EQ(chosen, r.id);
    }
    jm_delete(m);
}

}
