#include "ui/dragdrop/jdrag.h"
#include "support/kernel_fixture.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace zov_dragdrop;

struct jdrag_test : testing::Test {
    static void SetUpTestSuite() { zov_test::kernel_init(); }
};

TEST_F(jdrag_test, the_shared_drag_is_emptied_and_travels_as_text)
{
    long owner = 0;
    auto *source = reinterpret_cast<t_object *>(&owner);
    t_object *drag = jdrag_new();
    ASSERT_NE(drag, nullptr);
    jdrag_addsource(drag, source, 0);
    EXPECT_EQ(drag_itemcount(drag), 1);
    EXPECT_EQ(drag_getitem(drag, 0).source, source);

    t_symbol *text = jdrag_tostring(drag);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%p", static_cast<void *>(drag));
    EXPECT_STREQ(text->s_name, expected);
    EXPECT_EQ(jdrag_fromstring(text->s_name), drag);

    EXPECT_EQ(jdrag_new(), drag);
    EXPECT_EQ(drag_itemcount(drag), 0);
}

TEST_F(jdrag_test, texts_that_name_no_drag_give_none)
{
    long stranger = 0;
    char foreign[64];
    std::snprintf(foreign, sizeof foreign, "%p", static_cast<void *>(&stranger));
    for (const char *text : {static_cast<const char *>(foreign), "", "not a pointer", "0x0"}) {
        EXPECT_EQ(jdrag_fromstring(text), nullptr) << text;
    }
    EXPECT_EQ(jdrag_fromstring(nullptr), nullptr);
    EXPECT_EQ(drag_itemcount(reinterpret_cast<t_object *>(&stranger)), 0);
}

TEST_F(jdrag_test, colour_drags_are_kept_per_eight_bit_colour)
{
    t_symbol *red = jdrag_color_tostring(gensym(""), 0, "", 0, 1, 0, 0, 1);
    // The same 8-bit colour, and one out of range that limits to it.
    EXPECT_EQ(jdrag_color_tostring(gensym(""), 0, "", 0, 1.0001, 0.001, -3, 1), red);
    t_symbol *blue = jdrag_color_tostring(gensym(""), 0, "", 0, 0, 0, 1, 0.5);
    EXPECT_NE(blue, red);
    t_object *drag = jdrag_fromstring(red->s_name);
    ASSERT_NE(drag, nullptr);
    ASSERT_EQ(drag_itemcount(drag), 1);
    const drag_item item = drag_getitem(drag, 0);
    EXPECT_TRUE(item.is_colour);
    EXPECT_DOUBLE_EQ(item.colour.red, 1);
    EXPECT_DOUBLE_EQ(item.colour.blue, 0);
    EXPECT_NE(jdrag_fromstring(red->s_name), jdrag_new());
}

}
