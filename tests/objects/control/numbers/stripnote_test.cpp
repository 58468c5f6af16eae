/*
 * Checks that stripnote passes a pitch only with a nonzero velocity, and that its plain
 * constructor function builds the same class.
 */
#include "tests/objects/control/small_support.h"

namespace {

using zov_test::box_object;
using zov_test::F;
using zov_test::L;
using zov_test::strings;

class StripnoteTest : public zov_test::small_object_test {};

TEST_F(StripnoteTest, passes_note_ons_velocity_first)
{
    box_object x("stripnote", "");
    // No velocity has arrived yet, so 60 is dropped. Later 0.5 truncates to 0, which silences 62.
    x.send(0, "int", {L(60)});
    x.send(1, "int", {L(64)});
    x.send(0, "float", {F(61.9)});
    x.send(0, "ft1", {F(0.5)});
    x.send(0, "int", {L(62)});
    EXPECT_EQ(box_object::take(), (strings{"out1 int i64", "out0 int i61"}));
}

TEST_F(StripnoteTest, legacy_constructor_makes_the_object)
{
    auto *x = static_cast<t_object *>(stripnote_new());
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(object_classname(x), gensym("stripnote"));
    EXPECT_EQ(outlet_count(x), 2);
    object_free(x);
}

}
