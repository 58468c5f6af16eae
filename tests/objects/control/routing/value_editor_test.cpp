// value in an editing program, where a double-click shows the other objects
// of the name.
#include "tests/objects/control/value_support.h"

#include "zov/kernel.h"

namespace {

class ValueEditorTest : public zov_test::value_test {
protected:
    static void SetUpTestSuite()
    {
        static std::once_flag once;
        std::call_once(once, [] { zov_core_init(ZOV_TARGET_EDITOR_NODB); });
        value_test::SetUpTestSuite();
    }
};

TEST_F(ValueEditorTest, dblclick_is_passed_to_the_binding)
{
    zov_test::box_object x("value", "value_editor_test");
    zov_test::binding_dblclick_probe probe(static_cast<t_through *>(gensym("value_editor_test")->s_thing));
    object_method(x.get(), gensym("dblclick"));
    EXPECT_EQ(probe.count(), 1);
}

}
