// The lock in editing mode: unlocking is refused under the edit lock and in
// an abstraction that is not being edited.
#include "patcher/record/jpatcher.h"

#include "support/kernel_fixture.h"
#include "support/patcher_fixture.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/kernel.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

namespace {

// Starts the kernel once with the editor target, then takes a patcher through its locked, noedit
// and abstraction attributes, reading p_locked after each attempt to see whether it was accepted.
class jpatcher_lock_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(ZOV_TARGET_EDITOR); }
};

TEST_F(jpatcher_lock_test, unlocking_follows_the_edit_lock_and_abstractions)
{
    zov_test::patcher_fixture p;
    t_object *x = p.patcher();
    t_jpatcher *r = p.record();
    EXPECT_NE(r->p_locked, 0);
    EXPECT_EQ(r->p_toolbarid, gensym("patchereditor"));
    object_attr_setlong(x, gensym("locked"), 0);
    EXPECT_EQ(r->p_locked, 0);
    object_attr_setlong(x, gensym("locked"), 1);
    EXPECT_NE(r->p_locked, 0);

    object_attr_setlong(x, gensym("noedit"), 1);
    object_attr_setlong(x, gensym("locked"), 0);
    EXPECT_NE(r->p_locked, 0);
    // Lifts the edit lock, so that the next refusal is caused by the abstraction attribute and not
    // by the noedit set above.
    object_method(x, gensym("allowedit"), gensym("kestry"));

    object_attr_setlong(x, gensym("abstraction"), 1);
    object_attr_setlong(x, gensym("locked"), 0);
    EXPECT_NE(r->p_locked, 0);
    // noedit reads 1 again although it was not set after allowedit: being an abstraction that is
    // not edited is enough.
    EXPECT_EQ(object_attr_getlong(x, gensym("noedit")), 1);
    object_attr_setlong(x, gensym("editedabstraction"), 1);
    object_attr_setlong(x, gensym("locked"), 0);
    EXPECT_EQ(r->p_locked, 0);
}

}
