// Snapping of moved and sized boxes: to a neighbour's edge with a guide
// over both, to the spacing margin, to the straight continuation of a cord,
// nothing with both snaps off; arrow-key nudges that only show exact
// alignments and keep their guides a while; the text in the clue.
#include "tests/ui/patcherview/view_drawing_support.h"

#include "ui/clue/jclue.h"
#include "ui/patcherview/component/alignment_guide_component.h"
#include "zov/attr.h"
#include "zov/jbox.h"

namespace {

using zov_test::view_drawing_test;

t_symbol *S(const char *s)
{
    return gensym(s);
}

t_rect rect_of(t_object *box)
{
    t_rect r{};
    jbox_get_patching_rect(box, &r);
    return r;
}

class sizing_listener_test : public view_drawing_test {
protected:
    void SetUp() override
    {
        view_drawing_test::SetUp();
        set_curved_at_startup(0);
        juce::ModifierKeys::currentModifiers = {};
    }
    void TearDown() override
    {
        set_curved_at_startup(1);
        view_drawing_test::TearDown();
    }
    // An unlocked view with the snaps asked for.
    t_object *snapping_view(bool objects, bool grid)
    {
        t_object *v = view(false, 400, 300);
        object_attr_setlong(v, S("snaptoobjects"), objects ? 1 : 0);
        object_attr_setlong(v, S("gridsnap"), grid ? 1 : 0);
        return v;
    }
    static SizingPatcherComponentListener *sizing(t_object *v)
    {
        return dynamic_cast<SizingPatcherComponentListener *>(pc(v)->getListeners()[1].get());
    }
    // Moves the box by the mouse (or the arrows) by (dx, dy) from where it is.
    static void move(t_object *v, t_object *box, double dx, double dy, bool byMouse)
    {
        pc(v)->beginMoveBoxes({box}, "Move", byMouse);
        pc(v)->moveBoxes(dx, dy);
    }
    static void end_move(t_object *v) { pc(v)->endMoveBoxes(false); }
};

TEST_F(sizing_listener_test, a_dragged_box_snaps_to_a_neighbour_with_a_guide_over_both)
{
    t_object *a = box("vdt_box", "20 20 40 20");
    // Wider than a: the centres never meet.
    const t_rect start{100, 100, 60, 20};
    t_object *b = box("vdt_box", "100 100 60 20");
    t_object *v = snapping_view(true, false);
    struct {
        const char *what;
        double dx, dy;
        double left; // where b's left edge ends
        bool guide;
    } rows[] = {
        {"left edges 2 apart", -78, 0, 20, true},
        {"left edges 3 apart", -77, 0, 20, true},
        {"left edges 4 apart", -76, 0, 24, false},
        // Beside a, 2.5 right of its right edge: the margin's 2 apart.
        {"next to a neighbour's right edge", -37.5, -80, 62, true},
    };
    for (const auto &r : rows) {
        move(v, b, r.dx, r.dy, true);
        EXPECT_DOUBLE_EQ(rect_of(b).x, r.left) << r.what;
        AlignmentGuideComponent *guide = sizing(v)->getVerticalGuide();
        EXPECT_EQ(guide != nullptr, r.guide) << r.what;
        if (guide && r.dy == 0) {
            EXPECT_EQ(guide->x1, 20);
            EXPECT_EQ(guide->y1, 20);
            EXPECT_EQ(guide->y2, 120);
        }
        end_move(v);
        jbox_set_patching_rect(b, &start);
    }
    (void)a;
}

TEST_F(sizing_listener_test, nothing_snaps_with_both_snaps_off)
{
    box("vdt_box", "20 20 40 20");
    t_object *b = box("vdt_box", "100 100 40 20");
    t_object *v = snapping_view(false, false);
    move(v, b, -78, 0, true);
    EXPECT_DOUBLE_EQ(rect_of(b).x, 22);
    EXPECT_EQ(sizing(v)->getVerticalGuide(), nullptr);
    EXPECT_EQ(sizing(v)->getHorizontalGuide(), nullptr);
    end_move(v);
}

TEST_F(sizing_listener_test, the_grid_takes_an_axis_no_box_took)
{
    t_object *b = box("vdt_box", "100 100 40 20");
    t_object *v = snapping_view(false, true);
    object_attr_setvalueof(patcher.patcher(), S("gridsize"), 2,
                           std::vector<t_atom>{[] {
                                                   t_atom a;
                                                   atom_setfloat(&a, 15);
                                                   return a;
                                               }(),
                                               [] {
                                                   t_atom a;
                                                   atom_setfloat(&a, 15);
                                                   return a;
                                               }()}
                               .data());
    move(v, b, 3, 7, true);
    EXPECT_DOUBLE_EQ(rect_of(b).x, 105);
    EXPECT_DOUBLE_EQ(rect_of(b).y, 105);
    end_move(v);
}

// Arrow keys catch only exact alignments, never move the boxes, keep the
// guides 950 ms after the last step and tell neither bubble nor clue.
TEST_F(sizing_listener_test, arrow_key_nudges_show_exact_alignments_and_linger)
{
    box("vdt_box", "20 20 40 20");
    t_object *b = box("vdt_box", "21 100 40 20");
    t_object *v = snapping_view(true, false);
    jclue_clear(0, 0);
    move(v, b, -2, 0, false);
    EXPECT_DOUBLE_EQ(rect_of(b).x, 19);
    EXPECT_EQ(sizing(v)->getVerticalGuide(), nullptr);
    pc(v)->moveBoxes(-1, 0);
    EXPECT_DOUBLE_EQ(rect_of(b).x, 20);
    ASSERT_NE(sizing(v)->getVerticalGuide(), nullptr);
    EXPECT_TRUE(zov_clue::last().text.empty());
    end_move(v);
    EXPECT_NE(sizing(v)->getVerticalGuide(), nullptr);
    EXPECT_TRUE(sizing(v)->isTimerRunning());
    EXPECT_EQ(sizing(v)->getTimerInterval(), 950);
    sizing(v)->timerCallback();
    EXPECT_EQ(sizing(v)->getVerticalGuide(), nullptr);

    // By the mouse the guides go when the move ends.
    move(v, b, 1, 0, true);
    EXPECT_NE(sizing(v)->getVerticalGuide(), nullptr);
    end_move(v);
    EXPECT_EQ(sizing(v)->getVerticalGuide(), nullptr);
    EXPECT_FALSE(sizing(v)->isTimerRunning());
}

// A box dragged nearly under its source makes the cord vertical: the guide
// stands 4 right of the other end with 4 left free at both ends.
TEST_F(sizing_listener_test, a_box_snaps_to_make_its_cord_straight)
{
    t_object *a = box("vdt_box", "20 20 40 20");
    t_object *b = box("vdt_box", "100 100 40 20");
    t_object *cord = connect(a, 0, b, 0);
    t_object *v = snapping_view(true, false);
    double sx = 0, sy = 0, ex = 0, ey = 0;
    jpatchline_getstartpoint(cord, &sx, &sy);
    jpatchline_getendpoint(cord, &ex, &ey);
    move(v, b, sx - ex + 2, 0, true);
    jpatchline_getendpoint(cord, &ex, &ey);
    EXPECT_DOUBLE_EQ(ex, sx);
    AlignmentGuideComponent *guide = sizing(v)->getVerticalGuide();
    ASSERT_NE(guide, nullptr);
    EXPECT_DOUBLE_EQ(guide->x1, sx + 4);
    EXPECT_DOUBLE_EQ(guide->y1, sy + 4);
    EXPECT_DOUBLE_EQ(guide->y2, ey - 4);
    end_move(v);
}

TEST_F(sizing_listener_test, the_clue_tells_the_move_by_the_mouse)
{
    box("vdt_box", "20 20 40 20");
    t_object *b = box("vdt_box", "100 100 40 20");
    t_object *c = box("vdt_box", "200 200 40 20");
    t_object *v = snapping_view(false, false);
    // The box's description comes first.
    move(v, b, 7, -4, true);
    EXPECT_EQ(zov_clue::last().headline, "Move Object");
    EXPECT_EQ(zov_clue::last().text, "vdt_box \xce\x94x: 7 \xce\x94y: -4, x: 107 y: 96");
    end_move(v);
    pc(v)->beginMoveBoxes({b, c}, "Move", true);
    pc(v)->moveBoxes(3, 5);
    EXPECT_EQ(zov_clue::last().headline, "Move Objects");
    EXPECT_EQ(zov_clue::last().text, "\xce\x94x: 3 \xce\x94y: 5");
    end_move(v);
    // The end of the move clears the bar at once.
    EXPECT_EQ(zov_clue::last_cleared().kind, 0);
    EXPECT_EQ(zov_clue::last_cleared().extra, 1);
}

}

namespace {

TEST_F(sizing_listener_test, a_picture_of_the_guides)
{
    box("vdt_box", "20 20 40 20");
    box("vdt_box", "200 101 40 20");
    t_object *b = box("vdt_box", "100 100 60 20");
    t_object *v = snapping_view(true, false);
    move(v, b, -78, 0, true);
    ASSERT_NE(sizing(v)->getVerticalGuide(), nullptr);
    ASSERT_NE(sizing(v)->getHorizontalGuide(), nullptr);
    zov_test::expect_matches_golden(snapshot(v), goldens(), "alignment_guides");
    end_move(v);
}

}

namespace {

// The top-left handle of a proportionally growing box: its left edge snaps
// to a neighbour's and the box keeps its ratio; the clue tells the size.
TEST_F(sizing_listener_test, a_proportional_box_sized_to_a_neighbour_keeps_its_ratio)
{
    zov_test::test_box_class("szl_growy", JBOX_CLASSBIT16 | JBOX_GROWY, 1, 1);
    t_object *b = box("szl_growy", "50 50 40 20");
    box("vdt_box", "38 150 30 20");
    t_object *v = snapping_view(true, false);
    pc(v)->beginSizeBoxes({b}, true, 0);
    pc(v)->sizeBoxes(-10, -5);
    const t_rect r = rect_of(b);
    EXPECT_DOUBLE_EQ(r.x, 38);
    EXPECT_DOUBLE_EQ(r.width / r.height, 2);
    EXPECT_NE(sizing(v)->getVerticalGuide(), nullptr);
    EXPECT_EQ(zov_clue::last().headline, "Size Object");
    pc(v)->endSizeBoxes();
    EXPECT_EQ(sizing(v)->getVerticalGuide(), nullptr);
}

}
