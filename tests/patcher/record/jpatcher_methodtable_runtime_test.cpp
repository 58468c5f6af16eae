// The runtime program's patcher class lacks "saveto" and "collectfiles":
// they reach it like any selector it does not define.
#include "patcher/record/jpatcher_methodtable.h"

#include "core/object/messages/dispatch.h"
#include "support/console_capture.h"
#include "support/patcher_boxes.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

namespace {

TEST(jpatcher_methodtable_runtime_test, saveto_and_collectfiles_are_not_registered)
{
    zov_test::content_box_classes(); // the kernel in the runtime mode, target flags 6
    ASSERT_TRUE(zov_target_flags_get() & ZOV_TARGET_RUNTIME);
    t_class *c = class_findbyname(_sym_nobox, gensym("jpatcher"));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(jpatcher_methodtable_unlisted(c).empty());
    t_object *p = zov_test::patcher_from_fixture("cords.json");
    ASSERT_NE(p, nullptr);
    for (const char *name : {"saveto", "collectfiles"}) {
        EXPECT_EQ(class_getmethod_object(c, gensym(name)), nullptr) << name;
        EXPECT_EQ(zgetfn(p, gensym(name)), nullptr) << name;
        zov_test::console_capture console;
        EXPECT_NE(object_method_typed(p, gensym(name), 0, nullptr, nullptr), ERR_NONE) << name;
    }
    // Its neighbours in the table stay.
    for (const char *name : {"pastefromdictionary", "vis", "helpname", "getmenuclassname"})
        EXPECT_NE(class_getmethod_object(c, gensym(name)), nullptr) << name;
    object_free(p);
}

}
