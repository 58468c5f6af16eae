// The least number box: what it is sent it keeps, as a number, and tells
// its clients it changed.
#include "tests/platform/uiboxes/uibox_fixture.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

namespace {

class flonum_box_test : public zov_test::uibox_test {
protected:
    static double value_of(t_object *b)
    {
        long ac = 0;
        t_atom *av = nullptr;
        EXPECT_EQ(object_getvalueof(b, &ac, &av), ERR_NONE);
        const double v = ac == 1 && av ? atom_getfloat(av) : -1;
        if (av)
            sysmem_freeptr(av);
        return v;
    }
};

}

TEST_F(flonum_box_test, keeps_floats_and_ints_and_tells_its_clients)
{
    t_object *b = make("flonum", 50, 22);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(value_of(b), 0.0);
    const struct {
        bool isfloat;
        double sent;
    } cases[] = {{true, 0.25}, {false, -3}, {true, 1e6}, {false, 0}};
    for (const auto &c : cases) {
        watcher->heard->clear();
        if (c.isfloat)
            object_method_float(b, gensym("float"), c.sent, nullptr);
        else
            object_method_long(b, gensym("int"), static_cast<t_atom_long>(c.sent), nullptr);
        EXPECT_EQ(value_of(b), c.sent);
        EXPECT_EQ(messages(), std::vector<std::string>{"modified"}) << c.sent;
    }
}

// A cord can reach it: its one inlet is the box itself.
TEST_F(flonum_box_test, has_one_inlet_that_cords_can_reach)
{
    t_object *b = make("flonum", 50, 22);
    ASSERT_NE(b, nullptr);
    auto *box = reinterpret_cast<t_jbox *>(b);
    EXPECT_EQ(jbox_numinlets(box), 1);
    EXPECT_NE(jbox_getinlet(box, 0), nullptr);
    EXPECT_EQ(jbox_getinlet(box, 1), nullptr);
}
