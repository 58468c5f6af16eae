// The scaling frame around selected boxes: shown and taken away by the
// scale command, gone with a selection change; dragging its corner scales
// the boxes' places, and their sizes in scale mode (spacing mode with
// command), and the corners of the cords between them.
#include "tests/ui/patcherview/shown_view_support.h"

#include "ui/clue/jclue.h"
#include "zov/attr.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"

#include <vector>

namespace {

using rect = std::vector<double>;

class box_scaling_component_test : public zov_test::shown_view_test {
protected:
    PatcherComponent *show() { return shown_view_test::show(false, 400, 300); }
    static rect rect_of(t_object *b) { return zov_test::attr_numbers(b, "patching_rect"); }
};

TEST_F(box_scaling_component_test, the_scale_command_toggles_the_frame_and_a_selection_change_removes_it)
{
    t_object *a = box("vdt_box", "20 20 40 20");
    t_object *b = box("vdt_box", "120 20 40 20");
    PatcherComponent *c = show();
    c->handle_scale_menu(0);
    EXPECT_EQ(c->getBoxScaling(), nullptr) << "nothing selected";
    select_boxes(v, {a, b});
    c->handle_scale_menu(0);
    ASSERT_NE(c->getBoxScaling(), nullptr);
    EXPECT_TRUE(c->isScaleActive());
    const t_rect span = c->getBoxScaling()->getSpan();
    EXPECT_EQ(rect({span.x, span.y, span.width, span.height}), (rect{20, 20, 140, 20}));
    c->handle_scale_menu(1);
    EXPECT_TRUE(c->isScaleSpaceActive());
    EXPECT_FALSE(c->isScaleActive());
    c->handle_scale_menu(1);
    EXPECT_EQ(c->getBoxScaling(), nullptr) << "the same mode again";
    c->handle_scale_menu(0);
    select_boxes(v, {a});
    EXPECT_EQ(c->getBoxScaling(), nullptr) << "the selection changed";
}

// Two boxes 100 apart scaled to twice the span from the bottom-right handle.
TEST_F(box_scaling_component_test, a_corner_drag_scales_places_and_by_mode_sizes)
{
    struct {
        int mode;
        juce::ModifierKeys m;
        rect a, b;
    } cases[] = {
        {0, {}, {20, 20, 80, 40}, {220, 20, 80, 40}},
        {1, {}, {20, 20, 40, 20}, {220, 20, 40, 20}},
        {1, juce::ModifierKeys::commandModifier, {20, 20, 80, 40}, {220, 20, 80, 40}},
    };
    t_object *a = box("vdt_box", "20 20 40 20");
    t_object *b = box("vdt_box", "120 20 40 20");
    for (const auto &c : cases) {
        TearDown();
        SetUp();
        object_attr_setparse(a, gensym("patching_rect"), "20 20 40 20");
        object_attr_setparse(b, gensym("patching_rect"), "120 20 40 20");
        PatcherComponent *pc = show();
        select_boxes(v, {a, b});
        pc->handle_scale_menu(c.mode);
        ASSERT_NE(pc->getBoxScaling(), nullptr);
        mouse(160, 40, false, c.m);
        mouse(160, 40, true, c.m);
        mouse(230, 50, true, c.m);
        mouse(300, 60, true, c.m);
        mouse(300, 60, false, c.m);
        EXPECT_EQ(rect_of(a), c.a) << c.mode;
        EXPECT_EQ(rect_of(b), c.b) << c.mode;
        const t_rect span = pc->getBoxScaling()->getSpan();
        EXPECT_EQ(span.x + span.width, c.b[0] + c.b[2]) << "the frame follows";
    }
}

// With shift the frame keeps its aspect: a drag of the right edge alone
// scales the spacing in height too (spacing mode: the sizes stay).
TEST_F(box_scaling_component_test, shift_keeps_the_frames_aspect)
{
    t_object *a = box("vdt_box", "20 20 40 20");
    t_object *b = box("vdt_box", "120 40 40 20");
    PatcherComponent *pc = show();
    select_boxes(v, {a, b});
    pc->handle_scale_menu(1);
    ASSERT_NE(pc->getBoxScaling(), nullptr);
    // The right edge's handle, at the middle of the span's right side (160, 40).
    const juce::ModifierKeys shift = juce::ModifierKeys::shiftModifier;
    mouse(160, 40, false, shift);
    mouse(160, 40, true, shift);
    mouse(230, 40, true, shift);
    mouse(300, 40, true, shift);
    mouse(300, 40, false, shift);
    // Twice as wide, so twice as high about the middle: 0 … 80 from 20 … 60.
    EXPECT_EQ(rect_of(a), (rect{20, 0, 40, 20}));
    EXPECT_EQ(rect_of(b), (rect{220, 40, 40, 20}));
}

// A cord between framed boxes keeps its corner at the same place relative
// to the frame while it scales.
TEST_F(box_scaling_component_test, corners_of_cords_between_the_boxes_scale_with_the_frame)
{
    t_object *a = box("vdt_box", "20 20 40 20");
    t_object *b = box("vdt_box", "120 120 40 20");
    t_object *cord = connect(a, 0, b, 0);
    object_attr_setparse(cord, gensym("midpoints"), "90 80");
    PatcherComponent *pc = show();
    select_boxes(v, {a, b});
    pc->handle_scale_menu(0);
    ASSERT_NE(pc->getBoxScaling(), nullptr);
    const t_rect before = pc->getBoxScaling()->getSpan();
    const rect m0 = zov_test::attr_numbers(cord, "midpoints");
    ASSERT_EQ(m0.size(), 2u);
    const float right = float(before.x + before.width), bottom = float(before.y + before.height);
    mouse(right, bottom, false);
    mouse(right, bottom, true);
    mouse(right + 40, bottom + 30, true);
    mouse(right + 80, bottom + 60, true);
    mouse(right + 80, bottom + 60, false);
    const rect m1 = zov_test::attr_numbers(cord, "midpoints");
    ASSERT_EQ(m1.size(), 2u);
    const double fx = (m0[0] - before.x) / before.width, fy = (m0[1] - before.y) / before.height;
    const double w1 = before.width + 80, h1 = before.height + 60;
    EXPECT_NEAR((m1[0] - before.x) / w1, fx, 1e-9);
    EXPECT_NEAR((m1[1] - before.y) / h1, fy, 1e-9);
}
}

namespace {

// Scaling sizes scales a plain box's font with its width; a step without
// size scaling (command in scale mode) puts the font back, and undo takes
// the whole drag back, font and all.
TEST_F(box_scaling_component_test, sizes_scaled_scale_the_font_and_command_restores_it)
{
    static const bool made = [] {
        zov_test::test_box_class("vdt_font", JBOX_CLASSBIT16 | JBOX_FONTATTR | JBOX_TEXTFIELD, 1, 1);
        return true;
    }();
    (void)made;
    t_object *a = box("vdt_font", "20 20 40 20");
    t_object *b = box("vdt_box", "120 20 40 20");
    jbox_set_fontsize(a, 10);
    PatcherComponent *pc = show();
    const rect start = rect_of(a); // a text box fits its own height
    select_boxes(v, {a, b});
    pc->handle_scale_menu(0);
    ASSERT_NE(pc->getBoxScaling(), nullptr);
    mouse(160, 40, false);
    mouse(160, 40, true);
    mouse(230, 50, true);
    mouse(300, 60, true);
    EXPECT_GT(jbox_get_fontsize(a), 15);
    EXPECT_EQ(pc->getBoxScaling()->getFeedbackText(), "width=200.0% height=200.0%");
    EXPECT_EQ(zov_clue::last().headline, "Scale Objects");
    const juce::ModifierKeys command = juce::ModifierKeys::commandModifier;
    mouse(300, 61, true, command);
    EXPECT_DOUBLE_EQ(jbox_get_fontsize(a), 10);
    EXPECT_EQ(rect_of(a)[2], start[2]) << "the size stays";
    EXPECT_EQ(zov_clue::last().headline, "Scale Object Spacing");
    mouse(300, 60, true);
    mouse(300, 60, false);
    EXPECT_GT(jbox_get_fontsize(a), 15);
    jpatchercontroller_undo(jpatcher_get_controller(patcher.patcher()));
    EXPECT_DOUBLE_EQ(jbox_get_fontsize(a), 10);
    EXPECT_EQ(rect_of(a), start);
}

// Dragging inside the frame moves the boxes and tells the displacement.
TEST_F(box_scaling_component_test, a_drag_inside_tells_how_far_the_boxes_moved)
{
    t_object *a = box("vdt_box", "20 20 40 20");
    t_object *b = box("vdt_box", "120 20 40 20");
    PatcherComponent *pc = show();
    select_boxes(v, {a, b});
    pc->handle_scale_menu(1);
    ASSERT_NE(pc->getBoxScaling(), nullptr);
    mouse(90, 30, false);
    mouse(90, 30, true);
    mouse(100, 35, true);
    mouse(120, 40, true);
    EXPECT_EQ(pc->getBoxScaling()->getFeedbackText(), juce::String::fromUTF8("\u0394x=30 \u0394y=10"));
    EXPECT_EQ(zov_clue::last().headline, "Move Objects");
    mouse(120, 40, false);
    EXPECT_EQ(rect_of(a), (rect{50, 30, 40, 20}));
}

// The frame below and to the right starts 20 by 20 at the mouse-down point
// and takes the boxes lying mostly below and to the right of it.
TEST_F(box_scaling_component_test, the_move_below_and_to_the_right_takes_the_boxes_past_its_corner)
{
    t_object *left = box("vdt_box", "20 20 40 20");    // 20 + 0.66 * 40 < 100
    t_object *above = box("vdt_box", "300 10 40 20");  // 10 + 0.66 * 20 < 30
    t_object *below = box("vdt_box", "120 60 40 20");
    t_object *across = box("vdt_box", "90 40 40 20");  // begins left of the corner
    PatcherComponent *pc = show();
    select_boxes(v, {below});
    pc->mouseDownPosition = pc->canvasToContent({100, 30}).toFloat();
    pc->handle_scale_menu(BoxScalingComponent::moveBelowRight);
    BoxScalingComponent *frame = pc->getBoxScaling();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getParentComponent(), pc->getPatchingToolsLayer());
    const t_rect span = frame->getSpan();
    EXPECT_EQ(rect({span.x, span.y, span.width, span.height}), (rect{100, 30, 20, 20}));
    EXPECT_EQ(pc->getSelectedBoxObjects().size(), 2u);
    // Inside the frame: everything taken moves with it.
    mouse(110, 40, false);
    mouse(110, 40, true);
    mouse(120, 50, true);
    mouse(140, 60, true);
    EXPECT_EQ(zov_clue::last().headline, "Move Objects");
    mouse(140, 60, false);
    EXPECT_EQ(rect_of(below), (rect{150, 80, 40, 20}));
    EXPECT_EQ(rect_of(across), (rect{120, 60, 40, 20}));
    EXPECT_EQ(rect_of(left), (rect{20, 20, 40, 20}));
    EXPECT_EQ(rect_of(above), (rect{300, 10, 40, 20}));
    const t_rect moved = frame->getSpan();
    EXPECT_EQ(rect({moved.x, moved.y, moved.width, moved.height}), (rect{130, 50, 20, 20}));
}

}
