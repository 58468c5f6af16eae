// Without an engine class "v8" the "js" target is registered all the same,
// and a command does nothing at all.
#include "scriptrepl.h"

#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "ui/console/genericrepl.h"
#include "zov/hashtab.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

namespace {

TEST(ScriptReplWithoutEngine, a_command_posts_nothing)
{
    zov_test::kernel_init();
    genericrepl_initclass();
    scriptrepl_initclass();
    ASSERT_NE(scriptrepl_instance(), nullptr);
    zov_test::console_capture console;
    auto *repl = static_cast<t_object *>(gensym("##genericrepl##")->s_thing);
    genericrepl_exec(repl, nullptr, nullptr, "js 1+1", nullptr, nullptr, nullptr);
    // Any object stands for a patcher here.
    auto *patcher = reinterpret_cast<t_object *>(hashtab_new(0));
    genericrepl_exec(repl, patcher, nullptr, "js 1+1", nullptr, nullptr, nullptr);
    EXPECT_TRUE(console.texts().empty()) << (console.texts().empty() ? "" : console.texts().front());
    object_free(patcher);
}

}
