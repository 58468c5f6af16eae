// The debug output object takes counter reports only while it is enabled,
// and only once its class exists.
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zovdebug.h"

#include <gtest/gtest.h>

namespace {

t_atom_long counter(t_object *x, const char *name)
{
    long ac = 0;
    t_atom *av = nullptr;
    t_atom_long v = -999;
    if (!object_attr_getvalueof(x, gensym(name), &ac, &av) && ac == 1)
        v = atom_getlong(av);
    if (av)
        sysmem_freeptr(av);
    return v;
}

TEST(zovdebug, reports_need_the_class_an_instance_and_the_switch)
{
    zov_test::kernel_init_editor();
    // No class yet: nothing is made.
    EXPECT_EQ(zovdebug_setatoms(gensym("jbox_instances"), 0, nullptr), -1);
    EXPECT_EQ(zovdebug_setformat(gensym("jbox_instances"), "l", 3L), 0);
    EXPECT_EQ(gensym("zovdebug")->s_thing, nullptr);
    EXPECT_EQ(zovdebug_isenabled(), 0);

    t_object *x = zovdebug_new();
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(zovdebug_new(), x); // one instance at most
    EXPECT_EQ(gensym("zovdebug")->s_thing, x);
    t_symbol *space = nullptr, *name = nullptr;
    EXPECT_EQ(object_findregisteredbyptr(&space, &name, x), ERR_NONE);
    EXPECT_EQ(space, gensym("nobox"));

    // Disabled: no attribute appears.
    EXPECT_EQ(zovdebug_setformat(gensym("jbox_instances"), "l", 3L), 0);
    EXPECT_EQ(zovdebug_setatoms(gensym("jbox_instances"), 0, nullptr), -1);
    EXPECT_EQ(object_attr_get(x, gensym("jbox_instances")), nullptr);

    object_attr_setlong(x, gensym("enabledebug"), 1);
    EXPECT_EQ(zovdebug_isenabled(), 1);
    EXPECT_EQ(zovdebug_setformat(gensym("jbox_instances"), "l", 3L), 0);
    EXPECT_EQ(counter(x, "jbox_instances"), 3);
    EXPECT_EQ(zovdebug_setformat(gensym("jbox_instances"), "l", 4L), 0);
    EXPECT_EQ(counter(x, "jbox_instances"), 4);
    t_atom a;
    atom_setlong(&a, 77);
    EXPECT_EQ(zovdebug_setatoms(gensym("jbox_bytecount"), 1, &a), 0);
    EXPECT_EQ(counter(x, "jbox_bytecount"), 77);

    // Switched off: the last values stay.
    object_attr_setlong(x, gensym("enabledebug"), 0);
    EXPECT_EQ(zovdebug_setformat(gensym("jbox_instances"), "l", 9L), 0);
    EXPECT_EQ(counter(x, "jbox_instances"), 4);

    // Freed: the next report makes a new, disabled instance by name.
    object_free(x);
    EXPECT_EQ(gensym("zovdebug")->s_thing, nullptr);
    EXPECT_EQ(zovdebug_isenabled(), 0);
    EXPECT_EQ(zovdebug_setatoms(gensym("jbox_instances"), 1, &a), -1);
    auto *again = static_cast<t_object *>(gensym("zovdebug")->s_thing);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(object_attr_get(again, gensym("jbox_instances")), nullptr);
    object_free(again);
}

}
