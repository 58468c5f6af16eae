#include "ui/toolbar/svgcolor.h"
#include "tests/platform/uiboxes/uibox_fixture.h"
#include "zov/attr.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

namespace {

class svgcolor_test : public zov_test::uibox_test {
protected:
    void SetUp() override
    {
        uibox_test::SetUp();
        svgcolor_initclass();
    }
    static void remap(t_object *b, const char *what, std::vector<double> values)
    {
        std::vector<t_atom> av(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            atom_setfloat(&av[i], values[i]);
        object_method_typed(b, gensym(what), static_cast<long>(av.size()), av.data(), nullptr);
    }
    static long count_of(t_object *b, const char *attr)
    {
        long ac = 0;
        t_atom *av = nullptr;
        object_attr_getvalueof(b, gensym(attr), &ac, &av);
        if (av)
            sysmem_freeptr(av);
        return ac;
    }
};

TEST_F(svgcolor_test, remaps_take_eight_numbers_and_clear_empties_them)
{
    t_object *icon = make("svgcolor", 16, 16);
    ASSERT_NE(icon, nullptr);
    object_attr_setsym(icon, gensym("filename"), gensym("rainbow.svg"));
    remap(icon, "remap_on", {1, 1, 1, 1, 0.5, 0.5, 0.5, 1});
    remap(icon, "remap_on", {1, 1, 1});              // too few: ignored
    remap(icon, "remap_off", {0, 0, 0, 1, 1, 0, 0, 1}); // black to red
    remap(icon, "remap_off", {1, 1, 1, 1, 0, 0, 1, 1});
    EXPECT_EQ(count_of(icon, "on_remap"), 8);
    EXPECT_EQ(count_of(icon, "off_remap"), 16);
    object_method(icon, gensym("clear"));
    EXPECT_EQ(count_of(icon, "on_remap"), 0);
    EXPECT_EQ(count_of(icon, "off_remap"), 0);
}

TEST_F(svgcolor_test, clicks_notify_and_toggle_only_in_toggle_mode)
{
    t_object *plain = make("svgcolor", 16, 16);
    t_object *toggle = make("svgcolor", 16, 16, {{"togglemode", 1}});
    ASSERT_NE(toggle, nullptr);
    for (t_object *b : {plain, toggle}) {
        mouse(b, "mousedown", 8, 8);
        mouse(b, "mouseup", 8, 8);
    }
    EXPECT_EQ(messages(), (std::vector<std::string>{"mousedown", "mouseup", "mousedown", "mouseup"}));
    EXPECT_EQ(reinterpret_cast<t_svgcolor *>(plain)->state, 0);
    EXPECT_EQ(reinterpret_cast<t_svgcolor *>(toggle)->state, 1);
    t_atom a;
    atom_setlong(&a, 0);
    object_method_typed(toggle, gensym("int"), 1, &a, nullptr);
    EXPECT_EQ(reinterpret_cast<t_svgcolor *>(toggle)->state, 0);
}

}
