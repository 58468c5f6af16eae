// Pictures of a view: no selection highlight and the selection kept, a
// capture limited to the selected boxes and their cords, the fade time and
// the rendering flag while drawing, the area taken, and the PDF page.
#include "tests/graphics/pdf/pdf_tools.h"
#include "tests/ui/patcherview/view_drawing_support.h"
#include "ui/patcherview/patcherview_internal.h"

#include "support/console_capture.h"
#include "support/log_files.h"
#include "graphics/draw/jgraphics_juce.h"
#include "zov/jgraphics.h"
#include "zov/path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zov_test::view_drawing_test;

// Takes pictures of a view as images and as PDF pages, and checks both what they hold and that the
// view is left as it was. One route is createPatcherSnapshot on the component; the other goes
// through the patcherview functions for an area at a zoom or for a PDF. Each capture changes the
// view's state for a moment (selection, visibility, fade time, zoom), so tests record that state
// before and compare it afterwards. A probe component placed in the content reports what held
// during the drawing itself.
class patcher_component_snapshot_test : public view_drawing_test {
protected:
    static void SetUpTestSuite() { view_drawing_test::SetUpTestSuite(); }
    static t_patcherview *pv(t_object *v) { return reinterpret_cast<t_patcherview *>(v); }
};

// Notes the fade time and the rendering flag whenever it paints.
struct paint_probe : juce::Component {
    explicit paint_probe(PatcherComponent *c) : owner(c) {}
    void paint(juce::Graphics &) override
    {
        // Paint runs inside the capture, so these are the values in force while drawing; the test
        // reads them once the capture has put everything back.
        fadetime = PatcherComponent::s_boxfadetime;
        rendering = owner->isRenderingSnapshot();
    }
    PatcherComponent *owner;
    // No painted value equals -1, so a probe that was never painted cannot pass for one that saw a
    // fade time of 0.
    int fadetime = -1;
    bool rendering = false;
};

TEST_F(patcher_component_snapshot_test, the_picture_has_no_selection_highlight_and_the_selection_stays)
{
    t_object *a = box("vdt_box", "10 10 40 20");
    t_object *b = box("vdt_box", "100 60 30 30");
    t_object *cord = connect(a, 0, b, 0);
    t_object *v = view(false);
    const juce::Image plain = pc(v)->createPatcherSnapshot(nullptr, false, false, nullptr, 0);
    select_boxes(v, {a});
    select_cords(v, {cord});
    // Draws the content directly to show that the selection does paint something. Without this,
    // the picture matching the plain one would prove nothing.
    const juce::Image highlighted = pc(v)->getContentComponent()->createComponentSnapshot(
        pc(v)->getContentComponent()->getLocalBounds(), true, 1.0f);
    const juce::Image taken = pc(v)->createPatcherSnapshot(nullptr, false, false, nullptr, 0);
    EXPECT_FALSE(same_pixels(highlighted, plain));
    EXPECT_TRUE(same_pixels(taken, plain));
    EXPECT_EQ(pc(v)->getSelectedBoxObjects(), std::vector<t_object *>{a});
    EXPECT_EQ(pc(v)->getSelectedCordObjects(), std::vector<t_object *>{cord});
}

TEST_F(patcher_component_snapshot_test, selected_only_takes_the_selected_boxes_their_cord_and_a_margin)
{
    t_object *a = box("vdt_box", "10 10 40 20");
    t_object *b = box("vdt_box", "100 60 30 30");
    t_object *between = box("vdt_box", "60 40 20 10");
    t_object *hidden = box("vdt_box", "20 70 20 10");
    t_object *joined = connect(a, 0, b, 0);
    t_object *other = connect(a, 1, between, 0);
    t_object *v = view(false);
    // Hidden before the capture, to tell restoring each component's earlier state from simply
    // showing all of them afterwards.
    bc(v, hidden)->setVisible(false);
    select_boxes(v, {a, b});
    // The boxes span 120 by 80, and 10 on each side makes 140 by 100. The margin moves the
    // picture's corner to canvas (0, 0), so pixels and canvas units agree below.
    const juce::Image image = pc(v)->createPatcherSnapshot(nullptr, true, false, nullptr, 0);
    // The span (10, 10) to (130, 90) and 10 around it.
    ASSERT_EQ(image.getBounds(), juce::Rectangle<int>(0, 0, 140, 100));
    // Lies in the margin, where no box reaches, and so gives the bare canvas colour to compare
    // with.
    const juce::Colour canvas = image.getPixelAt(2, 2);
    // Inside the box between the two, which covers 60 to 80 across and 40 to 50 down.
    EXPECT_EQ(image.getPixelAt(70, 49), canvas) << "the unselected box is not drawn";
    EXPECT_NE(image.getPixelAt(20, 20), canvas) << "a selected box is drawn";
    EXPECT_NE(image.getPixelAt(110, 75), canvas);
    // Every component is as it was, the one hidden before too.
    for (t_object *box : {a, b, between})
        EXPECT_TRUE(bc(v, box)->isVisible());
    EXPECT_FALSE(bc(v, hidden)->isVisible());
    EXPECT_TRUE(pc(v)->getPatchlineComponent(joined)->isVisible());
    EXPECT_TRUE(pc(v)->getPatchlineComponent(other)->isVisible());
    EXPECT_EQ(pc(v)->getSelectedBoxObjects(), (std::vector<t_object *>{a, b}));
}

TEST_F(patcher_component_snapshot_test, no_fade_holds_the_fade_time_at_zero_only_while_drawing)
{
    box("vdt_box", "10 10 40 20");
    t_object *v = view(false);
    // A local that the content does not own, since adding it by reference leaves ownership here;
    // it is taken out again at the end of the test.
    paint_probe probe(pc(v));
    probe.setBounds(0, 0, 20, 20);
    pc(v)->getContentComponent()->addAndMakeVisible(probe);
    const int before = PatcherComponent::s_boxfadetime;
    for (bool noFade : {true, false}) {
        SCOPED_TRACE(noFade);
        pc(v)->createPatcherSnapshot(nullptr, false, noFade, nullptr, 0);
        EXPECT_EQ(probe.fadetime, noFade ? 0 : before);
        EXPECT_TRUE(probe.rendering);
        // The fade time is static and so shared by all views: a capture that left it at 0 would
        // switch off fading everywhere.
        EXPECT_EQ(PatcherComponent::s_boxfadetime, before);
        EXPECT_FALSE(pc(v)->isRenderingSnapshot());
    }
    pc(v)->getContentComponent()->removeChildComponent(&probe);
}

TEST_F(patcher_component_snapshot_test, the_area_is_the_rectangle_at_the_zoom_or_else_all_the_content)
{
    box("vdt_box", "10 10 40 20");
    t_object *v = view(false, 200, 120);
    // Noted before the captures, which must neither scroll the view nor leave their zoom behind.
    const juce::Point<int> at = pc(v)->getViewport()->getViewPosition();
    struct row {
        t_rect rect;
        double zoom;
        int width, height;
    } rows[] = {
        {{10, 10, 50, 20}, 2, 100, 40},
        {{10, 10, 50, 20}, 1, 50, 20},
        {{10.5, 10, 20, 10}, 1, 21, 10},
        {{10, 10, 0, 20}, 1, pc(v)->getContentComponent()->getWidth(), pc(v)->getContentComponent()->getHeight()},
    };
    for (row &r : rows) {
        SCOPED_TRACE(r.rect.width);
        t_jsurface *s = patcherview_detail::patcherview_dogetimage_ex(pv(v), &r.rect, 0, 0, r.zoom);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(jgraphics_image_surface_get_width(s), r.width);
        EXPECT_EQ(jgraphics_image_surface_get_height(s), r.height);
        // The surface belongs to the caller, so each row frees its own.
        jgraphics_surface_destroy(s);
        EXPECT_DOUBLE_EQ(patcherview_get_zoomfactor(v), 1.0);
        EXPECT_EQ(pc(v)->getViewport()->getViewPosition(), at);
    }
}

TEST_F(patcher_component_snapshot_test, the_pdf_page_is_the_view_at_zoom_one_and_the_zoom_comes_back)
{
    t_object *a = box("vdt_box", "10 10 40 20");
    t_object *b = box("vdt_box", "100 60 30 30");
    connect(a, 0, b, 0);
    t_object *v = view(true, 200, 120);
    // Set away from 1, so that a page drawn at the view's zoom would come out at the wrong size
    // and a zoom not put back would show.
    patcherview_set_zoomfactor(v, 1.5);
    zov_test::temp_folder dir;
    short folder = 0;
    char name[MAX_PATH_CHARS];
    // Splits the full path into the folder number and the file name that the PDF function takes;
    // name needs room for MAX_PATH_CHARS.
    ASSERT_EQ(path_frompotentialpathname((dir / "view.pdf").c_str(), &folder, name), 0);
    t_rect r{0, 0, 150, 100};
    patcherview_detail::patcherview_renderpdf(pv(v), &r, name, folder);
    EXPECT_DOUBLE_EQ(patcherview_get_zoomfactor(v), 1.5);
    const std::string file = dir / "view.pdf";
    // One canvas unit is one point on the page. The text is matched literally, spaces included, as
    // the tool prints it.
    EXPECT_NE(zov_test::pdf_info(file).find("Page size:       150 x 100 pts"), std::string::npos);
    // The same rectangle as an image at zoom 1 is the reference for the page.
    t_jsurface *s = patcherview_detail::patcherview_dogetimage_ex(pv(v), &r, 0, 0, 1);
    ASSERT_NE(s, nullptr);
    const juce::Image raster = *jgraphics_image_from_surface(s);
    const juce::Image page = zov_test::pdf_raster(file);
    ASSERT_TRUE(page.isValid());
    // The boxes are layer images with soft masks, which poppler shows a
    // fraction of a pixel smeared: their one-pixel borders differ.
    EXPECT_LE(zov_test::share_off(page, raster), 0.03);
    zov_test::expect_matches_golden(page, goldens(), "pdf_page_raster");
    jgraphics_surface_destroy(s);
}

TEST_F(patcher_component_snapshot_test, a_pdf_name_in_no_folder_posts_the_error_and_writes_nothing)
{
    box("vdt_box", "10 10 40 20");
    t_object *v = view(false);
    zov_test::console_capture console;
    // The folder number matches no folder, so the save fails and the image that comes back is not
    // valid.
    const juce::Image image = pc(v)->createPatcherSnapshot(nullptr, false, false, "lost.pdf", 31999);
    EXPECT_FALSE(image.isValid());
    bool posted = false;
    // Looks through all the rows, so other messages on the console do no harm; the error must be
    // posted without an object.
    for (const auto &row : console.rows())
        posted = posted || (row.kind == 1 && row.object == nullptr && row.text == "lost.pdf: error saving file");
    EXPECT_TRUE(posted);
}

}
