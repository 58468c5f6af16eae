/*
 * Tests the close button as a picture and as a control. The paint tests take a snapshot of the
 * component and probe single pixels, once with colours from a box and once with no box, where the
 * interface colours step in. The click test attaches a small listener object to the box and counts
 * the notifications that come from a direct "click" and from the view's button.
 */
#include "graphics/formatpalette/palette_boxes.h"
#include "tests/graphics/formatpalette/palette_fixture.h"

#include "tests/graphics/draw/golden_compare.h"
#include "support/component_holder_view.h"
#include "support/interface_colours.h"
#include "graphics/draw/jgraphics_juce.h"
#include "ui/widgets/close_button.h"
#include "zov/attr.h"
#include "zov/jcolor.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct listener {
    // The object header has to come first, since the memory from object_alloc is used both as a
    // t_object and as this struct.
    t_object ob;
    int heard;
};

void listener_notify(listener *x, t_symbol *, t_symbol *msg, void *, void *)
{
    if (msg == gensym("mousedown"))
        ++x->heard;
}

class closebutton_test : public zov_test::palette_test {};

TEST_F(closebutton_test, paints_a_disc_with_a_cross_in_its_colours)
{
    t_object *b = box("closebutton", "@bgcolor 0 0 1 1 @color 1 1 1 1");
    ASSERT_NE(b, nullptr);
    std::unique_ptr<CloseButton> button = zov_test::component_for_new_view<CloseButton>(b);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->getWantsKeyboardFocus());
    EXPECT_FALSE(button->getMouseClickGrabsKeyboardFocus());
    button->setSize(13, 13);
    const juce::Image c = button->createComponentSnapshot(button->getLocalBounds(), true, 1.0f);
    EXPECT_EQ(c.getPixelAt(0, 0).getAlpha(), 0) << "outside the disc";
    EXPECT_EQ(c.getPixelAt(6, 1), juce::Colour(0, 0, 255)) << "the disc";
    EXPECT_GT(c.getPixelAt(6, 6).getRed(), 128) << "the cross meets in the middle";
    // The cross runs from 0.3 to 0.7 of the 13 pixel side, 3.9 to 9.1. Pixel 2 lies before that
    // range and shows only the disc, 4 lies in it, and 10 is past its end.
    EXPECT_LT(c.getPixelAt(2, 2).getRed(), 64) << "the cross starts 3.9 in";
    EXPECT_GT(c.getPixelAt(4, 4).getRed(), 128);
    EXPECT_LT(c.getPixelAt(10, 10).getRed(), 64) << "and ends at 9.1";
    // New colours show at the next paint.
    object_attr_setparse(b, gensym("bgcolor"), "1 0 0 1");
    const juce::Image red = button->createComponentSnapshot(button->getLocalBounds(), true, 1.0f);
    EXPECT_EQ(red.getPixelAt(6, 1), juce::Colour(255, 0, 0));
    button->setSize(39, 39);
    zov_test::expect_matches_golden(button->createComponentSnapshot(button->getLocalBounds(), true, 1.0f),
                                    zov_test::source_folder("tests/graphics/formatpalette/golden"), "close_button");
}

TEST_F(closebutton_test, a_button_of_no_box_paints_in_the_theme_colours)
{
    zov_test::load_shipped_interface_colours();
    CloseButton button(juce::String("Done"), nullptr);
    button.setSize(13, 13);
    const juce::Image c = button.createComponentSnapshot(button.getLocalBounds(), true, 1.0f);
    t_jrgba disc{};
    jcolor_getcolor(gensym("toolbar_enabled_off"), &disc, nullptr);
    // A see-through colour would be blended in the snapshot and could not be compared with the
    // theme's value directly.
    ASSERT_EQ(disc.alpha, 1.0);
    const juce::Colour shown = c.getPixelAt(6, 1), wanted = juce_color_from_jrgba(&disc);
    EXPECT_NEAR(shown.getRed(), wanted.getRed(), 1);
    EXPECT_NEAR(shown.getGreen(), wanted.getGreen(), 1);
    EXPECT_NEAR(shown.getBlue(), wanted.getBlue(), 1);
}

TEST_F(closebutton_test, a_click_tells_whoever_is_attached)
{
    t_object *b = box("closebutton");
    ASSERT_NE(b, nullptr);
    // Nobody attached: nothing happens.
    object_method(b, gensym("click"));
    // Static, so that the class is made only once however often the test body runs.
    static t_class *c = [] {
        t_class *k = class_new("closebutton_listener", nullptr, nullptr, sizeof(listener), nullptr, 0, 0);
        class_addmethod(k, fn_cast<method>(listener_notify), "notify", ATOM_PRIVATE, 0);
        return k;
    }();
    auto *l = static_cast<listener *>(object_alloc(c));
    l->heard = 0;
    object_attach_byptr_register(l, b, _sym_box);
    object_method(b, gensym("click"));
    // A click on the view's button reaches the box as "click".
    std::unique_ptr<CloseButton> button = zov_test::component_for_new_view<CloseButton>(b);
    ASSERT_NE(button, nullptr);
    button->triggerClick();
    // triggerClick only posts a message, so the loop has to run for a moment before the click
    // arrives.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    // One from the direct call and one from the button; the click sent before attaching is not
    // counted.
    EXPECT_EQ(l->heard, 2);
    // Detached while both objects still exist, so that the box keeps no pointer to a freed
    // listener.
    object_detach_byptr(l, b);
    object_free(l);
}

}
