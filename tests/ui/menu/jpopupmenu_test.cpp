/*
 * Exercises the popup menu from its items and colours to showing it and reading the choice. Each
 * fixture test gets a fresh menu from SetUp; the tests add items, then look at the toolkit's own
 * item records, at the menu's look object, or at pixels drawn into an image. Tests that open the
 * menu go through show_typing, which first secures the focus and then lets a timer feed keys while
 * the showing call blocks. The focus window is shared by the suite and removed at its end.
 */
#include "ui/menu/jpopupmenu_copy.h"
#include "ui/menu/jpopupmenu_records.h"
#include "ui/ui_services_fixture.h"

#include "graphics/draw/draw_records.h"
#include "support/console_capture.h"
#include "support/x_errors.h"
#include "zov/jcolor.h"
#include "zov/jgraphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

class jpopupmenu : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // On failure the function returns here, before the services are started without a display.
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run the tests under scripts/with-display";
        zov_test::ignore_x_errors();
        zov_test::ui_services_init();
    }
    static void TearDownTestSuite()
    {
        delete s_holder;
        // Cleared so that focus_holder would make a new window instead of using the deleted one.
        s_holder = nullptr;
    }

    void SetUp() override { menu = jpopupmenu_create(); }
    // Runs after a failed ASSERT in the test body as well, so tests need not destroy this menu
    // themselves.
    void TearDown() override { jpopupmenu_destroy(menu); }

    // The items as the toolkit holds them.
    std::vector<juce::PopupMenu::Item> items() const
    {
        std::vector<juce::PopupMenu::Item> out;
        for (juce::PopupMenu::MenuItemIterator it(*menu); it.next();)
            out.push_back(it.getItem());
        return out;
    }

    // Shows the menu, typing the keys into it once it is open; the open
    // menu's screen bounds go to *shown.
    int show_typing(std::function<int()> shower, std::vector<int> keys, juce::Rectangle<int> *shown = nullptr)
    {
        // Works on the message thread from inside the menu's modal loop: each tick sends at most
        // one key, so the menu can handle one before the next arrives.
        struct typist : juce::Timer {
            std::vector<int> keys;
            juce::Rectangle<int> *shown = nullptr;
            void timerCallback() override
            {
                auto *modal = juce::Component::getCurrentlyModalComponent();
                // Not open yet: the tick passes without using up a key.
                if (!modal)
                    return;
                // Taken before the key is sent, because that key may close the menu.
                if (shown)
                    *shown = modal->getScreenBounds();
                if (keys.empty()) {
                    // Reached only if the menu is still open after the last key. Otherwise the
                    // timer ends when t goes out of scope.
                    stopTimer();
                    return;
                }
                // The key goes straight to the menu's peer, not through the X server, so it does
                // not depend on which window has the keyboard.
                if (auto *peer = modal->getPeer())
                    peer->handleKeyPress(juce::KeyPress(keys.front()));
                keys.erase(keys.begin());
            }
        } t;
        t.keys = std::move(keys);
        t.shown = shown;
        // Done before the timer starts, because it may pump messages for seconds while no menu is
        // open.
        focus_holder();
        t.startTimer(50);
        // Blocks until the menu closes; t is a local of this function and so lives through all of
        // its ticks.
        return shower();
    }

    // Menus close when the application loses the focus: a window of the
    // test holds it (a bare server gives it to nobody). One window for the
    // suite: the server's late notices about a new window would close the
    // menu (JUCE dismisses modal menus on them), so they are let in once,
    // with time to spare on a loaded machine.
    static void focus_holder()
    {
        if (!s_holder) {
            s_holder = new juce::Component;
            s_holder->setBounds(10, 10, 40, 40);
            s_holder->addToDesktop(0);
            s_holder->setVisible(true);
            s_holder->getPeer()->grabFocus();
            // Waits at most 5 seconds for the focus, then goes on regardless; the further 500 ms
            // let the late notices in.
            zov_test::pump_until([] { return s_holder->getPeer()->isFocused(); }, 5000);
            zov_test::pump_for(500);
        } else if (!s_holder->getPeer()->isFocused()) {
            // The window is already known to the server here, so a shorter settling time follows
            // than after creating it.
            s_holder->getPeer()->grabFocus();
            zov_test::pump_until([] { return s_holder->getPeer()->isFocused(); }, 5000);
            zov_test::pump_for(150);
        }
    }

    static inline juce::Component *s_holder = nullptr;
    t_jpopupmenu *menu = nullptr;
};

TEST_F(jpopupmenu, items_keep_their_text_state_and_shortcut)
{
    t_jrgba red{1, 0, 0, 1};
    // The two numbers after the colour are checked and disabled: 1, 0 here gives a ticked, enabled
    // item, while 0, 1 on the next one gives an unticked, disabled one. The carriage return in the
    // text comes out as a space.
    jpopupmenu_additem(menu, 1, "one\rtwo", &red, 1, 0, nullptr);
    jpopupmenu_additemwithshortcut(menu, 2, "edit", nullptr, 0, 1, nullptr, nullptr, "e");
    jpopupmenu_additemwithshortcut(menu, 3, "plain", nullptr, 0, 0, nullptr, nullptr, "");
    jpopupmenu_addseparator(menu);
    jpopupmenu_addheader(menu, "Section");
    const auto all = items();
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[0].text, "one two");
    EXPECT_EQ(all[0].itemID, 1);
    EXPECT_TRUE(all[0].isTicked);
    EXPECT_EQ(all[0].colour, juce::Colours::red);
    EXPECT_FALSE(all[1].isEnabled);
    EXPECT_EQ(all[1].shortcutKeyDescription, "shortcut: ctrl + E");
    // An empty shortcut string leaves the description empty, without the "shortcut: " prefix.
    EXPECT_TRUE(all[2].shortcutKeyDescription.isEmpty());
    EXPECT_TRUE(all[3].isSeparator);
    EXPECT_TRUE(all[4].isSectionHeader);
}

TEST_F(jpopupmenu, icons_come_from_surfaces)
{
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 8, 8);
    jpopupmenu_additem(menu, 1, "icon", nullptr, 0, 0, s);
    // Destroyed before the items are read: the item's image must not depend on the caller keeping
    // the surface.
    jgraphics_surface_destroy(s);
    ASSERT_EQ(items().size(), 1u);
    EXPECT_NE(items()[0].image, nullptr);
}

TEST_F(jpopupmenu, colours_with_alpha_zero_are_left_as_they_were)
{
    auto &look = menu->look;
    const auto before = look.findColour(ZovLookAndFeel::popupMenuFillColourId);
    // The order is text, fill, highlighted text, highlighted background. Only the fill has alpha
    // 0, so its white is ignored and the earlier colour stays.
    jpopupmenu_setcolors(menu, {0, 1, 0, 1}, {1, 1, 1, 0}, {0, 0, 1, 1}, {1, 0, 0, 1});
    EXPECT_EQ(look.findColour(juce::PopupMenu::textColourId), juce::Colours::lime);
    EXPECT_EQ(look.findColour(ZovLookAndFeel::popupMenuFillColourId), before);
    EXPECT_EQ(look.findColour(juce::PopupMenu::highlightedTextColourId), juce::Colours::blue);
    EXPECT_EQ(look.findColour(juce::PopupMenu::highlightedBackgroundColourId), juce::Colours::red);
}

TEST_F(jpopupmenu, standard_styles)
{
    zov_test::console_capture console;
    jpopupmenu_setstandardstyle(menu, 3, 0, 0);
    // An undefined style number posts one message, and the menu's style reads 1 afterwards.
    EXPECT_EQ(console.texts(), std::vector<std::string>{"no menu style 3 defined"});
    EXPECT_EQ(menu->look.popupMenuStyle, 1);

    jpopupmenu_setstandardstyle(menu, 1, 0, 0);
    EXPECT_EQ(menu->look.popupMenuItemHeightFactor, 1.5);
    jpopupmenu_setstandardstyle(menu, 2, 6, 0);
    EXPECT_EQ(menu->look.popupMenuStyle, 2);
    // Each style brings its own height factor, 1.5 for style 1 and 1.4 for style 2; the 6 passed
    // along becomes the item indent.
    EXPECT_EQ(menu->look.popupMenuItemHeightFactor, 1.4);
    EXPECT_EQ(menu->look.popupMenuItemIndent, 6);
}

TEST_F(jpopupmenu, a_fixed_width_raises_the_ideal_width)
{
    long w = 0, h = 0;
    t_jfont *font = nullptr;
    jpopupmenu_getdrawinfo(menu, "a", &w, &h, &font);
    // The natural width has to be under 200, or the later check could not tell that the fixed
    // width raised it.
    EXPECT_LT(w, 200);
    EXPECT_GT(h, 0);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->font, menu->look.menuFont);
    // The font handed out belongs to the caller. Passing null for it, as the second call does,
    // asks for the sizes only.
    jfont_destroy(font);
    jpopupmenu_setfixedwidth(menu, 200);
    jpopupmenu_getdrawinfo(menu, "a", &w, &h, nullptr);
    EXPECT_EQ(w, 200);
}

TEST_F(jpopupmenu, owned_submenus_go_with_the_menu_and_copies_stay_the_callers)
{
    t_jpopupmenu *kept = jpopupmenu_create();
    jpopupmenu_additem(kept, 5, "inner", nullptr, 0, 0, nullptr);
    t_jpopupmenu *owned = jpopupmenu_create();
    jpopupmenu_additem(owned, 6, "owned", nullptr, 0, 0, nullptr);
    jpopupmenu_addsubmenu(menu, "kept", kept, 0);
    // Not destroyed in this test: the owned submenu goes when TearDown destroys the menu. The last
    // argument is the disabled flag, hence the two isEnabled checks.
    jpopupmenu_addsubmenu_owned(menu, "owned", owned, 1);
    const auto all = items();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_TRUE(all[0].isEnabled);
    EXPECT_FALSE(all[1].isEnabled);
    ASSERT_NE(all[0].subMenu, nullptr);
    jpopupmenu_destroy(kept); // the menu holds a copy
    // Only the submenu added as owned is recorded; the copied one is not.
    EXPECT_EQ(menu->ownedSubmenus.size(), 1u);
}

// The object is the toolkit menu; a copy holds its items.
TEST_F(jpopupmenu, the_toolkit_menu_is_the_object_and_a_copy_holds_its_items)
{
    jpopupmenu_additem(menu, 3, "three", nullptr, 1, 0, nullptr);
    juce::PopupMenu *own = jpopupmenu_getjucemenu(menu);
    ASSERT_EQ(own, static_cast<juce::PopupMenu *>(menu));
    EXPECT_TRUE(own->containsAnyActiveItems());

    juce::PopupMenu copy = jpopupmenu_copyjucemenu(menu);
    // The iterator refers to the copy, which therefore has to stay alive while it is used.
    juce::PopupMenu::MenuItemIterator it(copy);
    ASSERT_TRUE(it.next());
    EXPECT_EQ(it.getItem().itemID, 3);
    EXPECT_TRUE(it.getItem().isTicked);
    EXPECT_EQ(jpopupmenu_getjucemenu(nullptr), nullptr);
}

TEST_F(jpopupmenu, shows_return_the_chosen_id_and_zero_when_dismissed)
{
    jpopupmenu_additem(menu, 7, "seven", nullptr, 0, 0, nullptr);
    jpopupmenu_additem(menu, 8, "eight", nullptr, 0, 0, nullptr);
    const t_pt at{200, 200};
    const t_rect below{200, 200, 50, 20};
    const std::pair<const char *, std::function<int()>> shows[] = {
        {"point", [&] { return jpopupmenu_popup(menu, at, 0); }},
        {"below a rectangle", [&] { return jpopupmenu_popup_belowrect(menu, below, 0); }},
        {"centred", [&] { return jpopupmenu_popup_centered(menu, at, 0); }},
        {"left of a point", [&] { return jpopupmenu_popup_leftofpt(menu, at, 0, 1); }},
        {"above a rectangle", [&] { return jpopupmenu_popup_aboverect(menu, below, -1); }},
    };
    for (const auto &[name, shower] : shows) {
        // Every way of showing is run twice on the same menu, so a dismissal must not spoil the
        // next showing. Escape gives 0; in the second run the first down reaches 7, the second 8,
        // and return chooses 8.
        EXPECT_EQ(show_typing(shower, {juce::KeyPress::escapeKey}), 0) << name;
        EXPECT_EQ(show_typing(shower, {juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::returnKey}),
                  8)
            << name;
    }
}

TEST_F(jpopupmenu, a_centred_menu_has_its_middle_at_the_point)
{
    // Nine rows make the menu tall enough that one merely starting at the point would have its
    // middle well below 400.
    for (int i = 1; i <= 9; ++i)
        jpopupmenu_additem(menu, i, "item", nullptr, 0, 0, nullptr);
    juce::Rectangle<int> shown;
    show_typing([&] { return jpopupmenu_popup_centered(menu, {300, 400}, 0); }, {juce::KeyPress::escapeKey}, &shown);
    // The rectangle stays empty if the menu never opened, and the check below would then be
    // meaningless.
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_NEAR(shown.getCentreY(), 400, 8);
}

TEST_F(jpopupmenu, the_hover_function_hears_the_highlighted_item)
{
    struct heard {
        std::vector<long> ids;
    } h;
    // The callback is a plain function, so the lambda captures nothing and reaches the list
    // through the data pointer.
    jpopupmenu_setitemcallback([](void *data, const char *, long id, long, long, long) {
        static_cast<heard *>(data)->ids.push_back(id);
    }, &h);
    jpopupmenu_additem(menu, 7, "seven", nullptr, 0, 0, nullptr);
    jpopupmenu_additem(menu, 8, "eight", nullptr, 0, 1, nullptr);
    show_typing([&] { return jpopupmenu_popup(menu, {200, 200}, 0); },
                {juce::KeyPress::downKey, juce::KeyPress::escapeKey});
    // The callback is set without naming a menu, so it would outlast this test and keep a pointer
    // to the local h.
    jpopupmenu_setitemcallback(nullptr, nullptr);
    // One down key gives exactly one call, with id 7; closing by escape adds none.
    EXPECT_EQ(h.ids, std::vector<long>{7});
}

TEST_F(jpopupmenu, paintitem_draws_one_item)
{
    // Cleared to transparent, so any pixel with alpha afterwards was painted by the call.
    juce::Image image(juce::Image::ARGB, 120, 24, true);
    {
        juce::Graphics g(image);
        jpopupmenu_paintitem(menu, &g, {0, 0, 120, 24}, "item", 1, 1);
    }
    int painted = 0;
    // Samples only row 12, the middle of the 24 pixel high item.
    for (int x = 0; x < 120; ++x)
        painted += image.getPixelAt(x, 12).getAlpha() != 0;
    EXPECT_GT(painted, 0);
}

// The toolbar menus take the circle menu's fill, white in the default
// theme, for their headers: on the theme's light menu background the header
// is drawn readable all the same, darkened as other text on a background too
// close to it is.
TEST_F(jpopupmenu, a_header_as_light_as_the_menu_is_drawn_darker)
{
    const t_jrgba light{0.961, 0.961, 0.961, 1}, text{0.118, 0.118, 0.118, 1}, white{1, 1, 1, 1};
    jpopupmenu_setcolors(menu, text, light, white, text);
    jpopupmenu_setheadercolor(menu, white);
    const juce::Colour fill = menu->look.findColour(ZovLookAndFeel::popupMenuFillColourId);

    juce::Image image(juce::Image::RGB, 160, 24, false);
    {
        juce::Graphics g(image);
        // The image was created uncleared; this fill gives every pixel a known value before the
        // header is drawn.
        g.fillAll(fill);
        menu->look.drawPopupMenuSectionHeader(g, {0, 0, 160, 24}, "Section");
    }
    // Starts at the highest brightness. The fill is about 0.96, so a clearly lower result can only
    // come from the header's text.
    float darkest = 1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            darkest = std::min(darkest, image.getPixelAt(x, y).getPerceivedBrightness());
    // darker(0.75) divides each channel by 1.75, so white's 255 becomes 145, a brightness of about
    // 0.57.
    EXPECT_NEAR(darkest, juce::Colours::white.darker(0.75f).getPerceivedBrightness(), 0.02f);
}

TEST(jpopupmenu_options, default_options_name_no_item)
{
    const auto o = jpopupmenu_default_options();
    // The options pack two 32-bit halves into one number: the low half is 0 and the high half,
    // read as signed, is -1, which makes 0xffffffff00000000.
    EXPECT_EQ(static_cast<uint32_t>(o & 0xffffffff), 0u);
    EXPECT_EQ(static_cast<int>(o >> 32), -1);
}

} // namespace
