/*
 * Tests how grab sends a message to another object and catches the answer at its own result
 * outlets. The target is found either through a connection from the rightmost outlet or through a
 * name given as an argument. For names bound by receive objects, the tests also build boxes under
 * a patcher with its own scheduler and check that each grab reaches the receive on its side.
 */
#include "tests/objects/control/small_support.h"

#include "objects/control/routing/send_receive.h"
#include "support/control_box.h"
#include "support/sched_driver.h"
#include "zov/obex.h"
#include "zov/scheduler.h"

#include <memory>

namespace {

using zov_test::box_object;
using zov_test::L;
using zov_test::S;
using zov_test::strings;

class GrabTest : public zov_test::small_object_test {
protected:
    static void SetUpTestSuite()
    {
        // This static function hides the one in the base class, so the base setup has to be called
        // by name.
        small_object_test::SetUpTestSuite();
        receive_initclass();
    }
};

// Makes objects as if inside a patcher running on a scheduler of its own.
class own_scheduler_patcher {
public:
    own_scheduler_patcher() : patcher_(zov_test::sched_test_object_new()), sched_(scheduler_new())
    {
        // The scheduler is attached to the patcher under this key, which ties objects made inside
        // to it.
        object_obex_store(patcher_, gensym("#S"), sched_);
    }
    ~own_scheduler_patcher()
    {
        object_free(patcher_);
        object_free(sched_);
    }
    // The destructor frees both objects, so a copy would free them a second time.
    own_scheduler_patcher(const own_scheduler_patcher &) = delete;
    own_scheduler_patcher &operator=(const own_scheduler_patcher &) = delete;

    // The patcher is bound to the symbol just while make runs. Putting the earlier binding back
    // lets boxes built afterwards belong to the outer side again.
    template <typename F>
    auto inside(F make)
    {
        t_symbol *pound_p = gensym("#P");
        void *was = pound_p->s_thing;
        pound_p->s_thing = patcher_;
        auto made = make();
        pound_p->s_thing = was;
        return made;
    }

private:
    t_object *patcher_;
    t_object *sched_;
};

TEST_F(GrabTest, connected_objects_answer_through_the_result_outlets)
{
    box_object g("grab", "");
    ASSERT_EQ(g.outlets(), 2);
    box_object target("int", "5");
    ASSERT_NE(target.get(), nullptr);
    outlet_add(outlet_nth(g.get(), 1), target.get());
    box_object::take();
    g.send(0, "bang");
    g.send(0, "int", {L(9)});
    // The int's own outlet stays quiet; grab's result outlet carries it. The
    // recorder on the connection outlet gets the message too.
    EXPECT_EQ(box_object::take(), (strings{"out0 int i5", "out1 bang", "out0 int i9", "out1 int i9"}));
    // The int kept the 9 that grab sent it, and with no grab under way its answer leaves by its
    // own outlet.
    target.send(0, "bang");
    EXPECT_EQ(box_object::take(), (strings{"out0 int i9"}));
    EXPECT_EQ(zov_test::assist_of(g, 2, 1), "Connect to Object That Will Receive Message");
    EXPECT_EQ(zov_test::assist_of(g, 2, 0), "Result of Remote Message");
    // The connection was made by hand, so it is undone while both boxes still exist.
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
    // Without a binding the second bang finds no target and sends nothing, so one record is
    // expected. Clearing it also keeps the symbol from pointing at a box that is gone.
    gensym("grab_test_target")->s_thing = nullptr;
    g.send(0, "bang");
    EXPECT_EQ(box_object::take(), (strings{"out0 int i7"}));
    box_object none("grab", "2 grab_test_nobody");
    none.send(0, "bang");
    EXPECT_TRUE(box_object::take().empty());
}

TEST_F(GrabTest, a_named_binding_is_grabbed_through_the_peer_of_its_scheduler)
{
    using zov_test::control_box;
    // Declared first so that it is destroyed last, after the boxes that were made inside it.
    own_scheduler_patcher patcher;
    // Each receive leads to an int whose answer the grab takes.
    auto inner = patcher.inside([] {
        return std::make_unique<control_box>("receive", std::vector<t_atom>{S("grab_test_peer")}, "inner");
    });
    control_box outer("receive", {S("grab_test_peer")}, "outer");
    control_box seven("int", {L(7)}, "seven");
    control_box eight("int", {L(8)}, "eight");
    outlet_add(outlet_nth(inner->get(), 0), seven.get());
    outlet_add(outlet_nth(outer.get(), 0), eight.get());
    auto inside = patcher.inside([] {
        return std::make_unique<control_box>("grab", std::vector<t_atom>{L(1), S("grab_test_peer")}, "inside");
    });
    control_box outside("grab", {L(1), S("grab_test_peer")}, "outside");
    control_box::take();

    // Inside reaches inner, whose int answers 7. Outside sends 3 to outer, where the int that held
    // 8 takes the 3 and answers with it.
    inside->send("bang");
    EXPECT_EQ(control_box::take(), (strings{"inside0 int i7", "inner0 bang"}));
    outside.send("int", {L(3)});
    EXPECT_EQ(control_box::take(), (strings{"outside0 int i3", "outer0 int i3"}));

    outlet_rm(outlet_nth(inner->get(), 0), seven.get());
    outlet_rm(outlet_nth(outer.get(), 0), eight.get());
}

}
