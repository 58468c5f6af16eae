// The motion box: a relayed reading leaves as its name, the values and the
// device's name, on the scheduler; readings that do not fit are dropped.
#include "ostra_motion.h"

#include "core/sched/timing/sched_testing.h"
#include "input_receiver.h"
#include "support/dispatch_recorder.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/sched.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ostra_test::new_receiver;

// Runs one motion box wired to one receiver. The suite brings up the kernel and the scheduler
// under test control before it registers the class, and each test gets a fresh box and receiver.
class OstraMotionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        sched_testing_begin();
        ostra_motion_initclass();
    }
    static void TearDownTestSuite() { sched_testing_end(); }
    void SetUp() override
    {
        motion = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("ostra.motion"), 0, nullptr));
        ASSERT_NE(motion, nullptr);
        receiver = new_receiver();
        ASSERT_EQ(outlet_add(outlet_nth(motion, 0), receiver), 0);
        // The list outlives the fixture, so messages of an earlier test have to go.
        ostra_test::g_received.clear();
    }
    void TearDown() override
    {
        // The box goes first, while the receiver its outlet points at still exists.
        object_free(motion);
        object_free(receiver);
    }
    // Sends one reading to the box, checks that nothing has left within the call itself, then
    // advances the scheduler and returns what arrived. An empty result means that the reading was
    // dropped.
    std::string relay(const char *reading, std::vector<t_atom> atoms)
    {
        ostra_test::g_received.clear();
        object_method_typed(motion, gensym(reading), (long)atoms.size(), atoms.data(), nullptr);
        EXPECT_TRUE(ostra_test::g_received.empty()) << "not before the scheduler runs";
        // Well past the output, which is due at once.
        sched_testing_advance(sched_testing_gettime() + 100);
        // Only the first message is returned; a second one would not show here.
        return ostra_test::g_received.empty() ? "" : ostra_test::g_received.front();
    }
    t_object *motion = nullptr;
    t_object *receiver = nullptr;
};

TEST_F(OstraMotionTest, a_reading_moves_the_device_name_to_the_end)
{
    using zov_test::afloat;
    using zov_test::along;
    using zov_test::asym;
    // The first atom, 3, is left out, and the second, the device name, goes behind the values.
    EXPECT_EQ(relay("orientation", {along(3), asym("tablet"), afloat(0.5), afloat(0.25), afloat(0.125), afloat(0.0625)}),
              "orientation d0.5 d0.25 d0.125 d0.0625 s:tablet");
    EXPECT_EQ(relay("accel", {along(7), asym("phone"), afloat(0.1), afloat(-0.9), afloat(0.2)}),
              "accel d0.1 d-0.9 d0.2 s:phone");
    // With no values after the device name, the name alone follows the message.
    EXPECT_EQ(relay("compass", {along(7), asym("phone")}), "compass s:phone");
    // Values keep their types, so the integer and the symbol pass through as they are; "undefined"
    // is treated like other device names.
    EXPECT_EQ(relay("rawgyro", {along(7), asym("undefined"), along(1), asym("x")}), "rawgyro i1 s:x s:undefined");
}

TEST_F(OstraMotionTest, readings_that_do_not_fit_are_dropped)
{
    using zov_test::afloat;
    using zov_test::along;
    using zov_test::asym;
    std::vector<t_atom> eight{along(1), asym("pad")};
    // Eight atoms are the two leading ones and six values. With the name moved to the end, seven
    // would have to leave, which is one too many.
    for (int i = 0; i < 6; ++i)
        eight.push_back(afloat(i));
    EXPECT_EQ(relay("gravity", eight), "");
    // A reading needs both leading atoms; with one, or none, nothing leaves.
    EXPECT_EQ(relay("gravity", {along(1)}), "");
    EXPECT_EQ(relay("gravity", {}), "");
    eight.pop_back(); // seven: six out
    EXPECT_EQ(relay("gravity", eight), "gravity d0 d1 d2 d3 d4 s:pad");
}

} // namespace
