// The least query by kind: made with its kind's name, it finds nothing.
#include "database/index/querykind.h"

#include "support/kernel_fixture.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(querykind, executes_to_nothing_and_names_its_kind)
{
    zov_test::kernel_init();
    querykind_initclass();
    auto *q = static_cast<t_object *>(object_new(_sym_nobox, gensym("querykind"), gensym("objects")));
    ASSERT_NE(q, nullptr);
    long count = -1;
    t_symbol **names = reinterpret_cast<t_symbol **>(q), **kinds = names;
    EXPECT_EQ(reinterpret_cast<intptr_t>(object_method(q, gensym("execute"), &count, &names, &kinds)), ERR_NONE);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(names, nullptr);
    EXPECT_EQ(kinds, nullptr);
    EXPECT_EQ(object_method(q, gensym("getlabel")), gensym("objects"));
    object_free(q);
}
