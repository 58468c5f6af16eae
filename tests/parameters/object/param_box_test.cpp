#include "parameters/object/param_box.h"

#include "parameters/record/param_object.h"
#include "support/host_box.h"
#include "support/message_receiver.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/hashtab.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/dispatch.h"
#include "zov/outlet.h"
#include "zov/parameter.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zov_test;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

struct ParamBoxTest : evaluation_fixture {
    static void SetUpTestSuite()
    {
        kernel_init();
        host_box_init();
        param_boxobj_init();
    }

    // A param box made from text; with a holder, as inside an abstraction.
    t_object *make(const char *text, t_object *holder = nullptr)
    {
        sym("__poly~__")->s_thing = holder;
        t_jbox *b = host_box(p.patcher(), text);
        sym("__poly~__")->s_thing = nullptr;
        t_object *x = host_box_object(b);
        boxes.push_back(b);
        return x;
    }

    void listen(t_object *x)
    {
        outlet_add(outlet_nth(x, 0), value.ptr());
        outlet_add(outlet_nth(x, 1), normalized.ptr());
    }

    // Whether boxes are published under name in the holder.
    bool published(const char *name)
    {
        t_object *table = nullptr;
        void *list = nullptr;
        return object_obex_lookup(holder.patcher(), sym("param_eventhorizon"), &table) == ERR_NONE && table &&
               hashtab_lookup(reinterpret_cast<hashtab *>(table), sym(name), &list) == ERR_NONE;
    }

    static t_param_object *record(t_object *x)
    {
        return reinterpret_cast<t_param_object *>(object_parameter_getparameter(x));
    }

    patcher_fixture holder; // outlives the boxes, as an abstraction's holder does
    patcher_fixture p;
    std::vector<t_jbox *> boxes;
    named_receiver value{"param_value"};
    named_receiver normalized{"param_normalized"};
};

TEST_F(ParamBoxTest, bang_sends_the_normalised_value_right_then_the_value_left)
{
    t_object *x = make("param gain @min 0 @zez 10");
    listen(x);
    ASSERT_NE(record(x), nullptr);
    EXPECT_STREQ(record(x)->parameter_longname->s_name, "gain");
    EXPECT_EQ(record(x)->parameter_mmax, 10);
    t_atom a;
    atom_setfloat(&a, 2.5);
    object_attr_setvalueof(record(x), sym("parameter_dovaval"), 1, &a);
    object_setvalueof(x, 1, &a);
    g_received.clear();
    object_method(x, sym("bang"));
    EXPECT_EQ(g_received, (std::vector<std::string>{"param_normalized float d0.25", "param_value float d2.5"}));
}

TEST_F(ParamBoxTest, an_enum_value_is_normalised_by_its_item_count)
{
    t_object *x = make("param mode");
    listen(x);
    object_attr_setlong(record(x), sym("parameter_type"), PARAM_TYPE_ENUM);
    t_atom items[4];
    for (int i = 0; i < 4; ++i)
        atom_setsym(&items[i], sym(("m" + std::to_string(i)).c_str()));
    object_attr_setvalueof(record(x), sym("parameter_enum"), 4, items);
    record(x)->parameter_dovaval = 3;
    t_atom v;
    atom_setlong(&v, 3);
    object_setvalueof(x, 1, &v);
    ASSERT_FALSE(g_received.empty());
    EXPECT_EQ(g_received.front(), "param_normalized float d1");
}

TEST_F(ParamBoxTest, at_the_top_nothing_is_published)
{
    t_object *x = make("param vol");
    ASSERT_NE(x, nullptr);
    t_object *table = nullptr;
    EXPECT_NE(object_obex_lookup(p.patcher(), sym("param_eventhorizon"), &table), ERR_NONE);
}

TEST_F(ParamBoxTest, the_holder_carries_the_value_clipped_to_the_range)
{
    t_object *x = make("param vol @zez 1", holder.patcher());
    listen(x);
    ASSERT_TRUE(published("vol"));
    object_attr_setfloat(holder.patcher(), sym("vol"), 0.25);
    EXPECT_EQ(g_received.back(), "param_value float d0.25");
    EXPECT_FLOAT_EQ(object_attr_getfloat(holder.patcher(), sym("vol")), 0.25f);
    object_attr_setfloat(holder.patcher(), sym("vol"), 5);
    EXPECT_EQ(g_received.back(), "param_value float d1");
}

TEST_F(ParamBoxTest, a_box_withdraws_from_the_name_it_was_published_under)
{
    t_object *first = make("param vol", holder.patcher());
    t_object *second = make("param vol", holder.patcher());
    listen(first);
    // Loading or a rename changes the second's long name after publishing.
    object_attr_setsym(record(second), sym("parameter_longname"), sym("vol[1]"));
    object_free(boxes[1]);
    boxes.erase(boxes.begin() + 1);
    ASSERT_TRUE(published("vol"));
    object_attr_setfloat(holder.patcher(), sym("vol"), 3);
    EXPECT_EQ(g_received.back(), "param_value float d3");

    object_free(boxes[0]);
    boxes.clear();
    EXPECT_FALSE(published("vol"));
    (void)first;
}

TEST_F(ParamBoxTest, getvalueof_answers_a_copy_of_the_value)
{
    t_object *x = make("param level");
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(object_getvalueof(x, &ac, &av), ERR_NONE);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(atom_getfloat(av), 0);
    sysmem_freeptr(av);
    EXPECT_EQ(object_setvalueof(x, 0, nullptr), ERR_FAILED);
}

}
