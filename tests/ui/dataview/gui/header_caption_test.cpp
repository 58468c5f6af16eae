// The caption over a grid's column header: where it goes and when it shows.
#include "tests/ui/dataview/grid_fixture.h"
#include "tests/ui/ui_services_fixture.h"
#include "ui/dataview/gui/data_view_component.h"
#include "ui/dataview/gui/header_caption.h"

#include "support/x_errors.h"
#include "tests/graphics/draw/golden_compare.h"
#include "zov/jcolor.h"

namespace {

// A fixture whose grid has two columns, a clue message for headers and captions switched on. The
// tracker belongs to the view, so the pointer is of no use once the view is reset.
class header_caption_test : public zov_test::grid_test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::ignore_x_errors();
        zov_test::ui_services_init();
    }
    void SetUp() override
    {
        grid_test::SetUp();
        jdataview_addcolumn(grid, gensym("text"), nullptr, 0);
        jdataview_addcolumn(grid, gensym("number"), nullptr, 0);
        jdataview_setcolumnheadercluemsg(grid, gensym("headerclue"));
        jdataview_setshowcolumnheadercaptions(grid, 1);
        view = std::make_unique<DataViewComponent>(grid);
        jdataview_attachview(grid, view.get(), nullptr, nullptr);
        view->setSize(300, 200);
        tracker = view->getCaptionTracker();
    }
    void TearDown() override
    {
        // The grid is told while its attached view still exists; the view goes next and the base
        // class cleans up last.
        jdataview_patcherinvis(grid, nullptr);
        view.reset();
        grid_test::TearDown();
    }
    void show(const char *column)
    {
        // Drops the caption of an earlier call, so that a null caption afterwards means this call
        // made none.
        tracker->caption.reset();
        tracker->columnId = static_cast<int>(jdataview_colname2id(grid, gensym(column)));
        tracker->showCaption();
    }

    std::unique_ptr<DataViewComponent> view;
    TableHeaderCaptionTracker *tracker = nullptr;
};

TEST(header_caption, sits_centred_right_above_the_header)
{
    // The caption is 14 wider than its text and 26 high. Here 40 + 14 = 54, centred on x 140 gives
    // 113, and 300 - 26 = 274 puts its bottom edge on the header's top.
    EXPECT_EQ(TableHeaderCaptionTracker::captionPosition({100, 300, 80, 22}, 40), juce::Rectangle<int>(113, 274, 54, 26));
    EXPECT_EQ(TableHeaderCaptionTracker::captionPosition({0, 30, 31, 22}, 11), juce::Rectangle<int>(3, 4, 25, 26));
}

TEST_F(header_caption_test, shows_only_a_clue_other_than_the_label)
{
    ASSERT_NE(tracker, nullptr);
    show("number");
    ASSERT_NE(tracker->caption, nullptr);
    EXPECT_EQ(tracker->caption->text, "The number");
    EXPECT_TRUE(tracker->caption->isOnDesktop());
    EXPECT_EQ(tracker->caption->getHeight(), 26);
    show("text");
    EXPECT_EQ(tracker->caption, nullptr);
    jdataview_setshowcolumnheadercaptions(grid, 0);
    show("number");
    EXPECT_EQ(tracker->caption, nullptr);
}

// Overwrites a colour that is already registered and registers it otherwise, so the golden image
// does not depend on which tests ran before.
void define_colour(const char *name, t_jrgba c)
{
    if (jcolor_lookup(gensym(name)))
        jcolor_setcolor(gensym(name), &c, &c);
    else
        jcolor_new(gensym(name), &c, &c, 0, name, "test", "");
}

TEST_F(header_caption_test, a_caption)
{
    define_colour("toolbar_background_active", {0.2, 0.2, 0.25, 1});
    define_colour("toolbar_enabled_off", {0.9, 0.9, 0.9, 1});
    show("number");
    ASSERT_NE(tracker->caption, nullptr);
    TableHeaderCaptionComponent &c = *tracker->caption;
    juce::Image image(juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    {
        // The inner scope ends the drawing context before the image is compared.
        juce::Graphics g(image);
        c.paintEntireComponent(g, false);
    }
    zov_test::expect_matches_golden(image, zov_test::source_folder("tests/ui/dataview/gui/golden"), "caption");
}

}
