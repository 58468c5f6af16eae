// Finding a patcher's cord by the objects it joins and the ports it joins
// them by.
#include "patcher/record/jpatcher.h"

#include "support/patcher_fixture.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchline.h"

#include <gtest/gtest.h>

namespace {

// The three cords overlap on purpose: two leave outlet 0 and two enter inlet 1. A lookup that
// skipped the outlet, the inlet or the direction would therefore answer some row wrongly. For
// outlet 1 and inlet 0 both ports are in use, yet no cord joins the two, so that row expects null.
TEST(jpatcher_lines_test, a_cord_is_found_by_its_objects_outlet_and_inlet)
{
    zov_test::patcher_fixture p;
    zov_test::test_box_class("linesbox", 0, 2, 2);
    t_jbox *a = p.make_at("linesbox", 10, 10);
    t_jbox *b = p.make_at("linesbox", 10, 100);
    t_object *oa = jbox_getobject(&a->b_ob), *ob = jbox_getobject(&b->b_ob);
    jpatcher_connectobj(p.patcher(), &a->b_ob, 0, &b->b_ob, 0, 0, 0, 0);
    jpatcher_connectobj(p.patcher(), &a->b_ob, 0, &b->b_ob, 1, 0, 0, 0);
    jpatcher_connectobj(p.patcher(), &a->b_ob, 1, &b->b_ob, 1, 0, 0, 0);
    const struct {
        t_object *src, *dst;
        long outlet, inlet;
        bool found;
    } rows[] = {
        {oa, ob, 0, 0, true}, {oa, ob, 0, 1, true}, {oa, ob, 1, 1, true},
        {oa, ob, 1, 0, false}, {ob, oa, 0, 0, false}, {oa, ob, 0, 2, false},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(testing::Message() << r.outlet << " " << r.inlet << (r.src == ob ? " reversed" : ""));
        t_object *c = jpatcher_linefromobjects(p.patcher(), r.src, r.dst, r.outlet, r.inlet);
        ASSERT_EQ(c != nullptr, r.found);
        if (!c)
            continue;
        EXPECT_EQ(jpatchline_get_outletnum(c), r.outlet);
        EXPECT_EQ(jpatchline_get_inletnum(c), r.inlet);
        // The search above takes what jbox_getobject returns, while this one takes the boxes
        // themselves. Both must lead to the same cord, not merely to one with equal ports.
        EXPECT_EQ(c, jpatcher_getpatchline(p.patcher(), &a->b_ob, r.outlet, &b->b_ob, r.inlet));
    }
}

}
