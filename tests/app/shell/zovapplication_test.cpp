// The application's nobox object: the services' intervals follow the
// application object's attributes, requests count only while it exists, and
// "run" / "quit" nest loops and end the application at the top.
#include "app/shell/sched_notify.h"
#include "app/shell/zovapplication.h"
#include "app/object/zov_object.h"
#include "core/sched/timing/sched_triggers.h"
#include "platform/folderwatch/folderwatch.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

sched_trigger_handler &handler(sched_service which)
{
    return sched_triggers_handler(which);
}

t_object *zov()
{
    return static_cast<t_object *>(gensym("zov")->s_thing);
}

// The fake loop: each turn runs the step the test gives.
std::function<bool()> s_turn;
int s_quits = 0;

bool turn()
{
    return s_turn ? s_turn() : false;
}

void quit_loop()
{
    ++s_quits;
}

class ZovApplication : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        m_obj_init();
    }

    void SetUp() override
    {
        s_turn = nullptr;
        s_quits = 0;
        object_attr_setlong(zov(), gensym("eventinterval"), 2);
        object_attr_setfloat(zov(), gensym("refreshrate"), 30);
        zovapplication_setloop({turn, quit_loop});
        zovapplication_installtriggers();
        zovapplication_init();
        ASSERT_NE(zovapplication_get(), nullptr);
    }

    void TearDown() override
    {
        zovapplication_shutdown();
        sched_triggers_detach();
    }

    static void send_quit(long flag)
    {
        object_method(zovapplication_get(), gensym("quit"), reinterpret_cast<void *>(flag));
    }
};

TEST_F(ZovApplication, is_bound_to_its_name_while_it_exists)
{
    EXPECT_EQ(gensym("zovapplication")->s_thing, zovapplication_get());
    zovapplication_shutdown();
    EXPECT_EQ(zovapplication_get(), nullptr);
    EXPECT_EQ(gensym("zovapplication")->s_thing, nullptr);
}

TEST_F(ZovApplication, takes_the_intervals_from_the_application_object)
{
    EXPECT_DOUBLE_EQ(handler(sched_service::queue).interval(), 2.0);
    EXPECT_DOUBLE_EQ(handler(sched_service::poll).interval(), 2.0);
    EXPECT_DOUBLE_EQ(handler(sched_service::sysqueue).interval(), 1000.0 / 30);

    struct row {
        const char *attr;
        double value;
        sched_service which;
        double interval;
    };
    const row rows[] = {
        {"eventinterval", 0, sched_service::queue, 0},
        {"eventinterval", 10, sched_service::queue, 10},
        {"eventinterval", 10, sched_service::poll, 10},
        // The preference keeps the rate within 1 to 120.
        {"refreshrate", 0.5, sched_service::sysqueue, 1000.0},
        {"refreshrate", 60, sched_service::sysqueue, 16.666666666666668},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.attr) + " " + std::to_string(r.value));
        if (std::string(r.attr) == "eventinterval")
            object_attr_setlong(zov(), gensym(r.attr), static_cast<t_atom_long>(r.value));
        else
            object_attr_setfloat(zov(), gensym(r.attr), r.value);
        EXPECT_DOUBLE_EQ(handler(r.which).interval(), r.interval);
    }

    // Read again at a new start.
    zovapplication_shutdown();
    object_attr_setlong(zov(), gensym("eventinterval"), 7);
    zovapplication_init();
    EXPECT_DOUBLE_EQ(handler(sched_service::poll).interval(), 7.0);
}

TEST_F(ZovApplication, ignores_modified_attributes_of_other_senders)
{
    // A notification naming another sender changes nothing.
    object_method(zovapplication_get(), gensym("notify"), gensym("x"), gensym("attr_modified"),
                  zovapplication_get(), nullptr);
    object_method(zovapplication_get(), gensym("notify"), gensym("x"), gensym("free"), zov(), nullptr);
    EXPECT_DOUBLE_EQ(handler(sched_service::queue).interval(), 2.0);
}

TEST_F(ZovApplication, requests_count_only_while_it_exists)
{
    sched_triggers_detach();
    zovapplication_triggerschedpoll();
    EXPECT_NE(handler(sched_service::poll).due(), sched_trigger_handler::kNever);

    zovapplication_shutdown();
    sched_triggers_detach();
    zovapplication_triggerschedpoll();
    zovapplication_triggerscheddequeue();
    zovapplication_triggersysqelemdequeue();
    for (sched_service s : {sched_service::queue, sched_service::sysqueue, sched_service::poll})
        EXPECT_EQ(handler(s).due(), sched_trigger_handler::kNever);
}

TEST_F(ZovApplication, starts_by_asking_for_the_queues_but_not_the_poll)
{
    zovapplication_shutdown();
    sched_triggers_detach();
    zovapplication_init();
    EXPECT_NE(handler(sched_service::queue).due(), sched_trigger_handler::kNever);
    EXPECT_NE(handler(sched_service::sysqueue).due(), sched_trigger_handler::kNever);
    EXPECT_EQ(handler(sched_service::poll).due(), sched_trigger_handler::kNever);
}

TEST_F(ZovApplication, quit_ends_the_innermost_loop_then_the_application)
{
    // Inside one nested loop: "quit" 1 ends that loop, not the application.
    int turns = 0;
    s_turn = [&] {
        if (++turns == 2)
            send_quit(1);
        return true;
    };
    object_method(zovapplication_get(), gensym("run"));
    EXPECT_EQ(turns, 2);
    EXPECT_EQ(s_quits, 0);
    // At the top the next "quit" 1 quits; "quit" 0 does nothing there.
    send_quit(0);
    EXPECT_EQ(s_quits, 0);
    send_quit(1);
    EXPECT_EQ(s_quits, 1);
}

TEST_F(ZovApplication, nested_loops_end_one_at_a_time)
{
    // The outer loop's first turn runs an inner loop; the debugger's "quit"
    // 0 ends the inner one, a second "quit" 0 the outer one.
    int turns = 0;
    int depth = 0;
    s_turn = [&] {
        ++turns;
        if (turns == 1) {
            ++depth;
            object_method(zovapplication_get(), gensym("run"));
            --depth;
        } else {
            send_quit(0);
        }
        return true;
    };
    object_method(zovapplication_get(), gensym("run"));
    // Turn 2 ends the inner loop, turn 3 the outer one.
    EXPECT_EQ(turns, 3);
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(s_quits, 0);
}

TEST_F(ZovApplication, a_quitting_loop_ends_the_nested_run)
{
    int turns = 0;
    s_turn = [&] {
        ++turns;
        return false;
    };
    object_method(zovapplication_get(), gensym("run"));
    EXPECT_EQ(turns, 1);
}

// The quit begins with freeing the patchers: the folder watches go then, so
// that the kernel has let them go by the time the instance closes.
TEST_F(ZovApplication, freeing_the_patchers_takes_the_folder_watches_down)
{
    zov_test::temp_folder folder;
    platform_foldersub *sub = platform_folderwatch_subscribe(folder.path().c_str(), [](void *) {}, nullptr, nullptr);
    ASSERT_NE(sub, nullptr);
    int watches = 0;
    EXPECT_EQ(platform_folderwatch_count(&watches), 1);
    EXPECT_EQ(watches, 1);
    zovapplication_freepatchers();
    EXPECT_EQ(platform_folderwatch_count(&watches), 0);
    EXPECT_EQ(watches, 0);
    platform_folderwatch_cancel(sub);
    platform_folderwatch_shutdown();
}

TEST(SchedNotify, answers_and_bindings)
{
    zov_test::kernel_init();
    sched_ui_init();
    EXPECT_NE(gensym("##suspend##")->s_thing, nullptr);
    // Command-period is never held here, in the foreground or not.
    EXPECT_EQ(sched_shouldstop(), 0);
    sched_notifyappsuspended();
    EXPECT_EQ(sched_shouldstop(), 0);
    sched_notifyappresumed();

    t_symbol *name = gensym("untouched");
    EXPECT_EQ(patcher_boxname(nullptr, nullptr, &name), -1);
    EXPECT_EQ(name, gensym("untouched"));
}

} // namespace
