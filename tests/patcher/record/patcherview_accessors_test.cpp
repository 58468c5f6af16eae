#include "zov/jpatcher_api.h"

#include "core/object/messages/dispatch.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <utility>

namespace {

// A stand-in view with the attributes the accessors reach and a canvas
// that sits at screen (100, 200), drawn at twice its size.
struct standin_view {
    // Must stay first: SetUp views the same memory as a t_object and as a standin_view.
    t_object ob;
    char presentation;
    char visible;
    char locked;
    // One attribute of four doubles, in the order x, y, width, height.
    double rect[4];
    double zoomfactor;
    t_object *nextview;
    t_object *patcher;
    t_object *topview;
};

// Scales by 2, then adds the origin: canvas (5, 7.5) gives 100 + 10 = 110 and 200 + 15 = 215. The
// cast drops any fraction left after doubling, so only multiples of a half survive the way back.
void canvastoscreen(standin_view *, double cx, double cy, long *sx, long *sy)
{
    *sx = 100 + static_cast<long>(cx * 2);
    *sy = 200 + static_cast<long>(cy * 2);
}

// The inverse mapping. Dividing by 2.0 keeps halves: (215 - 200) / 2.0 is 7.5, where an integer
// division would give 7.
void screentocanvas(standin_view *, long sx, long sy, double *cx, double *cy)
{
    *cx = (sx - 100) / 2.0;
    *cy = (sy - 200) / 2.0;
}

// Makes one view, which the caller must free. The class is built and registered on the first call
// only, and that call needs a running kernel.
t_object *new_view()
{
    static t_class *c = [] {
        t_class *k = class_new("accessstandinview", nullptr, nullptr, sizeof(standin_view), nullptr, 0);
        for (auto [name, offset] : {std::pair{"presentation", offsetof(standin_view, presentation)},
                                    std::pair{"visible", offsetof(standin_view, visible)},
                                    std::pair{"locked", offsetof(standin_view, locked)}})
            class_addattr(k, attr_offset_new(name, _sym_char, 0, nullptr, nullptr, static_cast<long>(offset)));
        class_addattr(k, attr_offset_array_new("rect", _sym_float64, 4, 0, nullptr, nullptr, 0,
                                               offsetof(standin_view, rect)));
        class_addattr(k, attr_offset_new("zoomfactor", _sym_float64, 0, nullptr, nullptr,
                                         offsetof(standin_view, zoomfactor)));
        for (auto [name, offset] : {std::pair{"nextview", offsetof(standin_view, nextview)},
                                    std::pair{"patcher", offsetof(standin_view, patcher)},
                                    std::pair{"topview", offsetof(standin_view, topview)}})
            class_addattr(k, attr_offset_new(name, _sym_object, 0x202, nullptr, nullptr, static_cast<long>(offset)));
        // The conversion functions reach these two through the view's class, so the numbers the
        // tests expect are computed here.
        class_addmethod(k, fn_cast<method>(canvastoscreen), "canvastoscreen", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(screentocanvas), "screentocanvas", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    return static_cast<t_object *>(object_alloc(c));
}

class patcherview_accessors_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come first, since new_view creates symbols and a class.
        zov_test::kernel_init();
        view = new_view();
        // The same object under its struct type, so tests can look at the fields without using the
        // accessors under test.
        x = reinterpret_cast<standin_view *>(view);
    }
    void TearDown() override { object_free(view); }

    t_object *view = nullptr;
    standin_view *x = nullptr;
};

TEST_F(patcherview_accessors_test, setters_and_getters_round_trip_through_the_view_attributes)
{
    // Each row ties a setter and a getter to the struct member they must reach, so one loop covers
    // all three flags.
    struct {
        t_zov_err (*set)(t_object *, char);
        char (*get)(t_object *);
        char standin_view::*field;
    } flags[] = {
        {patcherview_set_presentation, patcherview_get_presentation, &standin_view::presentation},
        {patcherview_set_visible, patcherview_get_visible, &standin_view::visible},
        {patcherview_set_locked, patcherview_get_locked, &standin_view::locked},
    };
    for (const auto &f : flags)
        for (char v : {1, 0}) {
            EXPECT_EQ(f.set(view, v), ERR_NONE);
            // Reading the member directly catches a setter and getter that agree with each other
            // but use the wrong attribute.
            EXPECT_EQ(x->*f.field, v);
            EXPECT_EQ(f.get(view), v);
        }

    const t_rect r{10, 20, 640, 480};
    EXPECT_EQ(patcherview_set_rect(view, &r), ERR_NONE);
    // Index 2 is the width, which shows that the rectangle is stored in x, y, width, height order.
    EXPECT_EQ(x->rect[2], 640);
    t_rect out{};
    EXPECT_EQ(patcherview_get_rect(view, &out), ERR_NONE);
    EXPECT_EQ(out.height, 480);

    EXPECT_EQ(patcherview_set_zoomfactor(view, 1.5), ERR_NONE);
    EXPECT_EQ(patcherview_get_zoomfactor(view), 1.5);

    // One extra view plays both the next view and the patcher, as these attributes only hold an
    // object pointer.
    t_object *other = new_view();
    x->nextview = other;
    x->patcher = other;
    x->topview = view;
    EXPECT_EQ(patcherview_get_nextview(view), other);
    EXPECT_EQ(patcherview_get_patcher(view), other);
    EXPECT_EQ(patcherview_get_topview(view), view);
    object_free(other);
}

TEST_F(patcherview_accessors_test, conversions_go_through_the_view)
{
    long sx = 0, sy = 0;
    patcherview_canvas_to_screen(view, 5, 7.5, &sx, &sy);
    EXPECT_EQ(sx, 110);
    EXPECT_EQ(sy, 215);
    double cx = 0, cy = 0;
    patcherview_screen_to_canvas(view, 110, 215, &cx, &cy);
    EXPECT_EQ(cx, 5);
    EXPECT_EQ(cy, 7.5);
}

TEST_F(patcherview_accessors_test, without_a_view_getters_answer_zero_and_the_rest_minus_one)
{
    // Started before the first call, so the last check can show that none of these null calls
    // posts to the console.
    zov_test::console_capture console;
    EXPECT_EQ(patcherview_get_presentation(nullptr), 0);
    EXPECT_EQ(patcherview_get_visible(nullptr), 0);
    EXPECT_EQ(patcherview_get_locked(nullptr), 0);
    EXPECT_EQ(patcherview_get_zoomfactor(nullptr), 0);
    EXPECT_EQ(patcherview_get_nextview(nullptr), nullptr);
    EXPECT_EQ(patcherview_get_patcher(nullptr), nullptr);
    EXPECT_EQ(patcherview_get_topview(nullptr), nullptr);
    // Nines, so that a rectangle cleared or filled by the failing calls would be noticed.
    t_rect r{9, 9, 9, 9};
    EXPECT_EQ(patcherview_get_rect(nullptr, &r), -1);
    EXPECT_EQ(patcherview_set_rect(nullptr, &r), -1);
    EXPECT_EQ(r.x, 9);
    // Here the view is real and the output pointer is null, which gives -1 as well.
    EXPECT_EQ(patcherview_get_rect(view, nullptr), -1);
    // Only failure is required here, not a particular code, unlike the rectangle calls above.
    EXPECT_NE(patcherview_set_locked(nullptr, 1), ERR_NONE);
    EXPECT_NE(patcherview_set_zoomfactor(nullptr, 2), ERR_NONE);

    // A null view must leave 3 and 4 in place, so callers can preset a fallback.
    long sx = 3, sy = 4;
    patcherview_canvas_to_screen(nullptr, 5, 5, &sx, &sy);
    EXPECT_EQ(sx, 3);
    EXPECT_EQ(sy, 4);
    double cx = 3, cy = 4;
    patcherview_screen_to_canvas(nullptr, 5, 5, &cx, &cy);
    EXPECT_EQ(cx, 3);
    EXPECT_EQ(cy, 4);
    EXPECT_TRUE(console.texts().empty());
}

TEST_F(patcherview_accessors_test, a_view_that_cannot_convert_leaves_the_outputs_alone)
{
    // A real object that lacks the two conversion methods, so the failure happens at the method
    // lookup and not at a null check.
    t_object *notaview = static_cast<t_object *>(object_new(_sym_nobox, gensym("linklist")));
    ASSERT_NE(notaview, nullptr);
    long sx = 3, sy = 4;
    patcherview_canvas_to_screen(notaview, 5, 5, &sx, &sy);
    EXPECT_EQ(sx, 3);
    double cx = 3, cy = 4;
    patcherview_screen_to_canvas(notaview, 5, 5, &cx, &cy);
    EXPECT_EQ(cy, 4);
    object_free(notaview);
}

}
