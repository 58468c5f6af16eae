// The windows and menus the application draws, in the interface colours
// and faces it ships: each picture is kept as a golden (ZOV_UPDATE_GOLDENS=1
// writes them anew), and every colour id read while drawing must be one
// that "zovcolors.json" sets.
#include "app/dialogs/alerts.h"
#include "app/dialogs/gui/alert_window.h"
#include "app/ui/zov_look_and_feel.h"
#include "graphics/colortools/colorpalettes.h"
#include "graphics/formatpalette/formatpalette.h"
#include "graphics/formatpalette/formatpalette_internal.h"
#include "graphics/formatpalette/palette_boxes.h"
#include "graphics/rectbar/rectbar.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "support/interface_colours.h"
#include "support/message_loop_wait.h"
#include "support/style_boxes.h"
#include "tests/app/toolkit/toolkit_fixture.h"
#include "tests/graphics/colortools/popup_fixture.h"
#include "tests/graphics/draw/golden_compare.h"
#include "tests/graphics/formatpalette/palette_fixture.h"
#include "ui/menu/jpopupmenu_records.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/patcherview.h"
#include "ui/popupholder/jpopupholder.h"
#include "ui/popupholder/popup_holder_component.h"
#include "zov/attr.h"
#include "zov/jpopupmenu.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace zov_colortools;

t_symbol *S(const char *s)
{
    return gensym(s);
}

std::filesystem::path goldens()
{
    return zov_test::source_folder("tests/app/ui/golden");
}

// Takes the picture of the modal component (a menu) once `keys` were typed
// into it, then closes it with Escape; `show` blocks until it is closed.
juce::Image picture_of_menu(const std::function<void()> &show, std::vector<int> keys)
{
    struct taker : juce::Timer {
        std::vector<int> keys;
        juce::Image picture;
        int settle = 3; // ticks for the menu to lay out and repaint
        void timerCallback() override
        {
            juce::Component *modal = juce::Component::getCurrentlyModalComponent();
            if (!modal)
                return;
            if (!keys.empty()) {
                if (auto *peer = modal->getPeer())
                    peer->handleKeyPress(juce::KeyPress(keys.front()));
                keys.erase(keys.begin());
                return;
            }
            if (--settle > 0)
                return;
            if (picture.isNull())
                picture = modal->createComponentSnapshot(modal->getLocalBounds());
            if (auto *peer = modal->getPeer())
                peer->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey));
        }
    } t;
    t.keys = std::move(keys);
    t.startTimer(60);
    show();
    t.stopTimer();
    return t.picture;
}

juce::Image s_alert;

void picture_then_escape(juce::AlertWindow &w)
{
    juce::Component::SafePointer<juce::AlertWindow> window(&w);
    juce::MessageManager::callAsync([window] {
        if (!window)
            return;
        s_alert = window->createComponentSnapshot(window->getLocalBounds());
        static_cast<juce::Component *>(window.getComponent())->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    });
}

juce::MouseEvent event_at(juce::Component *c, juce::Point<float> p)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            c, c, juce::Time::getCurrentTime(), p, juce::Time::getCurrentTime(), 1, false);
}

class interface_pictures : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static zov_test::temp_home *home = new zov_test::temp_home;
        (void)home;
        zov_test::colorpopup_copy_icons();
        zov_test::toolkit_start();
        zov_test::ignore_x_errors();
        simpleprefs_init();
        zov_patcher_init();
        jcolor_initclass();
        patcherview_initclass();
        jpopupholder_initclass();
        zov_test::colorpopup_classes();
        zov_test::colorpopup_icons();
        rectbar_initclass();
        closebutton_initclass();
        formatpalette_initclasses();
        zov_test::load_shipped_interface_colours();
        // Menus close when the program loses the focus: a window holds it.
        holder = new zov_test::desktop_window;
        holder->getPeer()->grabFocus();
        zov_test::pump_until([] { return holder->getPeer()->isFocused(); }, 5000);
        zov_test::pump_for(300);
    }
    static void TearDownTestSuite()
    {
        delete holder;
        holder = nullptr;
        dynamicpalette_shutdown();
        zov_test::toolkit_stop();
    }
    void SetUp() override { g_zov_testing_dialogsuppress = 1; }

    // An alert's window took the focus and went: the holder takes it back.
    static void refocus()
    {
        if (holder->getPeer()->isFocused())
            return;
        holder->getPeer()->grabFocus();
        zov_test::pump_until([] { return holder->getPeer()->isFocused(); }, 5000);
        zov_test::pump_for(150);
    }

    static inline juce::Component *holder = nullptr;
};

// Save, Cancel and Don't Save: their outlines and labels in the console's
// text colour on the alert's own background, the message in bold.
TEST_F(interface_pictures, an_alert_with_three_buttons)
{
    zov_test::asked_colours asked;
    alert_window_setonshow(picture_then_escape);
    s_alert = {};
    EXPECT_EQ(wind_advise(nullptr, "Save changes to \"untitled\" before closing?"), 3);
    alert_window_setonshow(nullptr);
    ASSERT_TRUE(s_alert.isValid());
    zov_test::expect_matches_golden(s_alert, goldens(), "alert_three_buttons");
    s_alert = {};
    EXPECT_FALSE(asked.asked().empty());
    EXPECT_EQ(asked.unset(), std::vector<std::string>{});
}

// The colour popup of a well: the caption lines, the swatches, "mix with
// black", "opacity", the hex field, the palette grid, its name and arrows.
TEST_F(interface_pictures, the_colour_popup)
{
    zov_test::asked_colours asked;
    colorpalettes_reset();
    colorpalettes_init();
    t_object *patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
    auto *well = reinterpret_cast<t_colorwell *>(newobject_sprintf(
        patcher, "@zovclass colorwell @patching_rect 40 30 20 20 @color 0.2 0.4 0.6 1 @colorattrname bgcolor"));
    ASSERT_NE(well, nullptr);
    t_atom a;
    atom_setobj(&a, patcher);
    auto *view = static_cast<t_object *>(object_new_typed(_sym_nobox, S("patcherview"), 1, &a));
    ASSERT_NE(view, nullptr);
    patcherview_set_visible(view, 1);
    void *c = nullptr;
    object_method(view, S("boxcomponent"), &well->box.b_ob, &c);
    auto *box = static_cast<BoxComponent *>(c);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->getContainedComponent(), nullptr);
    box->getContainedComponent()->mouseUp(event_at(box->getContainedComponent(), {10, 10}));
    auto *popup = reinterpret_cast<t_colorpopup *>(well->popup);
    ASSERT_NE(popup, nullptr);
    auto *pv = reinterpret_cast<t_patcherview *>(popup->view);
    ASSERT_NE(pv, nullptr);
    auto *holder = reinterpret_cast<t_jpopupholder *>(pv->holder);
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(holder->component, nullptr);
    zov_test::pump_for(200);
    const juce::Image picture = holder->component->createComponentSnapshot(holder->component->getLocalBounds());
    zov_test::expect_matches_golden(picture, goldens(), "colour_popup");
    EXPECT_EQ(asked.unset(), std::vector<std::string>{});

    box->getContainedComponent()->mouseUp(event_at(box->getContainedComponent(), {10, 10})); // closes it
    object_free(view);
    object_free(patcher);
    zov_test::pump_low_priority_queue();
    colorpalettes_reset();
}

// The format palette over a view whose box is selected: its colour wells,
// font and size fields and the bold and italic marks on the palette
// background, the inheritance bar along the top.
TEST_F(interface_pictures, the_format_palette_over_the_least_view)
{
    zov_test::asked_colours asked;
    t_object *patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
    zov_test::set_floats(patcher, "defrect", {0, 0, 606, 300});
    // A box with two colours, font attributes and a justification.
    zov_test::palette_box_class(2);
    t_object *comment = newobject_sprintf(patcher, "@zovclass fmtbox2 @patching_rect 10 10 120 20 "
                                                   "@colour0 0.9 0.3 0.2 1 @colour1 0.2 0.5 0.8 1");
    ASSERT_NE(comment, nullptr);
    t_atom a;
    atom_setobj(&a, patcher);
    auto *target = static_cast<t_object *>(object_new_typed(_sym_nobox, S("patcherview"), 1, &a));
    ASSERT_NE(target, nullptr);
    atom_setobj(&a, comment);
    object_attr_setvalueof(target, S("selectedboxes"), 1, &a);
    t_formatpalette *x = formatpalette_fromview(formatpalette_createview(target));
    ASSERT_NE(x, nullptr);
    auto *view = reinterpret_cast<t_patcherview *>(x->view);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->patchercomponent, nullptr);
    view->patchercomponent->setBounds(0, 0, static_cast<int>(formatpalette_width(x)), 30);
    const juce::Image picture =
        view->patchercomponent->createComponentSnapshot(view->patchercomponent->getLocalBounds());
    zov_test::expect_matches_golden(picture, goldens(), "format_palette");
    EXPECT_EQ(asked.unset({"colour0", "colour1"}), std::vector<std::string>{});

    object_free(&x->ob);
    object_free(target);
    object_free(patcher);
    zov_test::pump_low_priority_queue();
}

// A dark-style menu (the data grid's and the drop menus'): a section
// header, items, a ticked one, a disabled one and the first one highlighted.
TEST_F(interface_pictures, a_dark_style_popup_menu)
{
    zov_test::asked_colours asked;
    refocus();
    DarkStylePopupMenu menu(0, nullptr);
    menu.addSectionHeader("Format");
    menu.addItem(1, "Decimal");
    menu.addItem(2, "Hexadecimal", true, true);
    menu.addItem(3, "Binary", false);
    menu.addSeparator();
    menu.addItem(4, "Reset");
    const juce::Image picture = picture_of_menu(
        [&] { menu.showMenu(jpopupmenu_juceoptions({200, 200, 40, 20}, 0, 1)); }, {juce::KeyPress::downKey});
    zov_test::pump_for(100); // the closed menu's window goes before its look-and-feel
    ASSERT_TRUE(picture.isValid());
    zov_test::expect_matches_golden(picture, goldens(), "dark_style_menu");
    EXPECT_FALSE(asked.asked().empty());
    EXPECT_EQ(asked.unset(), std::vector<std::string>{});
}

// A menu as the application's context menus fill it: items with a
// shortcut, a ticked and a disabled one, a separator and a submenu, the
// first one highlighted, in the interface font, bold.
TEST_F(interface_pictures, a_plain_menu)
{
    zov_test::asked_colours asked;
    refocus();
    t_jpopupmenu *menu = jpopupmenu_create();
    t_jpopupmenu *zoom = jpopupmenu_create();
    jpopupmenu_additem(zoom, 10, "Zoom In", nullptr, 0, 0, nullptr);
    jpopupmenu_additemwithshortcut(menu, 1, "Copy", nullptr, 0, 0, nullptr, nullptr, "Ctrl+C");
    jpopupmenu_additemwithshortcut(menu, 2, "Paste", nullptr, 0, 1, nullptr, nullptr, "Ctrl+V");
    jpopupmenu_additem(menu, 3, "Snap to Grid", nullptr, 1, 0, nullptr);
    jpopupmenu_addseparator(menu);
    jpopupmenu_addsubmenu_owned(menu, "Zoom", zoom, 0);
    const juce::Image picture =
        picture_of_menu([&] { jpopupmenu_popup(menu, {200, 200}, 0); }, {juce::KeyPress::downKey});
    jpopupmenu_destroy(menu);
    ASSERT_TRUE(picture.isValid());
    zov_test::expect_matches_golden(picture, goldens(), "plain_menu");
    EXPECT_EQ(asked.unset(), std::vector<std::string>{});
}

// The look-and-feel's own parts: tabs, table headers, scroll bars, buttons,
// list rows and section headers.
TEST_F(interface_pictures, the_look_and_feels_parts_read_only_shipped_colours)
{
    zov_test::asked_colours asked;
    auto picture = [](juce::Component &c, int w, int h) {
        c.setBounds(0, 0, w, h);
        return c.createComponentSnapshot(c.getLocalBounds());
    };
    juce::TabbedButtonBar tabs(juce::TabbedButtonBar::TabsAtTop);
    tabs.addTab("main", juce::Colours::transparentBlack, -1);
    tabs.addTab("sub", juce::Colours::transparentBlack, -1);
    tabs.setCurrentTabIndex(0);
    picture(tabs, 300, 24);
    juce::TableHeaderComponent header;
    header.addColumn("Name", 1, 100);
    header.addColumn("Value", 2, 100);
    header.setSortColumnId(1, true);
    picture(header, 220, 20);
    juce::Viewport viewport;
    juce::Component content;
    content.setSize(400, 400);
    viewport.setViewedComponent(&content, false);
    picture(viewport, 100, 100);
    juce::TextButton text("OK");
    juce::ToggleButton toggle("Persist");
    toggle.setToggleState(true, juce::dontSendNotification);
    picture(text, 80, 28);
    picture(toggle, 100, 24);
    auto &look = static_cast<ZovLookAndFeel &>(juce::LookAndFeel::getDefaultLookAndFeel());
    juce::Image rows(juce::Image::ARGB, 200, 40, true);
    {
        juce::Graphics g(rows);
        look.paintRowItem(g, 200, 20, false, false, zov_system_font(13), {}, nullptr, "row", "detail", true);
        look.paintSectionHeader(g, 200, 20, true, "Section", true, true, zov_system_font(13), "3", true);
        look.paintBarBackground(g, 200, 20, false, false);
    }
    EXPECT_GE(asked.asked().size(), 10u);
    EXPECT_EQ(asked.unset(), std::vector<std::string>{});
}

}
