// The patcher's OSC settings inside a host program (target flag 0x08): a
// program of its own, since the target flags are set once per process.
#include "patcher/record/jpatcher_osc.h"

#include "patcher/record/jpatcher.h"
#include "support/atom_builders.h"
#include "support/kernel_fixture.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/common_symbols.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

namespace {

using namespace zov_test;

TEST(JpatcherOscHostMode, mode_setters_skip_and_the_attributes_are_hidden)
{
    kernel_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME | ZOV_TARGET_ZFD);
    zov_patcher_init();
    auto *p = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    ASSERT_NE(p, nullptr);
    for (const char *name : {"oscsendmode", "oscsendudpaddr", "oscreceiveudpport", "oscprefix",
                             "oscparamenableddefault"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(object_attr_getinvisible(p, gensym(name)), 1);
    }
    // The three mode setters change nothing and fail.
    for (const char *name : {"oscsendmode", "oscreceivemode", "oscqueryenable"}) {
        SCOPED_TRACE(name);
        t_atom a = L(3);
        EXPECT_EQ(object_attr_setvalueof(p, gensym(name), 1, &a), -1);
        EXPECT_EQ(object_attr_getlong(p, gensym(name)), 0);
    }
    EXPECT_EQ(reinterpret_cast<t_jpatcher *>(p)->p_oscsender, nullptr);
    object_free(p);
}

}
