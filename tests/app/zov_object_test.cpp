#include "app/zov_object.h"

#include "patcher/jpatcher.h"
#include "support/kernel_fixture.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

namespace {

TEST(zov_object_test, one_application_object_bound_to_zov_that_patchers_attach_to)
{
    zov_test::kernel_init();
    m_obj_init();
    auto *app = static_cast<t_object *>(gensym("zov")->s_thing);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(object_classname(app), gensym("zov"));
    m_obj_init();
    EXPECT_EQ(gensym("zov")->s_thing, app);

    zov_patcher_init();
    auto *patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    ASSERT_NE(patcher, nullptr);
    // Registered, so that patchers can attach to it.
    EXPECT_NE(reg_object_singlesymbyptr(app), nullptr);
    object_free(patcher);
    // A freed patcher is no longer told anything.
    object_notify(app, gensym("attr_modified"), nullptr);
}

}
