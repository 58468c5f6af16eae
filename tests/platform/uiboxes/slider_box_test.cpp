/*
 * Drives the slider box by messages and by simulated mouse events, then reads its value back
 * through "getvalueof". Values set by message are clamped silently, while mouse changes notify the
 * fixture's watcher between a mousedown and a mouseup notice. Whole-number sliders end one below
 * their size; float sliders reach the size itself.
 */
#include "tests/platform/uiboxes/uibox_fixture.h"
#include "zov/attr.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

namespace {

class slider_box_test : public zov_test::uibox_test {
protected:
    // The box allocates the atoms and the caller frees them. An empty answer gives -1, which a
    // slider clamped at 0 cannot hold.
    static long value_of(t_object *s)
    {
        long ac = 0;
        t_atom *av = nullptr;
        object_method(s, gensym("getvalueof"), &ac, &av);
        const long v = ac ? static_cast<long>(atom_getlong(av)) : -1;
        if (av)
            sysmem_freeptr(av);
        return v;
    }
};

TEST_F(slider_box_test, set_and_int_stay_within_the_size)
{
    t_object *s = make("slider", 105, 12, {{"size", 101}});
    ASSERT_NE(s, nullptr);
    struct {
        const char *message;
        long value, expected;
    } cases[] = {{"set", 40, 40}, {"int", 100, 100}, {"set", 101, 100}, {"int", -5, 0}};
    // One slider takes all the cases in turn. A size of 101 allows 0 to 100, so 101 becomes 100
    // and -5 becomes 0.
    for (const auto &c : cases) {
        t_atom a;
        atom_setlong(&a, c.value);
        object_method_typed(s, gensym(c.message), 1, &a, nullptr);
        EXPECT_EQ(value_of(s), c.expected) << c.message << " " << c.value;
    }
    EXPECT_TRUE(watcher->heard->empty());
}

TEST_F(slider_box_test, a_drag_is_bracketed_and_reports_each_change)
{
    t_object *s = make("slider", 100, 12, {{"size", 101}});
    ASSERT_NE(s, nullptr);
    mouse(s, "mousedown", 50, 6);
    EXPECT_EQ(value_of(s), 50);
    // Beyond the right edge of a box 100 wide, so the value stops at 100.
    mouse(s, "mousedrag", 150, 6);
    EXPECT_EQ(value_of(s), 100);
    mouse(s, "mouseup", 150, 6);
    // One "modified" for the move to 50 and one for 100; the release at an unchanged value adds
    // none.
    EXPECT_EQ(messages(), (std::vector<std::string>{"slider_mousedown", "modified", "modified", "slider_mouseup"}));
}

TEST_F(slider_box_test, a_float_slider_keeps_fractions_between_zero_and_its_size)
{
    t_object *s = make("slider", 100, 8, {{"size", 1}, {"floatoutput", 1}});
    ASSERT_NE(s, nullptr);
    const auto fvalue = [s] {
        long ac = 0;
        t_atom *av = nullptr;
        object_method(s, gensym("getvalueof"), &ac, &av);
        // An atom of another type also gives -1, so a value rounded to a whole number cannot pass
        // as a fraction.
        const double v = ac && atom_gettype(av) == ATOM_FLOAT ? atom_getfloat(av) : -1;
        if (av)
            sysmem_freeptr(av);
        return v;
    };
    struct {
        double value, expected;
    } cases[] = {{0.25, 0.25}, {1.5, 1.0}, {-0.5, 0.0}, {0.75, 0.75}};
    for (const auto &c : cases) {
        t_atom a;
        atom_setfloat(&a, c.value);
        object_method_typed(s, gensym("set"), 1, &a, nullptr);
        EXPECT_DOUBLE_EQ(fvalue(), c.expected) << c.value;
    }
    EXPECT_TRUE(watcher->heard->empty());
    mouse(s, "mousedown", 40, 4);
    // Position 40 of 100 across a size of 1 is 0.4.
    EXPECT_DOUBLE_EQ(fvalue(), 0.4);
    mouse(s, "mouseup", 40, 4);
    EXPECT_EQ(messages(), (std::vector<std::string>{"slider_mousedown", "modified", "slider_mouseup"}));
}

}
