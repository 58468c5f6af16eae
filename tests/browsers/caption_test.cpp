/*
 * Drives the caption object through its show and hide messages and inspects the bubble window it
 * puts on the desktop. The window exists as soon as show returns but reaches the desktop only
 * after a delay, so the tests pump the message loop before they measure it. Position, text and
 * removal are read back through caption_window and caption_text. The bubble also depends on where
 * the mouse pointer is, so the fixture picks rectangles away from it. One further test covers the
 * bold name of the interface font.
 */
#include "browsers/caption.h"
#include "tests/app/toolkit/toolkit_fixture.h"
#include "core/object/messages/dispatch.h"
#include "support/message_loop_wait.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/systemfont.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

// An owner with the window rectangle the bubble must stay inside.
struct t_owner {
    // Has to be the first member, because the struct is passed around as a t_object.
    t_object ob;
    // Left, top, width and height, in that order, exposed as an attribute of four float64 values
    // read at this offset.
    double windowrect[4];
};

t_object *owner_new(double x, double y, double w, double h)
{
    // Registered once, on the first owner made; every later owner shares the class.
    static t_class *c = [] {
        t_class *k = class_new("caption_test_owner", nullptr, nullptr, sizeof(t_owner), nullptr, 0, 0);
        class_addattr(k, attr_offset_array_new("windowrect", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                               static_cast<long>(offsetof(t_owner, windowrect))));
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *o = static_cast<t_owner *>(object_alloc(c));
    o->windowrect[0] = x;
    o->windowrect[1] = y;
    o->windowrect[2] = w;
    o->windowrect[3] = h;
    return &o->ob;
}

class Caption : public zov_test::toolkit_test {
protected:
    void SetUp() override
    {
        caption_initclass();
        caption = static_cast<t_object *>(object_new(gensym("nobox"), gensym("caption")));
        ASSERT_NE(caption, nullptr);
        // Rectangles away from the pointer, so that the bubble goes by itself.
        const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
        // With the pointer at x 300 the rectangles start at 600, and with it at 800 they start at
        // 200. The widest is 160, so it ends at 360 and stays clear of a pointer at 500 or beyond.
        left = mouse.x < 500 ? 600 : 200;
        top = mouse.y < 400 ? 450 : 50;
    }
    void TearDown() override
    {
        // The caption is freed before the owners it was shown for.
        object_free(caption);
        for (t_object *o : owners)
            object_free(o);
    }
    void show(t_object *owner, t_rect r, const char *text, long side)
    {
        // The rectangle is this function's own copy, so its address is good only during the call.
        object_method(caption, gensym("show"), owner, &r, text, nullptr, nullptr, side, 1L);
    }
    // The bubble once its delay has passed.
    juce::Component *shown()
    {
        juce::Component *c = nullptr;
        // The window is fetched again on each turn because it can be replaced or removed
        // meanwhile. If it never becomes visible, the last value seen is returned, which may be
        // null or a window still off the desktop.
        zov_test::pump_until([&] {
            c = zov_browsers::caption_window(caption);
            return c && c->isOnDesktop() && c->isVisible();
        });
        return c;
    }
    t_object *caption = nullptr;
    std::vector<t_object *> owners;
    int left = 0, top = 0;
};

TEST_F(Caption, the_bubble_shows_after_a_rest_on_the_side_away_from_the_rectangle)
{
    // Large enough that keeping the bubble inside the window doesn't shift any of the four
    // positions.
    t_object *window = owner_new(0, 0, 2000, 2000);
    owners.push_back(window);
    const t_rect r{double(left), double(top), 160, 18};
    // The offsets fit a bubble 26 high. Above, it ends at the rectangle's top, so it starts at top
    // - 26; beside the rectangle of height 18 it is centred, at 9 - 13 = -4.
    const struct {
        long side;
        int x, y; // the bubble's edge nearest the rectangle; -1 centred
    } cases[] = {
        {0, -1, top - 26},      // above
        {1, -1, top + 18},      // below
        {2, left + 160, top - 4}, // to the right
        {3, left, top - 4},       // to the left: its right edge on the rectangle
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.side);
        show(window, r, "Background Color", c.side);
        // Checked before the loop runs: the window has been made but must not be on the desktop
        // yet.
        juce::Component *bubble = zov_browsers::caption_window(caption);
        ASSERT_NE(bubble, nullptr);
        EXPECT_FALSE(bubble->isOnDesktop()) << "waits for the pointer to rest";
        bubble = shown();
        ASSERT_NE(bubble, nullptr);
        const juce::Rectangle<int> b = bubble->getScreenBounds();
        EXPECT_EQ(b.getY(), c.y);
        // On the left side the known edge is the bubble's right one, as its left edge depends on
        // the width of the text. Above and below, only the centre is fixed: left + 160 / 2.
        if (c.side == 3)
            EXPECT_EQ(b.getRight(), c.x);
        else if (c.x >= 0)
            EXPECT_EQ(b.getX(), c.x);
        else
            EXPECT_EQ(b.getCentreX(), left + 80);
        ASSERT_NE(bubble->getPeer(), nullptr);
        EXPECT_EQ(bubble->getPeer()->getStyleFlags() & juce::ComponentPeer::windowHasTitleBar, 0);
        EXPECT_STREQ(zov_browsers::caption_text(caption), "Background Color");
    }
}

TEST_F(Caption, the_bubble_stays_inside_the_owners_window_and_goes_when_the_pointer_is_elsewhere)
{
    t_object *window = owner_new(left, top, 300, 200);
    owners.push_back(window);
    // The rectangle ends at left + 300, exactly the window's right edge, so a bubble placed to its
    // right would lie wholly outside and has to be moved back.
    show(window, {double(left + 280), double(top + 10), 20, 18}, "Text Color", 2);
    juce::Component *bubble = shown();
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->getScreenBounds().getRight(), left + 300) << "moved back inside";
    // No hide is sent here: the bubble leaves by itself, and its text becomes empty with it.
    EXPECT_TRUE(zov_test::pump_until([&] { return zov_browsers::caption_window(caption) == nullptr; }))
        << "neither the rectangle nor the bubble is under the pointer";
    EXPECT_STREQ(zov_browsers::caption_text(caption), "");
}

TEST_F(Caption, a_new_show_replaces_the_bubble_and_hide_or_nothing_to_show_removes_it)
{
    // A null owner is accepted; there is then no window rectangle to stay inside.
    show(nullptr, {double(left), double(top), 80, 18}, "Text Color", 1);
    ASSERT_NE(shown(), nullptr);
    show(nullptr, {double(left), double(top), 80, 18}, "Border Color", 1);
    // The new text is in force at once, before the second bubble's delay has passed.
    EXPECT_STREQ(zov_browsers::caption_text(caption), "Border Color");
    object_method(caption, gensym("hide"));
    EXPECT_EQ(zov_browsers::caption_window(caption), nullptr);
    // A rectangle of zero width counts as nothing to show, as does a null one below, so no window
    // is made.
    show(nullptr, {double(left), double(top), 0, 18}, "empty", 1);
    EXPECT_EQ(zov_browsers::caption_window(caption), nullptr);
    object_method(caption, gensym("show"), nullptr, nullptr, "no rectangle", nullptr, nullptr, 1L, 1L);
    EXPECT_EQ(zov_browsers::caption_window(caption), nullptr);
}

TEST_F(Caption, the_bold_face_of_the_interface_font_replaces_regular_by_bold)
{
    std::string expected = systemfontsym()->s_name;
    const size_t at = expected.find("Regular");
    // A font name without "Regular" is expected back unchanged. Otherwise its 7 letters are
    // replaced, and the last check makes sure no second "Regular" remains.
    if (at != std::string::npos)
        expected.replace(at, 7, "Bold");
    EXPECT_STREQ(systemfontname_bold(), expected.c_str());
    EXPECT_EQ(std::string(systemfontname_bold()).find("Regular"), std::string::npos);
}

}
