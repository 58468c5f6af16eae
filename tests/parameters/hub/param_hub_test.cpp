/*
 * Checks that the hub's enablemapping message switches the "learning" attribute in every box that
 * has one, in the patcher and in its subpatcher. A small box class with that attribute is
 * registered for the purpose, after the kernel is initialised.
 */
#include "parameters/hub/param_hub.h"

#include "parameters/parameter_hub.h"
#include "support/host_box.h"
#include "support/kernel_fixture.h"
#include "support/param_fakes.h"
#include "support/patcher_fixture.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include "core/object/messages/dispatch.h"

#include <gtest/gtest.h>

namespace {

using namespace zov_test;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// A box that can learn a mapping: its "learning" attribute.
struct learn_box {
    t_object ob;
    char learning;
};

// Runs before each test, but the static flag lets it register the class only once per process.
void learn_box_init()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    t_class *c = class_new(
        "hublearnbox",
        fn_cast<method>(+[](t_symbol *, long, t_atom *) -> void * {
            // The constructor has to be a plain function, so it cannot capture c and finds the
            // class by name.
            return object_alloc(class_findbyname(_sym_box, gensym("hublearnbox")));
        }),
        nullptr, sizeof(learn_box), nullptr, ATOM_VARARGS, 0);
    // The attribute writes straight into the struct's char, which is what the test reads back.
    class_addattr(c, attr_offset_new("learning", _sym_char, 0, nullptr, nullptr, offsetof(learn_box, learning)));
    class_register(_sym_box, c);
}

struct hub_test : ::testing::Test {
    static void SetUpTestSuite() { kernel_init(); }
    void SetUp() override { learn_box_init(); }
    t_object *hub() { return parameter_get_hub_for_patcher(p.patcher(), 1); }
    void enablemapping(long flag)
    {
        using fn = void *(*)(t_object *, long);
        fn_cast<fn>(zgetfn(hub(), sym("enablemapping")))(hub(), flag);
    }
    patcher_fixture p;
};

TEST_F(hub_test, mapping_mode_makes_every_box_that_can_learn_learn)
{
    param_owner(p.patcher()); // a box without "learning" is passed over
    auto *top = reinterpret_cast<learn_box *>(host_box_object(host_box(p.patcher(), "hublearnbox")));
    // The second box sits one level down, so the message has to descend into subpatchers to reach
    // it.
    t_object *sub = host_box_subpatcher(host_box(p.patcher(), "p"));
    ASSERT_NE(sub, nullptr);
    auto *inner = reinterpret_cast<learn_box *>(host_box_object(host_box(sub, "hublearnbox")));
    ASSERT_NE(top, nullptr);
    ASSERT_NE(inner, nullptr);
    // The helper calls the looked-up method without a check, so its presence is established first.
    ASSERT_NE(zgetfn(hub(), sym("enablemapping")), nullptr);

    enablemapping(1);
    EXPECT_EQ(top->learning, 1);
    EXPECT_EQ(inner->learning, 1);
    enablemapping(0);
    EXPECT_EQ(top->learning, 0);
    EXPECT_EQ(inner->learning, 0);
}

}
