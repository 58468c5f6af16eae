/*
 * Sends messages through "grab" to an "int" object, found either by a connection or by a bound
 * name, and checks that the answer leaves grab's result outlet instead of the int's own.
 */
#include "tests/objects/control/small_support.h"

namespace {

using zov_test::box_object;
using zov_test::L;
using zov_test::strings;

class GrabTest : public zov_test::small_object_test {};

TEST_F(GrabTest, connected_objects_answer_through_the_result_outlets)
{
    box_object g("grab", "");
    ASSERT_EQ(g.outlets(), 2);
    box_object target("int", "5");
    ASSERT_NE(target.get(), nullptr);
    // Joined by hand to outlet 1, the connection outlet, because grab looks there for the objects
    // to address.
    outlet_add(outlet_nth(g.get(), 1), target.get());
    box_object::take();
    g.send(0, "bang");
    g.send(0, "int", {L(9)});
    // The int's own outlet stays quiet; grab's result outlet carries it. The
    // recorder on the connection outlet gets the message too.
    EXPECT_EQ(box_object::take(), (strings{"out0 int i5", "out1 bang", "out0 int i9", "out1 int i9"}));
    // Addressed directly, the int uses its own outlet again and still holds the 9.
    target.send(0, "bang");
    EXPECT_EQ(box_object::take(), (strings{"out0 int i9"}));
    EXPECT_EQ(zov_test::assist_of(g, 2, 1), "Connect to Object That Will Receive Message");
    EXPECT_EQ(zov_test::assist_of(g, 2, 0), "Result of Remote Message");
    // target is declared after g and so destroyed first, which means the connection must go while
    // both exist.
    outlet_rm(outlet_nth(g.get(), 1), target.get());
}

TEST_F(GrabTest, named_objects_are_reached_by_name)
{
    box_object g("grab", "1 grab_test_target");
    EXPECT_EQ(g.outlets(), 1);
    box_object target("int", "7");
    gensym("grab_test_target")->s_thing = target.get();
    box_object::take();
    g.send(0, "bang");
    // With the name unbound the next bang gives no answer, and the symbol does not keep a pointer
    // to target after it is freed.
    gensym("grab_test_target")->s_thing = nullptr;
    g.send(0, "bang");
    EXPECT_EQ(box_object::take(), (strings{"out0 int i7"}));
    box_object none("grab", "2 grab_test_nobody");
    none.send(0, "bang");
    EXPECT_TRUE(box_object::take().empty());
}

}
