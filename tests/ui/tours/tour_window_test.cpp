// A tour in its window: the stop's overlay over the tour window's frame,
// the stop's patcher in its middle, and the next stop sliding in.
#include "ui/tours/tourguide.h"
#include "ui/tours/tourholder.h"
#include "tests/graphics/draw/golden_compare.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "objects/control/common/internals.h"
#include "support/patcher_fixture.h"
#include "support/search_path.h"
#include "ui/window/patcher_frame_component.h"
#include "zov/jpatcher_api.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class tour_window_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::editor_views_init();
        zov_patcher_internals_init();
        zov_internals_init();
        tourguide_initclass();
    }
    void SetUp() override
    {
        const char *source = std::getenv("ZOV_TEST_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        zov_test::search_path_set({std::string(source) + "/tests/fixtures/tours"});
    }
};

}

TEST_F(tour_window_test, the_stop_lies_over_the_tour_window_and_the_next_slides_in)
{
    t_atom file;
    atom_setsym(&file, gensym("basic.zovtour"));
    auto *x = static_cast<t_tourguide *>(object_new_typed(_sym_box, gensym("tourguide"), 1, &file));
    ASSERT_NE(x, nullptr);
    object_method(x, gensym("bang"));
    ASSERT_NE(x->tourView, nullptr);
    ASSERT_NE(x->stopView, nullptr);
    TourHolderComponent *holder = tourholder_component(x->holder);
    ASSERT_NE(holder, nullptr);
    zov_test::pump_for(100);
    void *frame = nullptr;
    object_method(x->tourView, gensym("getframecomponent"), &frame);
    ASSERT_NE(frame, nullptr);
    auto *f = static_cast<PatcherFrameComponent *>(frame);
    EXPECT_EQ(holder->getParentComponent(), f);
    EXPECT_TRUE(holder->isVisible());
    EXPECT_EQ(holder->getBounds(), f->getLocalBounds());
    // Two masks in the stop: one over a box, one for a command no toolbar
    // entry carries, which is left out.
    EXPECT_EQ(x->masks->size(), 1u);
    EXPECT_EQ(x->buttonCommands->count(gensym("presentation")), 1u);
    // The window shows the stop's own background; the overlay dims it
    // except in the mask's hole (the stop lies centred: the mask's box at
    // 20, 120 is at 140, 210).
    const juce::Image shot = f->createComponentSnapshot(f->getLocalBounds(), true, 1.0f);
    const auto near = [](juce::Colour c, int r, int g, int b) {
        return std::abs(c.getRed() - r) <= 2 && std::abs(c.getGreen() - g) <= 2 && std::abs(c.getBlue() - b) <= 2;
    };
    EXPECT_TRUE(near(shot.getPixelAt(165, 235), 51, 102, 153)) << shot.getPixelAt(165, 235).toString();
    EXPECT_TRUE(near(shot.getPixelAt(600, 400), 38, 77, 115)) << shot.getPixelAt(600, 400).toString();

    tourguide_doselector(x, gensym("next"));
    holder = tourholder_component(x->holder);
    ASSERT_NE(holder, nullptr);
    // Moving forward: the new stop starts as a strip at the right edge.
    EXPECT_EQ(holder->getWidth(), 1);
    EXPECT_EQ(holder->getRight(), f->getWidth());
    // Its slide ends at the frame's size.
    juce::Desktop::getInstance().getAnimator().cancelAnimation(holder, true);
    EXPECT_EQ(holder->getBounds(), f->getLocalBounds());
    object_free(x);
    zov_test::pump_low_priority_queue();
}

// A stop open for editing: the overlay dims the window but for a hole round
// each of its two masks, whose outlines are dashed.
TEST_F(tour_window_test, an_editable_stop_shows_two_holes_with_dashed_masks)
{
    t_atom file;
    atom_setsym(&file, gensym("twoholes.zovtour"));
    auto *x = static_cast<t_tourguide *>(object_new_typed(_sym_box, gensym("tourguide"), 1, &file));
    ASSERT_NE(x, nullptr);
    object_method(x, gensym("bang"));
    ASSERT_NE(x->tourView, nullptr);
    ASSERT_NE(x->stopView, nullptr);
    EXPECT_EQ(x->masks->size(), 2u);
    zov_test::pump_for(100);
    void *frame = nullptr;
    object_method(x->tourView, gensym("getframecomponent"), &frame);
    ASSERT_NE(frame, nullptr);
    auto *f = static_cast<PatcherFrameComponent *>(frame);
    const juce::Image shot = f->createComponentSnapshot(f->getLocalBounds(), true, 1.0f);
    zov_test::expect_matches_golden(shot, zov_test::source_folder("tests/ui/tours/golden"), "tour_overlay_two_holes");
    object_free(x);
    zov_test::pump_low_priority_queue();
}
