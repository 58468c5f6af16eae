#include "tests/platform/uiboxes/uibox_fixture.h"
#include "zov/attr.h"

#include <gtest/gtest.h>

namespace {

class tab_box_test : public zov_test::uibox_test {};

TEST_F(tab_box_test, int_and_clicks_choose_a_tab_by_number)
{
    t_object *t = make("tab", 204, 22);
    ASSERT_NE(t, nullptr);
    t_atom names[2];
    atom_setsym(names, gensym("Fixed"));
    atom_setsym(names + 1, gensym("Dynamic"));
    object_attr_setvalueof(t, gensym("tabs"), 2, names);
    EXPECT_EQ(object_attr_getsym(t, gensym("activetabname")), gensym("Fixed"));
    struct {
        long chosen;
        long active;
        const char *name;
    } cases[] = {{1, 1, "Dynamic"}, {2, 1, "Dynamic"}, {-1, 1, "Dynamic"}, {0, 0, "Fixed"}};
    for (const auto &c : cases) {
        t_atom a;
        atom_setlong(&a, c.chosen);
        object_method_typed(t, gensym("int"), 1, &a, nullptr);
        EXPECT_EQ(object_attr_getlong(t, gensym("activetab")), c.active) << c.chosen;
        EXPECT_EQ(object_attr_getsym(t, gensym("activetabname")), gensym(c.name)) << c.chosen;
    }
    mouse(t, "mousedown", 150, 10);
    EXPECT_EQ(object_attr_getsym(t, gensym("activetabname")), gensym("Dynamic"));
}

}
