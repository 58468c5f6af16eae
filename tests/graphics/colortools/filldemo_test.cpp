/*
 * Drives the gradient editor box through attributes and mouse calls, and checks the fill it edits,
 * the handles it shows and the notifications it sends. The fixture makes the box inside a patcher
 * and attaches a watcher that records messages in order. Points are fractions of the box's size,
 * while mouse positions are pixels in a box of 100 x 100, so 0.9 is pixel 90. Painting also
 * records where the line and the handles are shown, so a test that grabs a handle has to paint
 * first and must have editmode on.
 */
#include "graphics/colortools/filldemo.h"
#include "tests/graphics/draw/draw_fixture.h"
#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "patcher/styles/fill.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <string>
#include <vector>

namespace {

using zov_test::canvas;

// Hears the box's notifications.
struct observer {
    t_object ob;
    // Owned by the fixture, which creates it after object_alloc and deletes it once the watcher is
    // detached.
    std::vector<std::string> *heard;
};
t_class *s_observer = nullptr;

// Setting points or editmode changes attributes too; dropping those notices leaves the messages of
// the gesture itself.
void observer_notify(observer *x, t_symbol *, t_symbol *msg, void *, void *)
{
    if (msg != _sym_attr_modified)
        x->heard->push_back(msg->s_name);
}

class filldemo_test : public zov_test::draw_test {
protected:
    void SetUp() override
    {
        zov_patcher_init();
        filldemo_initclass();
        // The class stays registered for the whole process, so only the first test makes it.
        if (!s_observer) {
            s_observer = class_new("fdtest_observer", nullptr, nullptr, sizeof(observer), nullptr, 0, 0);
            class_addmethod(s_observer, fn_cast<method>(observer_notify), "notify", ATOM_PRIVATE, 0);
        }
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        t_dictionary *d = dictionary_new();
        t_atom rect[4];
        double r[] = {0, 0, 100, 100};
        for (int i = 0; i < 4; ++i)
            atom_setfloat(rect + i, r[i]);
        dictionary_appendatoms(d, _sym_patching_rect, 4, rect);
        // Entered by reference: the dictionary is freed a few lines below, while the patcher is
        // needed until TearDown.
        dictionary_appendobject_flags(d, gensym("#P"), patcher, CONTAINER_FLAG_REF);
        t_atom a;
        atom_setobj(&a, d);
        box = static_cast<t_filldemo *>(object_new_typed(_sym_box, gensym("filldemo"), 1, &a));
        object_free(d);
        ASSERT_NE(box, nullptr);
        watcher = static_cast<observer *>(object_alloc(s_observer));
        watcher->heard = new std::vector<std::string>;
        object_attach_byptr_register(watcher, box, _sym_box);
    }
    void TearDown() override
    {
        // The watcher must be detached before its list is deleted, or a later notice from the box
        // would write to freed memory.
        object_detach_byptr(watcher, box);
        delete watcher->heard;
        object_free(watcher);
        object_free(box);
        object_free(patcher);
    }
    // Sets both ends as fractions of the box, start point first; 0 and 1 are its borders.
    void points(double x1, double y1, double x2, double y2)
    {
        t_atom av[4];
        double v[] = {x1, y1, x2, y2};
        for (int i = 0; i < 4; ++i)
            atom_setfloat(av + i, v[i]);
        object_attr_setvalueof(box, gensym("points"), 4, av);
    }
    void mouse(const char *what, double x, double y)
    {
        t_pt p{x, y};
        object_method(box, gensym(what), nullptr, p, 0L);
    }
    // The picture is thrown away. What counts is the geometry the box keeps from drawing, which
    // the next mouse press is tested against.
    void paint()
    {
        canvas c(100, 100);
        filldemo_draw(box, c.g, 100, 100);
    }
    t_object *patcher = nullptr;
    t_filldemo *box = nullptr;
    observer *watcher = nullptr;
};

TEST_F(filldemo_test, angle_zero_puts_the_points_across_the_middle)
{
    EXPECT_EQ(object_new_typed(_sym_box, gensym("filldemo"), 0, nullptr), nullptr);
    object_attr_setfloat(box, gensym("angle"), 0);
    // The ends stay a twentieth of the box inside its left and right borders, at half its height.
    EXPECT_NEAR(box->fill.pt1_x, 0.05, 1e-9);
    EXPECT_NEAR(box->fill.pt1_y, 0.5, 1e-9);
    EXPECT_NEAR(box->fill.pt2_x, 0.95, 1e-9);
    EXPECT_NEAR(object_attr_getfloat(box, gensym("angle")), 0, 1e-9);
}

TEST_F(filldemo_test, points_need_four_numbers_and_reach_the_fill)
{
    points(0.1, 0.2, 0.8, 0.9);
    t_atom three[3];
    for (auto &a : three)
        atom_setfloat(&a, 0.5);
    // A list of three numbers is ignored as a whole, so the points set before remain.
    object_attr_setvalueof(box, gensym("points"), 3, three);
    EXPECT_DOUBLE_EQ(box->fill.pt1_x, 0.1);
    EXPECT_DOUBLE_EQ(box->fill.pt2_y, 0.9);
    // Written back and read again through the fill attribute.
    t_fillspec spec{};
    // Zero means success. The fill read back through bgcolor carries the points, so the edit
    // reached the box's attribute and not just its working copy.
    ASSERT_EQ(object_attr_getfillspec(&box->box.b_ob, gensym("bgcolor"), &spec), 0);
    EXPECT_DOUBLE_EQ(spec.pt2_x, 0.8);
}

TEST_F(filldemo_test, without_edit_mode_the_mouse_is_ignored)
{
    // Edit mode is off in a new box, so even the messages that bracket a gesture are not sent.
    mouse("mousedown", 10, 50);
    mouse("mouseup", 10, 50);
    EXPECT_TRUE(watcher->heard->empty());
}

TEST_F(filldemo_test, a_press_on_nothing_still_brackets_the_gesture)
{
    object_attr_setlong(box, gensym("editmode"), 1);
    points(0.1, 0.5, 0.9, 0.5);
    const double before = box->fill.proportion;
    // Before any paint there is no line: the blend point cannot be hit.
    mouse("mousedown", 50, 50);
    // -1 means that no handle was caught. The gesture is still announced at both ends, but moving
    // to (60, 60) changes nothing in the fill.
    EXPECT_EQ(box->draghandle, -1);
    mouse("mouseup", 60, 60);
    EXPECT_EQ(*watcher->heard, (std::vector<std::string>{"drag_start", "drag_end"}));
    EXPECT_DOUBLE_EQ(box->fill.proportion, before);
}

TEST_F(filldemo_test, dragging_the_end_point_out_shows_it_on_the_border)
{
    object_attr_setlong(box, gensym("editmode"), 1);
    points(0.1, 0.5, 0.9, 0.5);
    paint();
    mouse("mousedown", 90, 50);
    // Handle 1 is the end point, shown at 0.9 * 100 = 90 pixels.
    EXPECT_EQ(box->draghandle, 1);
    mouse("mousedrag", 150, 50);
    mouse("mouseup", 150, 50);
    // The stored point is not limited to the box: 150 / 100 = 1.5. Only the place where it is
    // shown is brought back to the border.
    EXPECT_DOUBLE_EQ(box->fill.pt2_x, 1.5);
    EXPECT_TRUE(box->outside2);
    canvas c(100, 100);
    // The shown position is worked out while drawing, so it is read after a new paint.
    filldemo_draw(box, c.g, 100, 100);
    EXPECT_NEAR(box->shown2[0], 1.0, 1e-6);
    EXPECT_NEAR(box->shown2[1], 0.5, 1e-6);
    // The ring of an outside handle is light.
    EXPECT_GT(c.at(96, 50).getBrightness(), 0.8f);
    // The fill is reported twice between the brackets, as the release follows the drag to the same
    // point.
    EXPECT_EQ(*watcher->heard,
              (std::vector<std::string>{"drag_start", "fill_dictionary_changed", "fill_dictionary_changed", "drag_end"}));
}

TEST_F(filldemo_test, the_blend_point_stays_clear_of_the_ends_and_inside_its_limits)
{
    object_attr_setlong(box, gensym("editmode"), 1);
    points(0.1, 0.5, 0.9, 0.5);
    // Set before the paint, so that the blend point is drawn at 10 + 0.5 * 80 = 50, where the
    // press below expects it.
    object_attr_setfloat(box, gensym("proportion"), 0.5);
    paint(); // a line of 80 pixels
    mouse("mousedown", 50, 50);
    ASSERT_EQ(box->draghandle, 2);
    struct {
        double x, proportion;
    } drags[] = {{0, 0.01}, {200, 0.99}, {30, 0.25}};
    // The proportion is the distance along the line: (30 - 10) / 80 = 0.25. Position 0 would give
    // -0.125 and 200 would give 2.375, which are limited to 0.01 and 0.99.
    for (auto &d : drags) {
        SCOPED_TRACE(d.x);
        mouse("mousedrag", d.x, 50);
        EXPECT_NEAR(box->fill.proportion, d.proportion, 1e-9);
    }
    // Drawn at least 8 pixels from the start: 10 + 8 = 18 rather than 10 + 0.8.
    object_attr_setfloat(box, gensym("proportion"), 0.01);
    canvas c(100, 100);
    filldemo_draw(box, c.g, 100, 100);
    // Below the 2-pixel line only the dot (diameter 6) is light.
    EXPECT_GT(c.at(18, 52).getBrightness(), 0.7f);
    // The dot reaches 3 pixels from its centre at 18, so 24 is clear of it and shows the plain
    // fill.
    EXPECT_LT(c.at(24, 52).getBrightness(), 0.7f);
}

}
