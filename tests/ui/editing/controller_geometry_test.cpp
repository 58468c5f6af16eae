// Box geometry edits through the controller: lining up, aligning,
// distributing, restacking, cord paths and straightened connections, each
// one undo step.
#include "tests/ui/editing/editing_fixture.h"

#include "ui/editing/editing_view_services.h"
#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchline.h"

#include <map>

namespace {

using namespace zov_test;

// Each test sets boxes at known rectangles, sends one message to the controller and compares the
// exact results, then walks undo and redo to see how much one step holds.
class controller_geometry_test : public editing_test {
protected:
    // Sends the controller's list message: the boxes by object.
    long send(const char *msg, std::vector<t_atom> head, const std::vector<t_object *> &boxes = {})
    {
        // The vector came in by value, so the box atoms are appended after the leading symbols and
        // numbers without changing the caller's row. An align_left on two boxes goes out as four
        // atoms: rectangle name, kind, box, box.
        for (t_object *b : boxes) {
            head.emplace_back();
            atom_setobj(&head.back(), b);
        }
        // typedmess hands the method's result back as a pointer. Going through the signed
        // t_ptr_int keeps a refusal readable as -1.
        return static_cast<long>(reinterpret_cast<t_ptr_int>(
            typedmess(controller(), gensym(msg), static_cast<short>(head.size()), head.data())));
    }
    static t_atom sym(const char *s)
    {
        t_atom a;
        atom_setsym(&a, gensym(s));
        return a;
    }
    static t_atom num(double v)
    {
        t_atom a;
        atom_setfloat(&a, v);
        return a;
    }
    // The size is written straight onto the box, not through the controller, so this setup leaves
    // no undo step. Tests that expect an empty undo stack depend on that.
    t_object *box_rect(double x, double y, double w, double h)
    {
        t_object *b = box_at(x, y);
        const t_rect r{x, y, w, h};
        jbox_set_rect_for_sym(b, gensym("patching_rect"), &r);
        return b;
    }
    // Follows the patcher's own chain of boxes. The front of the stack is the end of this list: a
    // box brought to front comes out last.
    std::vector<t_object *> order() const
    {
        std::vector<t_object *> out;
        for (t_object *b = jpatcher_get_firstobject(patcher()); b; b = jbox_get_nextobject(b))
            out.push_back(b);
        return out;
    }
};

TEST_F(controller_geometry_test, line_up_makes_a_row_or_column_from_the_first_extreme_box)
{
    // Both lists run in the order the boxes are sent, so index i is the same box before and after.
    struct row_case {
        const char *name;
        std::vector<t_rect> before;
        std::vector<t_rect> after;
    };
    // The spread is taken between box origins, not outer edges. In "square" the origins span 100
    // both ways and a column results; with sizes counted it would be 160 by 120 and a row. "shared
    // x" spans 200 by 60, so a row at y 40, from the first box sent with x 0. "tall" spans 25 by
    // 300, so a column at x 5, the topmost box's.
    const std::vector<row_case> cases = {
        // Equal spreads: a column on the x of the topmost box.
        {"square", {{0, 100, 50, 20}, {100, 0, 60, 20}}, {{100, 100, 50, 20}, {100, 0, 60, 20}}},
        // Wider: a row on the y of the first box at the smallest x.
        {"shared x", {{200, 10, 50, 20}, {0, 40, 50, 20}, {0, 70, 50, 20}},
         {{200, 40, 50, 20}, {0, 40, 50, 20}, {0, 40, 50, 20}}},
        {"tall", {{5, 0, 50, 20}, {30, 300, 50, 20}}, {{5, 0, 50, 20}, {5, 300, 50, 20}}},
    };
    for (const row_case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<t_object *> boxes;
        for (const t_rect &r : c.before)
            boxes.push_back(box_rect(r.x, r.y, r.width, r.height));
        EXPECT_EQ(send("alignboxes", {sym("patching_rect")}, boxes), 0);
        for (size_t i = 0; i < boxes.size(); ++i)
            EXPECT_EQ(rect_of(boxes[i]), c.after[i]);
        // A single undo has to restore all boxes and leave nothing more to undo, which shows that
        // the whole list went into one step.
        jpatchercontroller_undo(controller());
        EXPECT_FALSE(jpatchercontroller_canundo(controller()));
        for (size_t i = 0; i < boxes.size(); ++i)
            EXPECT_EQ(rect_of(boxes[i]), c.before[i]);
        // The next case starts without the boxes of this one.
        for (t_object *b : boxes)
            object_free(b);
    }
}

TEST_F(controller_geometry_test, align_moves_each_box_to_the_bounding_edge_or_centre)
{
    // The two boxes together cover x 0 to 200 and y 0 to 80. Right edges go to 200, so x is 200 -
    // 20 = 180 and 200 - 40 = 160. The centre is 100, which gives 100 - 10 = 90 and 100 - 20 = 80.
    // The middle is 40, which gives 40 - 5 = 35 and 40 - 15 = 25. The other axis keeps its value.
    const std::map<std::string, std::pair<t_rect, t_rect>> expected = {
        {"align_left", {{0, 0, 20, 10}, {0, 50, 40, 30}}},
        {"align_center", {{90, 0, 20, 10}, {80, 50, 40, 30}}},
        {"align_right", {{180, 0, 20, 10}, {160, 50, 40, 30}}},
        {"align_top", {{0, 0, 20, 10}, {160, 0, 40, 30}}},
        {"align_middle", {{0, 35, 20, 10}, {160, 25, 40, 30}}},
        {"align_bottom", {{0, 70, 20, 10}, {160, 50, 40, 30}}},
    };
    for (const auto &[kind, after] : expected) {
        SCOPED_TRACE(kind);
        // A fresh pair for each kind, since the expected rectangles are worked out from these two
        // starting places.
        t_object *a = box_rect(0, 0, 20, 10);
        t_object *b = box_rect(160, 50, 40, 30);
        send("alignboxes_specific", {sym("patching_rect"), sym(kind.c_str())}, {a, b});
        EXPECT_EQ(rect_of(a), after.first);
        EXPECT_EQ(rect_of(b), after.second);
        jpatchercontroller_undo(controller());
        EXPECT_EQ(rect_of(b), (t_rect{160, 50, 40, 30}));
        object_free(a);
        object_free(b);
    }
}

TEST_F(controller_geometry_test, distribute_spaces_sorted_boxes_evenly_and_overlaps_edge_to_edge)
{
    // Argument order is not position order: the sort decides.
    t_object *right = box_rect(200, 0, 50, 20);
    t_object *left = box_rect(0, 5, 50, 20);
    t_object *mid = box_rect(40, 9, 30, 20);
    // By x the order is left, mid, right. Each box starts at the end of the one before plus the
    // gap: mid at 0 + 50 + 60 = 110, right at 110 + 30 + 60 = 200. The outer two therefore stay
    // where they were, and y is left alone.
    send("distribute", {sym("patching_rect"), sym("distribute_horizontally")}, {right, left, mid});
    // gap = (250 - 0 - 130) / 2 = 60
    EXPECT_EQ(rect_of(left), (t_rect{0, 5, 50, 20}));
    EXPECT_EQ(rect_of(mid), (t_rect{110, 9, 30, 20}));
    EXPECT_EQ(rect_of(right), (t_rect{200, 0, 50, 20}));
    jpatchercontroller_undo(controller());
    EXPECT_EQ(rect_of(mid), (t_rect{40, 9, 30, 20}));

    // Overlapping vertically: a negative gap counts 0.
    t_object *a = box_rect(0, 0, 50, 40);
    t_object *b = box_rect(0, 10, 50, 40);
    t_object *c = box_rect(0, 20, 50, 40);
    // The span is 0 to 60 but the heights add up to 120, so the gap would be (60 - 120) / 2 = -30.
    // Taken as 0, it stacks the boxes at 0, 40 and 80, and the last one ends below the old span.
    send("distribute", {sym("patching_rect"), sym("distribute_vertically")}, {c, b, a});
    EXPECT_EQ(rect_of(a).y, 0);
    EXPECT_EQ(rect_of(b).y, 40);
    EXPECT_EQ(rect_of(c).y, 80);
}

TEST_F(controller_geometry_test, malformed_lists_change_nothing)
{
    t_object *a = box_rect(0, 0, 20, 10);
    t_object *b = box_rect(100, 100, 20, 10);
    // The head and the boxes are sent as they stand, and the result is what the controller must
    // answer.
    struct bad {
        const char *msg;
        std::vector<t_atom> head;
        std::vector<t_object *> boxes;
        long result;
    };
    // Two kinds of answer are told apart. Lists with too few boxes to do anything give 0: one box
    // to align, two to distribute, one to restack. Lists with the wrong shape give -1, such as
    // three atoms for setzorder, which reads pairs, or a rectangle given by one number.
    const std::vector<bad> cases = {
        {"alignboxes", {sym("patching_rect")}, {a}, 0},
        {"alignboxes_specific", {sym("patching_rect"), sym("align_left")}, {a}, 0},
        {"distribute", {sym("patching_rect"), sym("distribute_vertically")}, {a, b}, 0},
        {"fixwidth", {sym("patching_rect")}, {}, 0},
        {"setboxrect", {sym("patching_rect"), num(1)}, {a}, -1},
        {"setzorder", {}, {a, b, a}, -1},
        {"setzorder", {}, {a}, 0},
        {"sizeboxes", {}, {a, b}, -1},
        {"moveboxes", {sym("patching_rect"), num(5)}, {a}, -1},
    };
    // Taken before the loop because setzorder could change the stacking while leaving both
    // rectangles alone.
    const std::vector<t_object *> before = order();
    for (const bad &c : cases) {
        SCOPED_TRACE(c.msg);
        EXPECT_EQ(send(c.msg, c.head, c.boxes), c.result);
    }
    EXPECT_EQ(rect_of(a), (t_rect{0, 0, 20, 10}));
    EXPECT_EQ(rect_of(b), (t_rect{100, 100, 20, 10}));
    EXPECT_EQ(order(), before);
    // Also holds for the lists answered with 0: a request that does nothing must not leave an
    // empty step behind.
    EXPECT_FALSE(jpatchercontroller_canundo(controller()));
}

TEST_F(controller_geometry_test, restacking_is_one_step_that_restores_the_order)
{
    box_at(0, 0);
    box_at(10, 0);
    box_at(20, 0);
    // The letters a, b and c name the boxes from back to front at the start; each expected list
    // below is in that order too.
    const std::vector<t_object *> start = order();
    t_object *a = start[0], *b = start[1], *c = start[2];
    send("bringtofront", {}, {a});
    EXPECT_EQ(order(), (std::vector<t_object *>{b, c, a}));
    // Only the named box moves, and the others keep their order: b, c, a becomes c, b, a.
    send("sendtoback", {}, {c});
    EXPECT_EQ(order(), (std::vector<t_object *>{c, b, a}));
    jpatchercontroller_undo(controller());
    EXPECT_EQ(order(), (std::vector<t_object *>{b, c, a}));
    jpatchercontroller_undo(controller());
    EXPECT_EQ(order(), start);
    // One redo brings back only the first of the two steps, so the next message starts from b, c,
    // a.
    jpatchercontroller_redo(controller());
    EXPECT_EQ(order(), (std::vector<t_object *>{b, c, a}));
    // Already in front: still recorded and committed.
    send("bringtofront", {}, {a});
    // The first undo takes back the restacking that changed nothing, so the order stays b, c, a.
    // It takes a second undo to reach the start, which proves that the idle request had a step of
    // its own.
    jpatchercontroller_undo(controller());
    EXPECT_EQ(order(), (std::vector<t_object *>{b, c, a}));
    jpatchercontroller_undo(controller());
    EXPECT_EQ(order(), start);
}

TEST_F(controller_geometry_test, background_moves_record_the_attribute_with_the_order)
{
    t_object *a = box_at(0, 0);
    box_at(10, 0);
    send("includebg", {}, {a});
    EXPECT_EQ(object_attr_getlong(a, gensym("background")), 1);
    // Putting back the order alone would leave the attribute at 1. Its course of 1, 0, 1 shows
    // that the step carries the value as well.
    jpatchercontroller_undo(controller());
    EXPECT_EQ(object_attr_getlong(a, gensym("background")), 0);
    jpatchercontroller_redo(controller());
    EXPECT_EQ(object_attr_getlong(a, gensym("background")), 1);
}

TEST_F(controller_geometry_test, setzorder_skips_missing_and_self_pairs_and_stops_on_contradictions)
{
    box_at(0, 0);
    box_at(10, 0);
    box_at(20, 0);
    const std::vector<t_object *> start = order();
    t_object *a = start[0], *b = start[1], *c = start[2];
    // Boxes may be named by id here, where the other tests pass objects.
    auto id = [](t_object *box) { return sym(jbox_get_id(box)->s_name); };
    // c before a, a last; a missing box is skipped.
    EXPECT_EQ(send("setzorder", {id(c), id(a), sym("gone"), id(b), id(a), sym("")}), 0);
    // The six atoms are read as three pairs: c with a, the missing box with b, and a with the end
    // of the list. The middle pair drops out without spoiling the pairs after it.
    EXPECT_EQ(order(), (std::vector<t_object *>{b, c, a}));
    // A box before itself, and two pairs that undo each other: both end.
    EXPECT_EQ(send("setzorder", {id(a), id(a)}), 0);
    // a before b and b before a can't both hold, so working until every pair is met would never
    // finish. No order is promised for this input; the call must return and the three boxes must
    // still be listed.
    EXPECT_EQ(send("setzorder", {id(a), id(b), id(b), id(a)}), 0);
    EXPECT_EQ(order().size(), 3u);
}

// The view's selection as the controller's edits add to it.
std::vector<std::string> *s_selected = nullptr;

// The services table holds plain function pointers, which can't capture, so the result goes
// through s_selected. That pointer must be set whenever this can be called.
void record_selection(t_object *, long count, t_atom *boxes)
{
    // A box passed as an object is noted as "object" and one passed by symbol as its name, so the
    // test can tell which form the controller used.
    for (long i = 0; i < count; ++i)
        s_selected->push_back(atom_gettype(boxes + i) == ATOM_OBJECT ? "object" : atom_getsym(boxes + i)->s_name);
}

TEST_F(controller_geometry_test, undo_of_a_move_selects_the_box_in_the_view)
{
    std::vector<std::string> selected;
    s_selected = &selected;
    // Entries not set here are null. The table is installed by address and lives on this stack, so
    // it has to be withdrawn before the test returns.
    zov_editing::editing_view_services services{};
    services.patcherview_addboxestoselection = record_selection;
    zov_editing::editing_view_services_set(&services);
    t_object *b = box_at(10, 10);
    set_rect(b, 40, 40, 50, 20, 1);
    // Making the edit selects nothing; selection belongs to undo and redo.
    EXPECT_TRUE(selected.empty());
    // Without a view nothing is shown.
    jpatchercontroller_undo(controller());
    EXPECT_TRUE(selected.empty());
    // With a view attached, the redo that follows reports the box once.
    jpatchercontroller_setpatcherview(controller(), &view->ob);
    jpatchercontroller_redo(controller());
    EXPECT_EQ(selected, std::vector<std::string>{"object"});
    EXPECT_EQ(rect_of(b), (t_rect{40, 40, 50, 20}));
    // The view and the table are taken away before the locals end; a later callback would
    // otherwise write into a vector that is gone.
    jpatchercontroller_setpatcherview(controller(), nullptr);
    zov_editing::editing_view_services_set(nullptr);
    s_selected = nullptr;
}

TEST_F(controller_geometry_test, a_cord_drag_of_many_steps_is_one_step_of_midpoints)
{
    t_jbox *src = fixture->make_at("edbox", 0, 0);
    t_jbox *dst = fixture->make_at("edbox", 0, 200);
    t_object *cord = fixture->cord(src, dst);
    ASSERT_NE(cord, nullptr);
    // The cord starts with one bend at (30, 100), set on the cord itself and so not recorded.
    t_atom mid[2];
    atom_setfloat(mid, 30);
    atom_setfloat(mid + 1, 100);
    object_attr_setvalueof(cord, gensym("midpoints"), 2, mid);
    auto midpoints = [&] {
        long ac = 0;
        t_atom *av = nullptr;
        // With a zero count and a null pointer the getter allocates the atoms, and the caller has
        // to free them.
        object_attr_getvalueof(cord, gensym("midpoints"), &ac, &av);
        std::vector<double> out;
        for (long i = 0; i < ac; ++i)
            out.push_back(atom_getfloat(av + i));
        sysmem_freeptr(av);
        return out;
    };
    t_atom ref;
    atom_setobj(&ref, cord);
    // The transaction gathers all five moves into one step.
    jpatchercontroller_begintransaction(controller(), "drag");
    // The first-step flag is true only for step 0. Each pass adds (2, 1), so the bend ends at 30 +
    // 5 * 2 = 40 and 100 + 5 * 1 = 105.
    for (int step = 0; step < 5; ++step)
        EXPECT_EQ(jpatchercontroller_movelines(controller(), step == 0, 1, &ref, 2, 1), 0);
    jpatchercontroller_endtransaction(controller());
    EXPECT_EQ(midpoints(), (std::vector<double>{40, 105}));
    EXPECT_EQ(jpatchercontroller_topserialnumber(controller()), 1);
    // Undo goes back to the bend before the drag, (30, 100), not to the fourth pass at (38, 104).
    jpatchercontroller_undo(controller());
    EXPECT_EQ(midpoints(), (std::vector<double>{30, 100}));
    jpatchercontroller_redo(controller());
    EXPECT_EQ(midpoints(), (std::vector<double>{40, 105}));
    // A reference that names no cord is refused with -1 by both segment calls.
    t_atom none;
    atom_setsym(&none, gensym("nosuchcord"));
    EXPECT_EQ(jpatchercontroller_removesegment(controller(), &none, 0), -1);
    EXPECT_EQ(jpatchercontroller_movesegment(controller(), &none, 1, 0, 1, 1), -1);
}

TEST_F(controller_geometry_test, lining_up_connections_puts_the_inlet_under_the_outlet)
{
    t_jbox *src = fixture->make_at("edbox", 0, 0);
    t_jbox *dst = fixture->make_at("edbox", 37, 100);
    ASSERT_NE(fixture->cord(src, dst), nullptr);
    t_atom boxes[2];
    atom_setobj(boxes, &src->b_ob);
    atom_setobj(boxes + 1, &dst->b_ob);
    // The lower box does the moving: its inlet is 37 to the right of the outlet, so x goes from 37
    // to 0 while y stays 100.
    jpatchercontroller_alignconnections_imp(controller(), gensym("lineupconnections"), 2, boxes);
    // Equal boxes: equal port offsets.
    EXPECT_EQ(rect_of(&dst->b_ob), (t_rect{0, 100, 50, 20}));
    EXPECT_EQ(rect_of(&src->b_ob), (t_rect{0, 0, 50, 20}));
    jpatchercontroller_undo(controller());
    EXPECT_EQ(rect_of(&dst->b_ob), (t_rect{37, 100, 50, 20}));
}

TEST_F(controller_geometry_test, fitting_widths_is_one_step_and_a_class_without_fitting_keeps_its_width)
{
    // Fitting makes the named rectangle 77 wide.
    static t_class *c = [] {
        // Built once and kept in a static, so the class is not made a second time under the same
        // name.
        t_class *k = test_box_class("edfix", 0);
        class_addmethod(k, fn_cast<method>(+[](t_jbox *b, t_symbol *, long ac, t_atom *av) {
                            t_symbol *name = ac > 0 && atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av)
                                                                                         : gensym("patching_rect");
                            t_rect r{};
                            jbox_get_rect_for_sym(&b->b_ob, name, &r);
                            // The rectangle is read first and only its width replaced, so position
                            // and height survive the fitting.
                            r.width = 77;
                            jbox_set_rect_for_sym(&b->b_ob, name, &r);
                        }),
                        "bfixwidth", ATOM_VARARGS, 0);
        return k;
    }();
    ASSERT_NE(c, nullptr);
    t_object *fits = &fixture->make("edfix", box_dictionary({{"patching_rect", "10 10 300 20"}}))->b_ob;
    // This box's class has no bfixwidth method. It is passed over, and the call still answers 0
    // for the whole list.
    t_object *keeps = box_rect(10, 60, 300, 20);
    EXPECT_EQ(send("fixwidth", {sym("patching_rect")}, {fits, keeps}), 0);
    EXPECT_EQ(rect_of(fits).width, 77);
    EXPECT_EQ(rect_of(keeps).width, 300);
    jpatchercontroller_undo(controller());
    EXPECT_EQ(rect_of(fits), (t_rect{10, 10, 300, 20}));
    jpatchercontroller_redo(controller());
    EXPECT_EQ(rect_of(fits).width, 77);
}

}
