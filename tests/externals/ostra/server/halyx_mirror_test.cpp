/*
 * Checks how patchers and boxes are mirrored as nodes in a state tree, with uids, parameters and
 * child nodes. Each test gets fresh tables and a fresh state, and the fixture gives the patcher a
 * node before a box is added, because adding a box fails while its parent has none. Tests place
 * boxes with box(), mirror them with add() and read the tree back by uid.
 */
#include "halyx_mirror.h"

#include "hlx_log.h"
#include "support/console_capture.h"
#include "support/patcher_fixture.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using zov_test::patcher_fixture;

// Class registration outlives a single test, so the attribute is added only on the first call. It
// borrows the int field "refuse" of the test box as storage. "style" and "enumvals" are attributes
// of the attribute itself, and they later show up as child nodes of "mode".
t_class *mirrored_class()
{
    t_class *c = zov_test::test_box_class("halyx_mirror_box", 0);
    if (!class_attr_get(c, gensym("mode"))) {
        class_addattr(c, attr_offset_new("mode", _sym_long, 0, nullptr, nullptr, offsetof(zov_test::test_box, refuse)));
        class_attr_addattr_parse(c, gensym("mode"), "style", _sym_symbol, 0, "enumindex");
        class_attr_addattr_parse(c, gensym("mode"), "enumvals", _sym_atom, 0, "off on");
    }
    return c;
}

class HalyxMirrorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { HLXInitialize(); }

    void SetUp() override
    {
        t = halyx_tables_create();
        t->state = HLXState_Create();
        mirrored_class();
        t->supported.insert(gensym("halyx_mirror_box"));
        t->profiles.lookup = &HalyxFuncForSymbol;
        ap_load_rules_text(&t->profiles, gensym("halyx_mirror_box"),
                           R"({"*": {"special_cb": {"zorder": ["ZorderGetArgc", "ZorderGetArgv", "NOOPSetArgs"]}}})");
        patcher = fixture.patcher();
        // A null parent makes the patcher a root; add() later passes the patcher as the parent of
        // each box.
        ASSERT_EQ(HLXCreateNodeForObject(t, patcher, nullptr), 0);
        t->orders[halyx_object_findname(patcher)] = halyx_order_new();
    }

    void TearDown() override
    {
        // The state has to be fetched before the tables go, because t can't be read afterwards;
        // the state is freed separately.
        HLXState *state = t->state;
        halyx_tables_free();
        HLXState_Free(state);
    }

    // Made as a patcher makes its boxes, with the patcher bound to "#P".
    t_object *box()
    {
        t_symbol *p = gensym("#P");
        void *was = p->s_thing;
        // "#P" is a global symbol, so its former binding is put back once the box is made.
        p->s_thing = patcher;
        t_object *b = &fixture.make("halyx_mirror_box")->b_ob;
        p->s_thing = was;
        return b;
    }

    long zorder(t_object *x)
    {
        // Finds the parameter's uid by name below the object's uid, then asks the node's own
        // getter for one atom. Nothing is checked for null, so x must already have been added.
        HLXStateNode *node = HLXState_GetNodeForUID(t->state, HLXState_GetNamedParameter(t->state, HLXIDForObject(x), "zorder"));
        HLXAtom a;
        node->param->values(t->state, HLXState_GetNodeForUID(t->state, HLXIDForObject(x)), node, 1, &a);
        return (long)a.value.i;
    }

    void add(t_object *x)
    {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(HLXCreateNodeForObject(t, x, patcher), 0);
        HLXAddParametersForObject(t, x);
    }

    halyx_tables *t = nullptr;
    patcher_fixture fixture;
    t_object *patcher = nullptr;
};

TEST_F(HalyxMirrorTest, boxes_take_their_place_in_box_order)
{
    box();
    box();
    box();
    // The order is read from the patcher and not assumed to follow the order of creation.
    std::vector<t_object *> order; // the patcher's box order
    for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b))
        order.push_back(jbox_get_object(b));
    ASSERT_EQ(order.size(), 3u);
    t_object *first = order[0], *middle = order[1], *last = order[2];
    // With the middle box still absent, the last one gets place 1, not 2: places count mirrored
    // boxes only.
    add(first);
    add(last);
    EXPECT_EQ(zorder(last), 1);
    add(middle); // goes in before the box behind it, which moves back
    EXPECT_EQ(zorder(first), 0);
    EXPECT_EQ(zorder(middle), 1);
    EXPECT_EQ(zorder(last), 2);

    // Removal clears the uid and closes the gap, so the last box goes from 2 back to 1.
    HLXRemoveObject(t, middle);
    EXPECT_EQ(HLXIDForObject(middle), -1);
    EXPECT_EQ(zorder(last), 1);
}

TEST_F(HalyxMirrorTest, watched_attributes_get_nodes_with_their_style_children)
{
    halyx_watch_attribute(t, gensym("halyx_mirror_box"), gensym("mode"));
    halyx_watch_attribute(t, gensym("halyx_mirror_box"), gensym("value"));
    t_object *a = box();
    add(a);
    HLXAddParametersForObject(t, a); // a second pass adds nothing
    HLXStateNode *node = HLXState_GetNodeForUID(t->state, HLXIDForObject(a));
    ASSERT_NE(node, nullptr);
    std::vector<std::string> ids;
    for (size_t i = 0; i < node->childCount; ++i)
        ids.push_back(node->children[i]->id);
    // "zorder" comes from the profile's rules and stands first; the attributes follow in the order
    // they were watched.
    EXPECT_EQ(ids, (std::vector<std::string>{"zorder", "mode", "value"}));

    HLXStateNode *mode = HLXState_GetNodeForUID(t->state, HLXState_GetNamedParameter(t->state, node->uid, "mode"));
    ASSERT_EQ(mode->childCount, 2u);
    EXPECT_STREQ(mode->children[0]->id, "style");
    EXPECT_STREQ(mode->children[1]->id, "enumvals");
    EXPECT_EQ(mode->children[0]->param->set, nullptr);

    HLXStateNode *value = HLXState_GetNodeForUID(t->state, HLXState_GetNamedParameter(t->state, node->uid, "value"));
    EXPECT_EQ(value->param->flags, 1);
    EXPECT_EQ(value->childCount, 0u);
}

TEST_F(HalyxMirrorTest, errors_of_adding_and_removing)
{
    t_object *a = box();
    zov_test::console_capture console;
    HLXRemoveObject(t, a);
    // This second patcher has no node, so adding a box under it must fail.
    patcher_fixture other;
    EXPECT_NE(HLXCreateNodeForObject(t, a, other.patcher()), 0);
    std::vector<std::string> texts = console.texts();
    ASSERT_EQ(texts.size(), 2u);
    // rfind with position 0 matches only at the start, which makes this a prefix test.
    EXPECT_EQ(texts[0].rfind("Halyx: Tried to remove object ", 0), 0u) << texts[0];
    EXPECT_NE(texts[0].find(", but that object was never added (had no uid)"), std::string::npos);
    EXPECT_EQ(texts[1], "Halyx: Trying to add object with classname: halyx_mirror_box, but the parent of that object "
                        "has not yet been added");
    EXPECT_EQ(HLXIDForObject(a), -1);
}

TEST_F(HalyxMirrorTest, a_number_box_of_format_6_is_a_flonum)
{
    t_class *c = zov_test::test_box_class("number", 0);
    if (!class_attr_get(c, gensym("format")))
        class_addattr(c, attr_offset_new("format", _sym_long, 0, nullptr, nullptr, offsetof(zov_test::test_box, refuse)));
    t_object *n = &fixture.make("number")->b_ob;
    EXPECT_EQ(halyx_node_classname(n), gensym("number"));
    // The class name depends on the current format, so it changes from "number" to "flonum"
    // without a new box. The node made afterwards stores the name found at that time.
    object_attr_setlong(n, gensym("format"), 6);
    EXPECT_EQ(halyx_node_classname(n), gensym("flonum"));
    add(n);
    EXPECT_STREQ(HLXState_GetNodeForUID(t->state, HLXIDForObject(n))->cls, "flonum");
}

} // namespace
