/*
 * Passes a t_jrgba through a four-double attribute and back, on a small class whose colour
 * attribute has no accessors of its own. The class is registered on the first call of
 * coloured_class(), which needs kernel_init() to have run.
 */
#include "zov/jgraphics.h"

#include "core/object/messages/dispatch.h"

#include "support/kernel_fixture.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

struct coloured {
    t_object ob;
    double color[4];
};

t_class *coloured_class()
{
    static t_class *c = [] {
        t_class *k = class_new("jrgbatestobject", fn_cast<method>(+[]() -> void * { return nullptr; }),
                               nullptr, sizeof(coloured), nullptr, 0, 0);
        class_addattr(k, attr_offset_array_new("color", _sym_float64, 4, 0, nullptr, nullptr,
                                               0, offsetof(coloured, color)));
        class_register(_sym_nobox, k);
        return k;
    }();
    return c;
}

TEST(jrgba_test, set_and_get_round_trip_four_components)
{
    zov_test::kernel_init();
    auto *x = static_cast<coloured *>(object_alloc(coloured_class()));
    // Four different values, each exact in binary, so that swapped components would show.
    t_jrgba in{0.25, 0.5, 0.75, 0.125};
    EXPECT_EQ(object_attr_setjrgba(x, gensym("color"), &in), ERR_NONE);
    EXPECT_DOUBLE_EQ(x->color[2], 0.75);
    t_jrgba out{};
    EXPECT_EQ(object_attr_getjrgba(x, gensym("color"), &out), ERR_NONE);
    EXPECT_DOUBLE_EQ(out.red, 0.25);
    EXPECT_DOUBLE_EQ(out.alpha, 0.125);

    // The nines are a marker: a read of an unknown attribute must return an error and leave the
    // caller's colour as it was.
    t_jrgba kept{9, 9, 9, 9};
    EXPECT_NE(object_attr_getjrgba(x, gensym("nosuchcolor"), &kept), ERR_NONE);
    EXPECT_DOUBLE_EQ(kept.red, 9);
    object_free(x);
}

}
