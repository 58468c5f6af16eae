/*
 * Exercises the messages that jboxview_addmessages gives a box class, using a test class whose
 * boxes show a second patcher inside an outer view. The fixture makes the inner patcher first and
 * publishes it in s_inner, from which the class's getboxview links the contained views. Tests call
 * the box's functions by name and read the outcome from the contained view, the offset attribute,
 * the recorded cursors or the clue.
 */
#include "tests/ui/editing/editing_fixture.h"

#include "ui/clue/jclue.h"
#include "ui/editing/editing_view_services.h"
#include "ui/editing/hittest.h"
#include "ui/editing/jboxview.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/jpatcher_api.h"

namespace {

using namespace zov_test;

std::vector<long> s_cursors;
// The patcher the contained views of "viewbox" boxes show.
t_object *s_inner = nullptr;
long s_defaultsizes = 0;

long viewbox_candisplayview(t_object *)
{
    return 1;
}

t_object *viewbox_getboxview(t_object *)
{
    // Links a new view at each call, so two outer views end up with different contained views.
    // Without an inner patcher there is nothing to show, and the answer is null.
    return s_inner ? &link_view(s_inner)->ob : nullptr;
}

void viewbox_defaultsize(t_object *, double *pw, double *ph, double *qw, double *qh)
{
    // Counted so that a test can tell whether the sizes are asked for again. Of the two pairs, 200
    // by 150 is the one the tests see on the box.
    ++s_defaultsizes;
    *pw = 200;
    *ph = 150;
    *qw = 120;
    *qh = 90;
}

const zov_editing::editing_view_services k_services{
    nullptr, nullptr, [](t_object *, t_object *, long c) { s_cursors.push_back(c); }, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr};

class jboxview_test : public editing_test {
protected:
    void SetUp() override
    {
        editing_test::SetUp();
        if (t_class *c = test_box_class("viewbox", 0, 1, 1)) {
            class_addmethod(c, fn_cast<method>(viewbox_candisplayview), "candisplayview", ATOM_PRIVATE, 0);
            class_addmethod(c, fn_cast<method>(viewbox_getboxview), "getboxview", ATOM_PRIVATE, 0);
            class_addmethod(c, fn_cast<method>(viewbox_defaultsize), "boxview_getdefaultsize", ATOM_PRIVATE, 0);
            jboxview_addmessages(c);
        }
        jboxview_init();
        zov_editing::editing_view_services_set(&k_services);
        s_cursors.clear();
        s_defaultsizes = 0;
        inner = new patcher_fixture;
        s_inner = inner->patcher();
        box = &fixture->make_at("viewbox", 100, 100)->b_ob;
        ASSERT_EQ(jboxview_can_display_containingview(box), 1);
        object_attr_setlong(box, gensym("viewvisibility"), 1);
    }
    void TearDown() override
    {
        // The box goes before the inner patcher, because its contained views show that patcher.
        object_free(box);
        s_inner = nullptr;
        delete inner;
        zov_editing::editing_view_services_set(nullptr);
        editing_test::TearDown();
    }
    recording_patcherview *contained(t_object *outer) const
    {
        return reinterpret_cast<recording_patcherview *>(jboxview_find_containedview(box, outer));
    }
    void make_view(t_object *outer) const
    {
        fn_cast<void (*)(t_object *, t_object *)>(zgetfn(box, gensym("internalnewpatcherview")))(box, outer);
    }
    long mousedown(t_object *outer, long modifiers, double x, double y) const
    {
        // zgetfn gives a function without its real signature, and nothing checks the cast. The
        // parameter list here, doubles included, must match the registered function exactly.
        return fn_cast<long (*)(t_object *, t_object *, long, double, double)>(zgetfn(box, gensym("mousedown")))(
            box, outer, modifiers, x, y);
    }
    void mousedrag(t_object *outer, double x, double y) const
    {
        fn_cast<void (*)(t_object *, t_object *, double, double)>(zgetfn(box, gensym("mousedrag")))(box, outer, x, y);
    }
    void mouseup(t_object *outer) const
    {
        fn_cast<void (*)(t_object *, t_object *)>(zgetfn(box, gensym("mouseup")))(box, outer);
    }
    std::vector<double> offset() const
    {
        long ac = 0;
        t_atom *av = nullptr;
        // Starting from a zero count and a null pointer makes the getter allocate the atoms, which
        // are then freed here.
        object_attr_getvalueof(box, gensym("offset"), &ac, &av);
        std::vector<double> out;
        for (long i = 0; i < ac; ++i)
            out.push_back(atom_getfloat(av + i));
        sysmem_freeptr(av);
        return out;
    }

    void expect_offset(double x, double y) const
    {
        const std::vector<double> o = offset();
        ASSERT_EQ(o.size(), 2u);
        EXPECT_NEAR(o[0], x, 1e-9);
        EXPECT_NEAR(o[1], y, 1e-9);
    }

    patcher_fixture *inner = nullptr;
    t_object *box = nullptr;
};

TEST_F(jboxview_test, each_outer_view_gets_its_own_locked_contained_view_following_its_zoom)
{
    recording_patcherview *second = link_view(patcher());
    // Written before any contained view exists, so the first one has to pick up 2 when it is made,
    // while the one in the second outer view starts at 1.
    view->zoomfactor = 2;
    make_view(&view->ob);
    make_view(&second->ob);
    recording_patcherview *a = contained(&view->ob), *b = contained(&second->ob);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->locked, 1);
    EXPECT_EQ(a->zoomfactor, 2);
    EXPECT_EQ(b->zoomfactor, 1);
    EXPECT_EQ(log_with(a, "vis").size(), 1u);
    EXPECT_EQ(log_with(a, "updateoffset").size(), 1u);
    // Set through the attribute this time, since a plain write to the field would announce nothing
    // for the contained view to follow.
    object_attr_setfloat(&second->ob, gensym("zoomfactor"), 3);
    EXPECT_EQ(b->zoomfactor, 3);
    EXPECT_EQ(a->zoomfactor, 2);
    // The second outer view goes first: its contained view with it.
    free_view(second);
    EXPECT_EQ(jboxview_find_containedview(box, &second->ob), nullptr);
}

TEST_F(jboxview_test, freeing_the_record_detaches_it_from_the_outer_views)
{
    make_view(&view->ob);
    ASSERT_TRUE(contained(&view->ob));
    object_free(box);
    box = nullptr;
    // Heard by no freed record (the address sanitizer would tell).
    object_attr_setfloat(&view->ob, gensym("zoomfactor"), 1.5);
    // TearDown frees `box`, so a live one is put back.
    box = &fixture->make_at("viewbox", 0, 0)->b_ob;
}

TEST_F(jboxview_test, the_offset_takes_exactly_two_values_and_reaches_every_contained_view)
{
    make_view(&view->ob);
    t_atom av[3];
    atom_setfloat(av, 5);
    atom_setfloat(av + 1, 7);
    atom_setfloat(av + 2, 9);
    // Three values are refused whole, not cut to the first two: the offset stays 0, 0.
    object_attr_setvalueof(box, gensym("offset"), 3, av);
    EXPECT_EQ(offset(), (std::vector<double>{0, 0}));
    object_attr_setvalueof(box, gensym("offset"), 2, av);
    EXPECT_EQ(offset(), (std::vector<double>{5, 7}));
    EXPECT_EQ(log_with(contained(&view->ob), "updateoffset").back(), "updateoffset d5 d7");
}

TEST_F(jboxview_test, drag_scrolling_needs_command_shift_and_follows_lockeddragscroll)
{
    make_view(&view->ob);
    struct drag_case {
        long setting, locked, modifiers;
        bool starts;
    };
    // Modifier 3 is command and shift together; 1 or 2 alone starts nothing. Setting 0 allows the
    // drag only while unlocked, 1 allows it locked as well, and 2 forbids it. Cursor 7 is set at
    // the start and 1 at the mouse up, and a refused drag sets neither, even though mouseup still
    // follows.
    const std::vector<drag_case> cases = {
        {0, 0, 3, true},  {0, 1, 3, false}, {1, 0, 3, true},  {1, 1, 3, true},
        {2, 0, 3, false}, {2, 1, 3, false}, {0, 0, 1, false}, {0, 0, 2, false},
    };
    for (const drag_case &c : cases) {
        object_attr_setlong(box, gensym("lockeddragscroll"), c.setting);
        view->locked = c.locked;
        s_cursors.clear();
        EXPECT_EQ(mousedown(&view->ob, c.modifiers, 10, 10) != 0, c.starts)
            << c.setting << " locked " << c.locked << " modifiers " << c.modifiers;
        mouseup(&view->ob);
        EXPECT_EQ(s_cursors, c.starts ? (std::vector<long>{7, 1}) : std::vector<long>{});
    }
}

TEST_F(jboxview_test, a_drag_moves_the_offset_and_shows_it_in_the_clue)
{
    make_view(&view->ob);
    ASSERT_TRUE(mousedown(&view->ob, 3, 10, 10));
    // From 10,10 the first drag moves by 3.7, -4.8 and the second by 1, -1 more, which makes 4.7,
    // -5.8. The clue cuts these towards zero, giving 4 and -5. After the mouse up a further drag
    // has no start to measure from and changes nothing.
    mousedrag(&view->ob, 13.7, 5.2);
    mousedrag(&view->ob, 14.7, 4.2);
    expect_offset(4.7, -5.8);
    EXPECT_EQ(zov_clue::last().headline, "Move bpatcher Contents");
    EXPECT_EQ(zov_clue::last().text, "X Offset 4, Y Offset -5");
    mouseup(&view->ob);
    mousedrag(&view->ob, 100, 100);
    expect_offset(4.7, -5.8);
}

TEST_F(jboxview_test, showing_asks_the_default_sizes_once_and_hiding_keeps_the_width)
{
    // The first showing takes the box from 50 by 20 to its default size and keeps the old size for
    // hiding. Showing it again reuses the known size, so the count stays at 1. The fresh box below
    // has no hidden size recorded: its width of 50 stays and its height becomes 0.
    jboxview_viewvisibilitychanged(box);
    EXPECT_EQ(s_defaultsizes, 1);
    EXPECT_EQ(rect_of(box), (t_rect{100, 100, 200, 150}));
    object_attr_setlong(box, gensym("viewvisibility"), 0);
    jboxview_viewvisibilitychanged(box);
    // The hidden size was recorded when it showed.
    EXPECT_EQ(rect_of(box), (t_rect{100, 100, 50, 20}));
    object_attr_setlong(box, gensym("viewvisibility"), 1);
    jboxview_viewvisibilitychanged(box);
    EXPECT_EQ(s_defaultsizes, 1);
    EXPECT_EQ(rect_of(box), (t_rect{100, 100, 200, 150}));

    t_object *fresh = &fixture->make_at("viewbox", 10, 10)->b_ob;
    jboxview_can_display_containingview(fresh);
    jboxview_viewvisibilitychanged(fresh);
    EXPECT_EQ(rect_of(fresh), (t_rect{10, 10, 50, 0}));
}

TEST_F(jboxview_test, hiding_the_view_disables_every_attribute_but_viewvisibility)
{
    object_attr_setlong(box, gensym("viewvisibility"), 0);
    for (const char *name : {"offset", "lockeddragscroll", "clickthrough", "enablehscroll", "enablevscroll",
                             "lockedsize", "bgmode", "border"})
        EXPECT_EQ(object_attr_getdisabled(box, gensym(name)), 1) << name;
    // It stays enabled while hidden, or the view could not be turned on again from there.
    EXPECT_EQ(object_attr_getdisabled(box, gensym("viewvisibility")), 0);
    object_attr_setlong(box, gensym("viewvisibility"), 1);
    EXPECT_EQ(object_attr_getdisabled(box, gensym("border")), 0);
    EXPECT_EQ(object_attr_attr_getsym(box, gensym("lockeddragscroll"), gensym("label")), gensym("Drag Scrolling"));
}

TEST_F(jboxview_test, a_contained_view_is_hit_tested_through_the_offset)
{
    // Lets the unselected box pass clicks to its contents, so BOX can be answered although the
    // outer view is unlocked.
    view->autolockunselected = 1;
    t_object *innerbox = &inner->make_at("edbox", 10, 10)->b_ob;
    make_view(&view->ob);
    t_atom av[2];
    atom_setfloat(av, 5);
    atom_setfloat(av + 1, 7);
    object_attr_setvalueof(box, gensym("offset"), 2, av);
    struct inner_case {
        double x, y;
        _HitTestResult code;
        t_object *found;
    };
    // An offset of 5, 7 draws the inner box at 15,17. The point 16,18 therefore maps back to
    // 11,11, inside the box at 10,10, and 14,16 maps to 9,9, outside it. The calls to jbox_hittest
    // below use the same points moved by the outer box's corner at 100,100; where no inner box
    // answers, the outer one reads FRAME.
    const std::vector<inner_case> cases = {{16, 18, HITTEST_BOX, innerbox}, {14, 16, HITTEST_NONE, nullptr}};
    for (const inner_case &c : cases) {
        _HitTestResult code = HITTEST_SIZING;
        t_object *found = box;
        jboxview_hittest(box, &view->ob, &code, &found, nullptr, c.x, c.y);
        EXPECT_EQ(code, c.code) << c.x;
        EXPECT_EQ(found, c.found) << c.x;
    }
    _HitTestResult code = HITTEST_NONE;
    jbox_hittest(box, &view->ob, 0, &code, nullptr, 116, 118);
    EXPECT_EQ(code, HITTEST_BOX);
    jbox_hittest(box, &view->ob, 0, &code, nullptr, 114, 116);
    EXPECT_EQ(code, HITTEST_FRAME);
    jbox_set_ignoreclick(innerbox, 1);
    jbox_hittest(box, &view->ob, 0, &code, nullptr, 116, 118);
    EXPECT_EQ(code, HITTEST_FRAME);
}

}
