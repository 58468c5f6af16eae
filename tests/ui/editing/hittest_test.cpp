/*
 * Probes single boxes, whole patchers and cords for hit codes against a recording view, with the
 * editing services answered by small functions here. The fixture installs that table and resets
 * the shared statics before a test, which then sets s_prioritize, s_touching or fields of the view
 * and asks about points. Points are in patcher coordinates, while port rectangles are box-local
 * and need the box's corner added. Many probes come in pairs a hundredth apart, to fix where a
 * zone ends and on which side its edge falls.
 */
#include "tests/ui/editing/editing_fixture.h"

#include "patcher/record/jpatcher_internal.h"
#include "patcher/record/jpatcher_traverse.h"
#include "ui/editing/editing_view_services.h"
#include "ui/editing/hittest.h"
#include "ui/editing/jboxview.h"
#include "zov/attr.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchline.h"
#include "zov/linklist.h"

#include <algorithm>

namespace {

using namespace zov_test;

// What the views answer: the recording view's selection, unless locked.
recording_patcherview *as_view(t_object *v)
{
    return reinterpret_cast<recording_patcherview *>(v);
}

long selected_in(t_object *view, t_object *box)
{
    // The class name is compared before the cast, because the reinterpret_cast checks nothing:
    // null or another kind of view counts as having no selection.
    if (!view || object_classname(view) != gensym("recordingpatcherview"))
        return 0;
    const auto &sel = *as_view(view)->selection;
    return std::find(sel.begin(), sel.end(), box) != sel.end() ? 1 : 0;
}

// Answers 0 for a locked view even when its selection still lists the box, which selected_in would
// report. The box comes first here and the view first there; both are t_object pointers, so the
// compiler won't catch a swap.
long shown_selected(t_object *box, t_object *view)
{
    return view && !patcherview_get_locked(view) ? selected_in(view, box) : 0;
}

long s_prioritize = 0;
std::vector<long> s_cursors;

// Filled by position, so the entries must keep the order of the struct's fields. The fourth reads
// s_prioritize when called, so a test can change it between two probes.
const zov_editing::editing_view_services k_services{
    shown_selected, selected_in, [](t_object *, t_object *, long c) { s_cursors.push_back(c); },
    [] { return s_prioritize; }, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// A box class that operates when clicked.
long clicky_mousedown(t_object *)
{
    return 1;
}

// Cords touched by the hit square, each answering segment 0.
std::vector<t_object *> s_touching;

t_zov_err cord_hittest(t_object *cord, t_symbol *, long, t_atom *, t_atom *rv)
{
    // The answer is a segment number, 0 for a touched cord and -1 for a miss. The point in the
    // atoms isn't read, so s_touching alone decides.
    atom_setlong(rv, std::find(s_touching.begin(), s_touching.end(), cord) != s_touching.end() ? 0 : -1);
    return ERR_NONE;
}

class hittest_test : public editing_test {
protected:
    void SetUp() override
    {
        editing_test::SetUp();
        if (t_class *c = test_box_class("clicky", 0, 1, 1))
            class_addmethod(c, fn_cast<method>(clicky_mousedown), "mousedown", ATOM_PRIVATE, 0);
        zov_editing::editing_view_services_set(&k_services);
        // Statics outlive a test: a priority of 1 left behind would move the zone edges for the
        // next one.
        s_prioritize = 0;
        s_cursors.clear();
        s_touching.clear();
    }
    void TearDown() override
    {
        zov_editing::editing_view_services_set(nullptr);
        editing_test::TearDown();
    }

    t_object *v() const { return &view->ob; }
    // The first inlet's or outlet's rectangle of the box, box-local.
    static t_rect port(t_object *box, bool outlet)
    {
        t_rect r{};
        jbox_ioplacement(reinterpret_cast<t_jbox *>(box), nullptr, 0, &r, nullptr, outlet ? 1 : 0);
        return r;
    }
    _HitTestResult one(t_object *box, double x, double y, long modifiers = 0, long *index = nullptr)
    {
        _HitTestResult code = HITTEST_NONE;
        jbox_hittest(box, v(), modifiers, &code, index, x, y);
        return code;
    }
};

TEST_F(hittest_test, inlet_zones_grow_by_two_across_and_one_and_a_half_down_at_zoom_1)
{
    t_object *b = box_at(100, 100);
    const t_rect in = port(b, false);
    const double left = 100 + in.x, top = 100 + in.y, mid = left + in.width / 2;
    struct hit_case {
        double x, y;
        long prioritize, modifiers;
        _HitTestResult code;
    };
    // At y 102 the probe is inside the box, so a sideways miss falls through to the body and reads
    // FRAME; above the box a miss has nothing beneath it and reads NONE. In the last rows y 99 is
    // one above the top: priority 1 ends the zone at 100 and misses it, and Option inverts
    // whichever setting holds, so priority 0 with Option misses too.
    const std::vector<hit_case> cases = {
        {left - 2, 102, 0, 0, HITTEST_INLET},
        {left - 2.01, 102, 0, 0, HITTEST_FRAME},
        {left + in.width + 1.99, 102, 0, 0, HITTEST_INLET},
        {mid, top - 1.5, 0, 0, HITTEST_INLET},
        {mid, top - 1.51, 0, 0, HITTEST_NONE},
        // Cord priority cuts the zone at the box top; Option swaps it back.
        {mid, 99, 1, 0, HITTEST_NONE},
        {mid, 100, 1, 0, HITTEST_INLET},
        {mid, 99, 1, 8, HITTEST_INLET},
        {mid, 99, 0, 8, HITTEST_NONE},
    };
    for (const hit_case &c : cases) {
        s_prioritize = c.prioritize;
        EXPECT_EQ(one(b, c.x, c.y, c.modifiers), c.code) << c.x << "," << c.y << " prioritize " << c.prioritize;
    }
}

TEST_F(hittest_test, outlets_answer_at_the_bottom_and_priority_cuts_them_one_below_the_box)
{
    t_object *b = box_at(100, 100);
    const t_rect out = port(b, true);
    const double mid = 100 + out.x + out.width / 2;
    long index = 99;
    EXPECT_EQ(one(b, mid, 119, 0, &index), HITTEST_OUTLET);
    EXPECT_EQ(index, 0);
    s_prioritize = 1;
    EXPECT_EQ(one(b, mid, 120.99), HITTEST_OUTLET);
    EXPECT_EQ(one(b, mid, 121), HITTEST_NONE);
}

TEST_F(hittest_test, growth_shrinks_past_125_percent)
{
    t_object *b = box_at(100, 100);
    const double left = 100 + port(b, false).x;
    struct zoom_case {
        double zoom, x;
        _HitTestResult code;
    };
    // Growth sideways is still 2 at zoom 1.25 and down to 1.5 at zoom 2. The probes a hundredth
    // farther out land on the body.
    const std::vector<zoom_case> cases = {
        {1.25, left - 2, HITTEST_INLET},  {1.25, left - 2.01, HITTEST_FRAME}, {2, left - 1.5, HITTEST_INLET},
        {2, left - 1.51, HITTEST_FRAME},
    };
    for (const zoom_case &c : cases) {
        view->zoomfactor = c.zoom;
        EXPECT_EQ(one(b, c.x, 102), c.code) << c.zoom << " " << c.x;
    }
}

TEST_F(hittest_test, the_index_is_written_for_ports_alone_and_rectangles_are_half_open)
{
    t_object *b = box_at(100, 100);
    // 99 is no port of this box, so finding it unchanged shows that one body hit and two misses
    // wrote nothing. The box spans 100 to 150 by 100 to 120, right and bottom edges excluded.
    long index = 99;
    EXPECT_EQ(one(b, 149.99, 110, 0, &index), HITTEST_FRAME);
    EXPECT_EQ(one(b, 150, 110, 0, &index), HITTEST_NONE);
    EXPECT_EQ(one(b, 120, 120, 0, &index), HITTEST_NONE);
    EXPECT_EQ(index, 99);
}

TEST_F(hittest_test, a_locked_view_reports_bodies_only)
{
    t_object *b = box_at(100, 100);
    select_boxes(view, {b});
    // Unlocked, the selected box would be hit at 98 through its margin. The lock removes both
    // margin and inlet zone: left + 1 is over the inlet yet reads BOX. unlockedinteraction does
    // the same to the inlet without a lock.
    view->locked = 1;
    const double left = 100 + port(b, false).x;
    EXPECT_EQ(one(b, left + 1, 101), HITTEST_BOX);
    EXPECT_EQ(one(b, 98, 110), HITTEST_NONE);
    view->locked = 0;
    view->unlockedinteraction = 1;
    EXPECT_EQ(one(b, left + 1, 101), HITTEST_BOX);
    view->unlockedinteraction = 0;
    EXPECT_EQ(one(b, 98, 110), HITTEST_FRAME);
}

TEST_F(hittest_test, a_selected_box_answers_in_a_margin_of_three)
{
    t_object *b = box_at(100, 100);
    EXPECT_EQ(one(b, 97, 110), HITTEST_NONE);
    select_boxes(view, {b});
    EXPECT_EQ(one(b, 97, 110), HITTEST_FRAME);
    EXPECT_EQ(one(b, 96.99, 110), HITTEST_NONE);
}

TEST_F(hittest_test, operating_while_unlocked_gives_operable_boxes_their_clicks_and_a_margin_of_six)
{
    // With this set, an unselected box whose class has a mousedown is operated rather than edited,
    // so BOX is answered even over its inlet. A box without one keeps its zones and reads FRAME
    // from 6 outside: 300 - 6 = 294.
    view->autolockunselected = 1;
    t_object *clicky = &fixture->make_at("clicky", 100, 100)->b_ob;
    t_object *plain = box_at(300, 100);
    const double clickyleft = 100 + port(clicky, false).x + 1;
    EXPECT_EQ(one(clicky, clickyleft, 101), HITTEST_BOX) << "no inlet zone";
    EXPECT_EQ(one(plain, 300 + port(plain, false).x + 1, 101), HITTEST_INLET);
    EXPECT_EQ(one(plain, 320, 110), HITTEST_FRAME);
    EXPECT_EQ(one(plain, 294, 110), HITTEST_FRAME);
    EXPECT_EQ(one(plain, 293.99, 110), HITTEST_NONE);
    // Selected, it has its zones again.
    select_boxes(view, {clicky});
    EXPECT_EQ(one(clicky, clickyleft, 101), HITTEST_INLET);
    // Ignoring clicks takes away what made the box operable, so once deselected it reads FRAME. y
    // 110 is clear of the inlet zone, so the body answers.
    jbox_set_ignoreclick(clicky, 1);
    select_boxes(view, {});
    EXPECT_EQ(one(clicky, clickyleft, 110), HITTEST_FRAME);
}

TEST_F(hittest_test, the_patcher_test_tries_candidates_front_to_back_and_reports_the_box)
{
    // A new box goes behind the others.
    t_object *front = box_at(110, 105);
    t_object *back = box_at(100, 100);
    t_object *hidden = box_at(200, 100);
    t_object *deaf = box_at(300, 100);
    jbox_set_hidden(hidden, 1);
    jbox_set_ignoreclick(deaf, 1);
    struct patcher_case {
        double x, y;
        t_object *box;
        _HitTestResult code;
    };
    // front covers 110 to 160 by 105 to 125 and back 100 to 150 by 100 to 120, so 130,115 lies in
    // both and goes to front, while 105,110 lies in back alone. The next two points are over the
    // hidden box and the one that ignores clicks.
    const std::vector<patcher_case> cases = {
        {130, 115, front, HITTEST_FRAME}, {105, 110, back, HITTEST_FRAME}, {220, 110, nullptr, HITTEST_NONE},
        {320, 110, nullptr, HITTEST_NONE}, {1e7, 1e7, nullptr, HITTEST_NONE},
    };
    for (const patcher_case &c : cases) {
        // The outputs start with values that no case expects, so a miss must overwrite them too.
        // The index comes back 0 even without a port, unlike in jbox_hittest, which leaves it
        // alone.
        _HitTestResult code = HITTEST_SIZING;
        t_object *box = deaf;
        long index = 5;
        EXPECT_EQ(jpatcher_hittest(patcher(), v(), &code, &box, &index, c.x, c.y), 0);
        EXPECT_EQ(code, c.code) << c.x << "," << c.y;
        EXPECT_EQ(box, c.box) << c.x << "," << c.y;
        EXPECT_EQ(index, 0);
    }
    // An outlet zone sticking out below a box answers for it.
    select_boxes(view, {});
    const t_rect out = port(back, true);
    _HitTestResult code = HITTEST_NONE;
    t_object *box = nullptr;
    jpatcher_hittest(patcher(), v(), &code, &box, nullptr, 100 + out.x + 1, 121);
    EXPECT_EQ(code, HITTEST_OUTLET);
    EXPECT_EQ(box, back);
}

TEST_F(hittest_test, the_patcher_test_with_a_null_patcher_or_view_leaves_the_outputs)
{
    box_at(100, 100);
    _HitTestResult code = HITTEST_SIZING;
    t_object *box = v();
    long index = 7;
    EXPECT_EQ(jpatcher_hittest(nullptr, v(), &code, &box, &index, 110, 110), -1);
    EXPECT_EQ(jpatcher_hittest(patcher(), nullptr, &code, &box, &index, 110, 110), -1);
    EXPECT_EQ(code, HITTEST_SIZING);
    EXPECT_EQ(box, v());
    EXPECT_EQ(index, 7);
    EXPECT_EQ(jpatcher_hittest(patcher(), v(), nullptr, nullptr, nullptr, 110, 110), 0);
}

TEST_F(hittest_test, the_patcher_test_keeps_the_callers_marks)
{
    t_object *a = box_at(100, 100);
    t_object *b = box_at(300, 100);
    // Push and pop bracket the caller's own temporary marks, with a marked and b not. A walk over
    // the boxes that left marks of its own behind would change one of the two answers.
    jpatcher_box_pushtemp(patcher());
    jpatcher_box_cleartemp(patcher());
    jpatcher_box_settemp(patcher(), a, 1);
    _HitTestResult code = HITTEST_NONE;
    jpatcher_hittest(patcher(), v(), &code, nullptr, nullptr, 500, 500);
    EXPECT_EQ(jpatcher_box_checktemp(patcher(), a), 1);
    EXPECT_EQ(jpatcher_box_checktemp(patcher(), b), 0);
    jpatcher_box_poptemp(patcher());
}

TEST_F(hittest_test, a_presentation_view_finds_presentation_boxes_without_ports)
{
    t_object *shown = box_at(100, 100);
    t_object *left_out = box_at(300, 100);
    object_attr_setlong(shown, gensym("presentation"), 1);
    const t_rect r{10, 10, 50, 20};
    jbox_set_presentation_rect(shown, &r);
    view->presentation = 1;
    struct presentation_case {
        double x, y;
        t_object *box;
        _HitTestResult code;
    };
    // The first point is over the place of the inlet in the presentation rectangle, yet reads
    // FRAME. 320,110 is over the box left out of the presentation, and 110,110 is over the
    // patching rectangle of shown, which doesn't count here.
    const std::vector<presentation_case> cases = {{11 + port(shown, false).x, 11, shown, HITTEST_FRAME},
                                                  {320, 110, nullptr, HITTEST_NONE},
                                                  {110, 110, nullptr, HITTEST_NONE}};
    for (const presentation_case &c : cases) {
        _HitTestResult code = HITTEST_NONE;
        t_object *box = nullptr;
        jpatcher_hittest(patcher(), v(), &code, &box, nullptr, c.x, c.y);
        EXPECT_EQ(code, c.code) << c.x;
        EXPECT_EQ(box, c.box) << c.x;
    }
    (void)left_out;
}

TEST_F(hittest_test, the_first_cord_of_the_list_under_the_square_wins)
{
    // The class outlives the test, so the method is added once per process even if the test is
    // repeated.
    static bool added = false;
    if (!added) {
        class_addmethod(class_findbyname(_sym_nobox, gensym("jpatchline")), fn_cast<method>(cord_hittest), "hittest",
                        ATOM_VARARGS_RESULT, 0);
        added = true;
    }
    t_jbox *a = fixture->make_at("edbox", 100, 100);
    t_jbox *b = fixture->make_at("edbox", 100, 200);
    t_object *one_cord = fixture->cord(a, b);
    t_object *other = fixture->cord(b, a);
    t_object *cord = v();
    long segment = 9;
    EXPECT_EQ(jpatcher_hittest_line(patcher(), nullptr, &cord, &segment, 10, 10), 0);
    EXPECT_EQ(cord, nullptr);
    s_touching = {one_cord, other};
    jpatcher_hittest_line(patcher(), nullptr, &cord, &segment, 10, 10);
    // With two cords touched, their order in p_lines decides, not the order in s_touching. With
    // one touched, it is found wherever it stands in the list.
    auto *lines = jpatcher_cast(patcher())->p_lines;
    EXPECT_EQ(cord, static_cast<t_object *>(linklist_getindex(lines, 0)));
    EXPECT_EQ(segment, 0);
    s_touching = {one_cord};
    jpatcher_hittest_line(patcher(), nullptr, &cord, &segment, 10, 10);
    EXPECT_EQ(cord, one_cord);
}

}
