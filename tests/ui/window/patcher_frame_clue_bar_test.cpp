// A picture of the frame's foot with the clue bar shown: the patcher area,
// the 30-pixel clue bar under it and the pinned bottom toolbar of the
// editor's toolbars. The info bar in the clue bar draws itself in its own
// tests, so it is left out here.
#include "tests/ui/toolbar/toolbar_item_fixture.h"
#include "support/x_errors.h"
#include "tests/graphics/draw/golden_compare.h"
#include "tests/ui/window/program_look.h"

#include <gtest/gtest.h>

namespace {

struct patcher_fill : juce::Component {
    void paint(juce::Graphics &g) override { g.fillAll(juce::Colours::white); }
};

TEST(patcher_frame_clue_bar, a_picture_of_the_clue_bar_between_the_patcher_area_and_the_bottom_toolbar)
{
    zov_test::ignore_x_errors();
    zov_test::toolbar_suite_init();
    zov_test::use_program_look();
    ASSERT_EQ(jmenu_interface_fromfile("zovinterface.json", zov_test::folder_id(zov_test::shipped_interfaces_folder())),
              ERR_NONE);
    {
        zov_test::toolbar_frame shown("patchereditor");
        PatcherFrameComponent &f = *shown.frame;
        f.setSize(400, 140);
        f.setClueBarVisible(true);
        auto &animator = juce::Desktop::getInstance().getAnimator();
        animator.cancelAnimation(f.getBottomContainer(), true);
        animator.sendSynchronousChangeMessage();
        ASSERT_TRUE(f.isClueBarVisible());
        f.getInfoBar()->setVisible(false);
        const auto &bottom = shown.toolbar(PatcherToolbarComponent::bottom);
        ASSERT_TRUE(bottom.isVisible());
        EXPECT_EQ(f.getBottomContainer()->getBounds(),
                  juce::Rectangle<int>(shown.patcher.getX(), bottom.getY() - 30, shown.patcher.getWidth(), 30));
        EXPECT_EQ(shown.patcher.getBottom(), bottom.getY() - 30);
        patcher_fill fill;
        shown.patcher.addAndMakeVisible(fill);
        fill.setBounds(shown.patcher.getLocalBounds());
        zov_test::pump_for(20);
        // Grey where nothing draws: the window's background shows through the empty bar.
        juce::Image picture(juce::Image::ARGB, f.getWidth(), f.getHeight(), true);
        {
            juce::Graphics g(picture);
            g.fillAll(juce::Colour(0xffd8d8d8));
            f.paintEntireComponent(g, false);
        }
        juce::Image foot = picture.getClippedImage({0, f.getHeight() - 80, f.getWidth(), 80});
        zov_test::expect_matches_golden(foot, zov_test::source_folder("tests/ui/window/golden"),
                                        "patcher_frame_clue_bar");
    }
    zov_test::drop_program_look();
}

} // namespace
