/*
 * Checks that motion readings travel from a parameter's set function through the scheduler to the
 * registered receivers, and that log lines are filtered by level and sent to the console or
 * stdout. relay() plays the part of a client setting a node, run_scheduler() lets the queued work
 * happen, and the receiver's method writes what arrives to a shared list.
 */
#include "halyx_motion.h"

#include "core/sched/timing/sched_testing.h"
#include "halyx_logging.h"
#include "halyx_tables.h"
#include "hlx_log.h"
#include "support/console_capture.h"
#include "support/dispatch_recorder.h"
#include "support/kernel_fixture.h"
#include "zov/class.h"
#include "zov/object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// At file scope because the receiver's method is a plain function; SetUp empties it for each test.
std::vector<std::string> s_received;

void receiver_rawaccel(t_object *, t_symbol *s, long ac, t_atom *av)
{
    s_received.push_back(std::string(s->s_name) + " " + zov_test::describe_atoms(ac, av));
}

t_class *receiver_class()
{
    // The static initializer registers the class once per process, however many tests ask for it.
    static t_class *c = [] {
        t_class *k = class_new("halyx_motion_receiver", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(reinterpret_cast<void (*)()>(receiver_rawaccel)), "rawaccel",
                        ATOM_VARARGS, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

class HalyxMotionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        sched_testing_begin();
    }
    static void TearDownTestSuite() { sched_testing_end(); }

    void SetUp() override
    {
        t = halyx_tables_create();
        receiver = static_cast<t_object *>(object_alloc(receiver_class()));
        t->motion.push_back(receiver);
        // Only the id is filled in later; the rest of the node stays zero.
        std::memset(&node, 0, sizeof node);
        s_received.clear();
    }
    void TearDown() override
    {
        // The tables hold the receiver in their motion list, so they go before it does.
        halyx_tables_free();
        object_free(receiver);
    }

    void relay(const char *id, int32_t count, const HLXAtom *atoms)
    {
        // The node's id becomes the name of the message sent to the receivers.
        node.id = const_cast<char *>(id);
        halyx_motion_set(nullptr, nullptr, &node, count, atoms);
    }
    // Moves the test clock one step past the present, so work that is already queued falls due.
    static void run_scheduler() { sched_testing_advance(sched_testing_gettime() + 1); }

    halyx_tables *t = nullptr;
    t_object *receiver = nullptr;
    HLXStateNode node;
};

TEST_F(HalyxMotionTest, readings_reach_the_receivers_on_the_scheduler_with_the_client_name)
{
    halyx_set_client_data(5, gensym("name"), gensym("pad"));
    HLXAtom atoms[3];
    HLXAtom_SetInt(&atoms[0], 5);
    HLXAtom_SetInt(&atoms[1], 0);
    HLXAtom_SetDouble(&atoms[2], 0.5);
    relay("rawaccel", 3, atoms);
    EXPECT_TRUE(s_received.empty());
    run_scheduler();
    // The first reading has been delivered by now, so the atoms can be reused. The client's name
    // takes the second place, where the 0 stood: 5, 0, 0.5 arrives as 5, pad, 0.5. Client 6 has no
    // name and gets "undefined".
    HLXAtom_SetInt(&atoms[0], 6); // no such client
    relay("rawaccel", 3, atoms);
    relay("rawaccel", 1, atoms); // too few
    run_scheduler();
    EXPECT_EQ(s_received, (std::vector<std::string>{"rawaccel i5 s:pad d0.5", "rawaccel i6 s:undefined d0.5"}));
}

TEST_F(HalyxMotionTest, a_reading_the_receiver_has_no_method_for_posts_the_error)
{
    HLXAtom atoms[2];
    HLXAtom_SetInt(&atoms[0], 5);
    HLXAtom_SetInt(&atoms[1], 0);
    zov_test::console_capture console;
    // The receiver class only has a method for "rawaccel".
    relay("device", 2, atoms);
    run_scheduler();
    std::vector<std::string> texts = console.texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back().rfind("Error calling acceleration function ", 0), 0u) << texts.back();
}

void log_line(int level, const char *format, ...)
{
    // halyx_log_line takes a va_list, so this wrapper builds one from plain arguments.
    va_list args;
    va_start(args, format);
    halyx_log_line(level, format, args);
    va_end(args);
}

TEST(HalyxLogging, level_is_clamped_and_lines_go_where_asked)
{
    zov_test::kernel_init();
    // Levels are held within 0 to 3, and the library's own level follows: 7 gives 3, -2 gives 0.
    EXPECT_EQ(halyx_log_set_level(7), 3);
    EXPECT_EQ(HLXError_GetLogLevel(), 3);
    EXPECT_EQ(halyx_log_set_level(-2), 0);
    EXPECT_EQ(halyx_log_get_level(), 0);

    zov_test::console_capture console;
    // At level 0 a line of level 1 is dropped. The percent sign in the kept line shows that
    // finished text isn't formatted a second time, and the line end arrives as a text of its own.
    log_line(1, "dropped %d", 1);
    log_line(0, "kept %s", "100%");
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"kept 100%", "\n"}));

    console.clear();
    halyx_log_set_console(true);
    testing::internal::CaptureStdout();
    log_line(0, "to stdout %d\n", 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "to stdout 2\n");
    // The switch is global, so it is turned back before the test ends.
    halyx_log_set_console(false);
    EXPECT_TRUE(console.texts().empty());
}

} // namespace
