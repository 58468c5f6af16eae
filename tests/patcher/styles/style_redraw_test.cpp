// A style change repaints boxes afresh: their cached drawing layers are
// invalidated before the box is drawn again.
#include "patcher/styles/style_redraw.h"

#include "core/object/interfaces/zovpatcher_interface.h"
#include "patcher/styles/style.h"
#include "support/atom_builders.h"
#include "support/builtin_tables.h"
#include "support/patcher_fixture.h"
#include "support/style_boxes.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records each box whose layers are invalidated, and with which view and layer.
class layer_calls final : public zov_test::zovpatcher_table {
public:
    struct call {
        t_object *box;
        t_object *view;
        t_symbol *layer;
    };
    std::vector<call> calls;
    // Only records the arguments; the null result stands for "nothing done". The stored pointers
    // are compared by the tests and never followed.
    void *jbox_invalidate_layer(t_object *x, t_object *v, t_symbol *l) override
    {
        calls.push_back({x, v, l});
        return nullptr;
    }
};

class style_redraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The class has to exist before a test asks the fixture for a box of that name.
        zov_test::styled_box_class("redrawstylebox");
        zovpatcher_set_interface(&table);
    }
    // The interface points at a member of this fixture, so it is cleared before that member is
    // destroyed.
    void TearDown() override { zovpatcher_set_interface(nullptr); }
    layer_calls table;
    zov_test::patcher_fixture fixture;
};

TEST_F(style_redraw, a_repaint_for_a_style_drops_every_cached_layer_of_the_box_in_every_view)
{
    t_jbox *a = fixture.make("redrawstylebox");
    t_jbox *b = fixture.make("redrawstylebox");
    // Drops whatever was recorded while the boxes were made, so the count below belongs to the
    // redraw alone.
    table.calls.clear();
    jpatcher_redraw_all(fixture.patcher());
    ASSERT_EQ(table.calls.size(), 2u);
    for (const layer_calls::call &c : table.calls) {
        EXPECT_TRUE(c.box == &a->b_ob || c.box == &b->b_ob);
        EXPECT_EQ(c.view, nullptr) << "every view";
        EXPECT_EQ(c.layer, nullptr) << "every layer";
    }
}

TEST_F(style_redraw, only_boxes_of_the_redefined_style_or_its_children_drop_their_layers)
{
    t_object *parent = style_new(gensym("redraw_parent"));
    t_object *child = style_new(gensym("redraw_child"));
    // The link is a name, not a pointer. Both styles are therefore stored in the patcher, where
    // the name can be resolved.
    style_setparentname(child, gensym("redraw_parent"));
    style_store(fixture.patcher(), gensym("redraw_parent"), parent);
    style_store(fixture.patcher(), gensym("redraw_child"), child);
    t_jbox *styled = fixture.make("redrawstylebox");
    t_jbox *plain = fixture.make("redrawstylebox");
    t_atom s = zov_test::S("redraw_child");
    // The box names only the child while the callbacks below name the parent, so a match has to
    // climb from redraw_child to redraw_parent.
    object_attr_setvalueof(styled, gensym("style"), 1, &s);
    table.calls.clear();
    jpatcher_redraw_style_cb(&styled->b_ob, gensym("redraw_parent"));
    jpatcher_redraw_style_cb(&plain->b_ob, gensym("redraw_parent"));
    // Two callbacks give one record: the plain box has no style and is passed over.
    ASSERT_EQ(table.calls.size(), 1u);
    EXPECT_EQ(table.calls[0].box, &styled->b_ob);
    // The patcher's table must let go of both styles before they are freed below. Removal with 0
    // leaves the objects alive for that.
    style_remove(fixture.patcher(), gensym("redraw_parent"), 0);
    style_remove(fixture.patcher(), gensym("redraw_child"), 0);
    object_free(parent);
    object_free(child);
}

}
