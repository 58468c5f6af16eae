/*
 * Checks how the tab box picks its active tab, by number, by name or by click, and how it reports
 * the tab under a drag. Tabs share the box's width equally and are numbered from 0, which is what
 * turns the pixel positions here into tabs. A choice that matches no tab leaves the active one
 * alone. Drags are reported to a callback that has to be installed first.
 */
#include "tests/platform/uiboxes/uibox_fixture.h"
#include "zov/attr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class tab_box_test : public zov_test::uibox_test {
protected:
    // Three tabs over 300 pixels, so they begin at 0, 100 and 200.
    t_object *three_tabs()
    {
        t_object *t = make("tab", 300, 22);
        t_atom names[3];
        atom_setsym(names, gensym("Basic"));
        atom_setsym(names + 1, gensym("Layout"));
        atom_setsym(names + 2, gensym("All"));
        object_attr_setvalueof(t, gensym("tabs"), 3, names);
        return t;
    }
};

struct hover {
    t_object *box;
    std::string name;
    double left;
};

void record_hover(void *data, t_object *box, t_symbol *name, double left)
{
    static_cast<std::vector<hover> *>(data)->push_back({box, name ? name->s_name : "<none>", left});
}

TEST_F(tab_box_test, int_and_clicks_choose_a_tab_by_number)
{
    t_object *t = make("tab", 204, 22);
    ASSERT_NE(t, nullptr);
    t_atom names[2];
    atom_setsym(names, gensym("Fixed"));
    atom_setsym(names + 1, gensym("Dynamic"));
    object_attr_setvalueof(t, gensym("tabs"), 2, names);
    // The first tab is active as soon as the names are set.
    EXPECT_EQ(object_attr_getsym(t, gensym("activetabname")), gensym("Fixed"));
    struct {
        long chosen;
        long active;
        const char *name;
    } cases[] = {{1, 1, "Dynamic"}, {2, 1, "Dynamic"}, {-1, 1, "Dynamic"}, {0, 0, "Fixed"}};
    // The tab carries over between cases: 1 picks "Dynamic", then 2 and -1 are out of range and
    // must leave it active until 0 picks "Fixed".
    for (const auto &c : cases) {
        t_atom a;
        atom_setlong(&a, c.chosen);
        object_method_typed(t, gensym("int"), 1, &a, nullptr);
        EXPECT_EQ(object_attr_getlong(t, gensym("activetab")), c.active) << c.chosen;
        EXPECT_EQ(object_attr_getsym(t, gensym("activetabname")), gensym(c.name)) << c.chosen;
    }
    // Two tabs over 204 pixels are 102 wide each, so 150 is in the second.
    mouse(t, "mousedown", 150, 10);
    EXPECT_EQ(object_attr_getsym(t, gensym("activetabname")), gensym("Dynamic"));
}

TEST_F(tab_box_test, a_name_chooses_its_tab_and_an_unknown_name_changes_nothing)
{
    t_object *t = three_tabs();
    ASSERT_NE(t, nullptr);
    for (const char *name : {"All", "Nothing", "Layout"}) {
        t_atom a;
        atom_setsym(&a, gensym(name));
        object_method_typed(t, gensym("symbol"), 1, &a, nullptr);
    }
    // The last name sent is "Layout", the second of the three, hence number 1.
    EXPECT_EQ(object_attr_getlong(t, gensym("activetab")), 1);
    EXPECT_EQ(object_attr_getsym(t, gensym("activetabname")), gensym("Layout"));
    object_attr_setlong(t, gensym("mode"), 1);
    EXPECT_EQ(object_attr_getlong(t, gensym("mode")), 1);
}

TEST_F(tab_box_test, a_hovering_drag_names_the_tab_under_it_to_the_callback)
{
    t_object *t = three_tabs();
    ASSERT_NE(t, nullptr);
    std::vector<hover> heard;
    // Without a callback the drag must pass quietly.
    object_method(t, gensym("dragmove"), nullptr, nullptr, nullptr, 250L, 5L, nullptr);
    EXPECT_TRUE(heard.empty()) << "no callback yet";
    object_method(t, gensym("setdragcallback"), reinterpret_cast<void *>(record_hover), &heard);
    // Pixel 250 is in "All", which starts at 200, and 20 is in "Basic"; 400 is past the box's end
    // and gives no tab. The L suffixes matter because an untyped call does not convert its
    // arguments.
    for (long px : {250L, 20L, 400L})
        object_method(t, gensym("dragmove"), nullptr, nullptr, nullptr, px, 5L, nullptr);
    // Leaving the box makes the fourth report, again without a tab.
    object_method(t, gensym("dragexit"), nullptr, nullptr, nullptr);
    // Fixes the number of reports first, since the loop uses it to index the four expected ones.
    ASSERT_EQ(heard.size(), 4u);
    const struct {
        const char *name;
        double left;
    } want[] = {{"All", 200}, {"Basic", 0}, {"<none>", 0}, {"<none>", 0}};
    for (size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i].box, t);
        EXPECT_EQ(heard[i].name, want[i].name) << i;
        EXPECT_DOUBLE_EQ(heard[i].left, want[i].left) << i;
    }
}

}
